/*
 * Holds a curve of points in 0-to-1 space, inserted in x order; its first and last points can be
 * neither removed nor moved along x. A value between two points follows their segment, bent by the
 * left point's curve. Reads and edits of the points hold one lock. An edit given an undo manager
 * is wrapped in PointSetAction, PointInsertRemoveAction or LoadXmlAction, which replay it through
 * the same methods with no undo manager and undo it by restoring a snapshot taken beforehand. Each
 * direct change notifies the curve's listeners and then the preset system, and state is saved as
 * normalised point children.
 */
#include "framework/params/SkeldaFunction.h"
#include "framework/utils/Numbers.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>

namespace skelda
{
    namespace
    {
        // Shortest text that reads back as the same float, so saved curves stay legible and exact.
        juce::String toText (float v)
        {
            char buffer[32];
            // Without a precision argument std::to_chars writes the shortest form that reads back
            // exactly, so 0.1f becomes "0.1". The text has no terminator; its length comes from
            // result.ptr.
            const auto result = std::to_chars (buffer, buffer + sizeof (buffer), v);
            return juce::String (buffer, (size_t) (result.ptr - buffer));
        }
    } // namespace

    //==============================================================================
    SkeldaFunction::PointSetAction::PointSetAction (SkeldaFunction& f, juce::Array<Point> pointsBefore, int pointIndex, Kind k, float newValue, std::optional<juce::Array<Point>> pointsAfter)
        : function (f), before (std::move (pointsBefore)), index (pointIndex), kind (k), value (newValue), after (std::move (pointsAfter))
    {
    }

    bool SkeldaFunction::PointSetAction::perform()
    {
        // A drag may have reordered the points, so the last move's index names another point in the state before it.
        if (after.has_value())
        {
            function.restorePoints (*after);
            return true;
        }

        // Otherwise the single change is replayed through its setter with no undo manager, so it
        // applies directly instead of recording itself again.
        switch (kind)
        {
            case setX:
                function.setPointX (index, value, nullptr);
                break;
            case setY:
                function.setPointY (index, value, nullptr);
                break;
            case setCurve:
                function.setPointCurve (index, value, nullptr);
                break;
        }

        return true;
    }

    bool SkeldaFunction::PointSetAction::undo()
    {
        function.restorePoints (before);
        return true;
    }

    juce::UndoableAction* SkeldaFunction::PointSetAction::createCoalescedAction (juce::UndoableAction* nextAction)
    {
        // Only a following change of the same kind on the same curve merges, and only for an
        // interior point. The merged action keeps this action's snapshot from before the first
        // step and takes the points as they now stand as its redo state, so a three-step drag
        // undoes and redoes as one step.
        if (auto* next = dynamic_cast<PointSetAction*> (nextAction))
            if (&next->function == &function && next->kind == kind
                && next->index > 0 && next->index < function.getNumPoints() - 1)
                return new PointSetAction (function, before, next->index, kind, next->value, function.getPoints());

        return nullptr;
    }

    //==============================================================================
    SkeldaFunction::PointInsertRemoveAction::PointInsertRemoveAction (SkeldaFunction& f, int pointIndex, std::optional<Point> pointToInsert, juce::Array<Point> pointsBefore)
        : function (f), index (pointIndex), point (pointToInsert), before (std::move (pointsBefore))
    {
    }

    bool SkeldaFunction::PointInsertRemoveAction::perform()
    {
        // Redo inserts the very point undone, id included, so editors still recognise it.
        if (point.has_value())
            function.insertWithoutUndo (juce::jlimit (0, function.getNumPoints(), index), *point);
        else
            function.removePoint (index, nullptr);

        return true;
    }

    bool SkeldaFunction::PointInsertRemoveAction::undo()
    {
        // As in PointSetAction, undo restores the whole snapshot taken before the edit, ids
        // included.
        function.restorePoints (before);
        return true;
    }

    //==============================================================================
    SkeldaFunction::LoadXmlAction::LoadXmlAction (SkeldaFunction& f, std::unique_ptr<juce::XmlElement> newState, std::unique_ptr<juce::XmlElement> previousState)
        : function (f), newStateXml (std::move (newState)), previousStateXml (std::move (previousState))
    {
    }

    bool SkeldaFunction::LoadXmlAction::perform()
    {
        function.readState (*newStateXml);
        return true;
    }

    bool SkeldaFunction::LoadXmlAction::undo()
    {
        // The previous state is XML written by writeState, so it reads back normalised and the
        // restored points get fresh ids.
        function.readState (*previousStateXml);
        return true;
    }

    //==============================================================================
    SkeldaFunction::SkeldaFunction (const juce::String& functionName,
                                    float xMinimumToUse,
                                    float xMaximumToUse,
                                    bool xLogarithmicToUse,
                                    float yMinimumToUse,
                                    float yMaximumToUse,
                                    bool yLogarithmicToUse)
        : PresetStateManager (functionName, "function"), xMinimum (xMinimumToUse), xMaximum (xMaximumToUse), xLogarithmic (xLogarithmicToUse), yMinimum (yMinimumToUse), yMaximum (yMaximumToUse), yLogarithmic (yLogarithmicToUse)
    {
        // A new curve is flat at 0.5 from x 0 to x 1.
        points.add (withNewId ({ 0.0f, 0.5f, 0.0f }));
        points.add (withNewId ({ 1.0f, 0.5f, 0.0f }));
    }

    SkeldaFunction::~SkeldaFunction() = default;

    int SkeldaFunction::getNumPoints() const
    {
        const juce::ScopedLock sl (lock);
        return points.size();
    }

    SkeldaFunction::Point SkeldaFunction::getPoint (int index) const
    {
        const juce::ScopedLock sl (lock);
        jassert (juce::isPositiveAndBelow (index, points.size()));
        return points[index];
    }

    juce::Array<SkeldaFunction::Point> SkeldaFunction::getPoints() const
    {
        const juce::ScopedLock sl (lock);
        return points;
    }

    int SkeldaFunction::indexOfPoint (std::uint32_t id) const
    {
        const juce::ScopedLock sl (lock);

        for (int i = 0; i < points.size(); ++i)
            if (points.getReference (i).id == id)
                return i;

        return -1;
    }

    SkeldaFunction::Point SkeldaFunction::withNewId (Point point)
    {
        // Unique across functions, so points copied from one curve into another never meet an id already there.
        static std::atomic<std::uint32_t> lastId { 0 };
        // Pre-increment makes the first id 1, so 0 stays free to mean a point without an id, which
        // restorePoints relies on.
        point.id = ++lastId;
        return point;
    }

    //==============================================================================
    int SkeldaFunction::insertionIndexFor (float x) const
    {
        // Returns the first point whose x is not below the new one, so a point added at an
        // existing x lands before it: with x 0, 0.5 and 1, adding 0.5 gives index 1.
        for (int i = 0; i < points.size(); ++i)
            if (points.getReference (i).x >= x)
                return i;

        return points.size();
    }

    SkeldaFunction::Point SkeldaFunction::addPoint (juce::UndoManager* undoManager, float x, float y)
    {
        const juce::ScopedLock sl (lock);
        // insertPoint locks again; a CriticalSection may be re-entered by the thread already
        // holding it.
        return insertPoint (insertionIndexFor (x), { x, y, 0.0f }, undoManager);
    }

    SkeldaFunction::Point SkeldaFunction::insertPoint (int index, Point point, juce::UndoManager* undoManager)
    {
        const juce::ScopedLock sl (lock);
        index = juce::jlimit (0, points.size(), index);
        // Each inserted point gets a fresh id, whatever id the caller's point carried.
        point = withNewId (point);

        if (undoManager != nullptr)
            undoManager->perform (new PointInsertRemoveAction (*this, index, point, points));
        else
            insertWithoutUndo (index, point);

        // The point at index is the one just inserted, so the caller gets its new id.
        return points[index];
    }

    void SkeldaFunction::insertWithoutUndo (int index, Point point)
    {
        points.insert (index, point);
        notifyFunctionChanged();
    }

    void SkeldaFunction::removePoint (int index, juce::UndoManager* undoManager)
    {
        const juce::ScopedLock sl (lock);

        // The first and last points can never be removed, and an index out of range does nothing.
        if (index <= 0 || index >= points.size() - 1)
            return;

        if (undoManager != nullptr)
        {
            undoManager->perform (new PointInsertRemoveAction (*this, index, std::nullopt, points));
            return;
        }

        points.remove (index);
        notifyFunctionChanged();
    }

    void SkeldaFunction::setPointX (int index, float x, juce::UndoManager* undoManager)
    {
        const juce::ScopedLock sl (lock);

        if (index <= 0 || index >= points.size() - 1)
            return;

        const auto lower = pointsBoundedByNeighbours ? points[index - 1].x : 0.0f;
        const auto upper = pointsBoundedByNeighbours ? points[index + 1].x : 1.0f;
        // The limits are ordered with jmin and jmax before clamping. Neighbours at 0.2 and 0.6
        // turn a request of 0.9 into 0.6, while unbounded points may go anywhere in 0 to 1.
        x = juce::jlimit (juce::jmin (lower, upper), juce::jmax (lower, upper), x);

        // An unchanged x adds no undo step and notifies nobody.
        if (x == points[index].x)
            return;

        if (undoManager != nullptr)
        {
            undoManager->perform (new PointSetAction (*this, points, index, PointSetAction::setX, x));
            return;
        }

        points.getReference (index).x = juce::jlimit (0.0f, 1.0f, x);
        const auto newX = points[index].x;
        auto newIndex = index;

        // An unbounded point may pass its neighbours, so it is moved to keep x sorted. With x 0,
        // 0.2, 0.4, 0.6, 1 and point 1 set to 0.5, no earlier point is larger. The scan from the
        // end then finds 0.4 at index 2, and the move gives 0, 0.4, 0.5, 0.6, 1.
        for (int i = 0; i < index; ++i)
        {
            if (points[i].x > newX)
            {
                newIndex = i;
                break;
            }
        }

        if (newIndex == index)
        {
            for (int i = points.size() - 1; i > index; --i)
            {
                if (points[i].x < newX)
                {
                    newIndex = i;
                    break;
                }
            }
        }

        points.move (index, newIndex);
        notifyFunctionChanged();
    }

    void SkeldaFunction::setPointY (int index, float y, juce::UndoManager* undoManager)
    {
        const juce::ScopedLock sl (lock);

        // Unlike x, y and curve may be set on the end points too.
        if (! juce::isPositiveAndBelow (index, points.size()))
            return;

        y = juce::jlimit (0.0f, 1.0f, y);

        if (y == points[index].y)
            return;

        if (undoManager != nullptr)
        {
            undoManager->perform (new PointSetAction (*this, points, index, PointSetAction::setY, y));
            return;
        }

        points.getReference (index).y = y;
        notifyFunctionChanged();
    }

    void SkeldaFunction::setPointCurve (int index, float curve, juce::UndoManager* undoManager)
    {
        const juce::ScopedLock sl (lock);

        if (! juce::isPositiveAndBelow (index, points.size()))
            return;

        curve = juce::jlimit (-1.0f, 1.0f, curve);

        if (curve == points[index].curve)
            return;

        if (undoManager != nullptr)
        {
            undoManager->perform (new PointSetAction (*this, points, index, PointSetAction::setCurve, curve));
            return;
        }

        points.getReference (index).curve = curve;
        notifyFunctionChanged();
    }

    void SkeldaFunction::restorePoints (const juce::Array<Point>& newPoints)
    {
        const juce::ScopedLock sl (lock);

        // A list of fewer than two points is ignored, keeping the two points evaluation needs.
        if (newPoints.size() < 2)
            return;

        points = newPoints;

        // Points from outside (a preset, a file) come without ids; the undo history brings them back with theirs.
        for (auto& p : points)
            if (p.id == 0)
                p = withNewId (p);

        notifyFunctionChanged();
    }

    //==============================================================================
    float SkeldaFunction::segmentValue (const Point& left, const Point& right, float x) const
    {
        const auto width = right.x - left.x;
        // A zero-width segment evaluates at its left end.
        const auto t = width > 0.0f ? (x - left.x) / width : 0.0f;
        const auto d = right.y - left.y;
        const auto c = left.curve;

        // A flat segment or a zero bend is a straight line between the two y values.
        if (d == 0.0f || c == 0.0f)
            return left.y + t * d;

        // A bend is defined over its segment only: before the first point or past the last (a loaded curve need not
        // start at 0 or end at 1) it holds the segment's end value, where the power of a negative base is NaN.
        const auto u = juce::jlimit (0.0f, 1.0f, t);
        // The bend strength sets the power: the larger the magnitude of c, the higher the exponent
        // above 1.
        const auto p = std::abs (c) * curveExponentScale + 1.0f;
        const auto bendsBelow = (d < 0.0f && c > 0.0f) || (d > 0.0f && c < 0.0f);
        // With an exponent of 3 at u = 0.5, a segment bending below gets h = 0.125 and stays near
        // its start value until late, while the other case gets 0.875 and moves early.
        const auto h = bendsBelow ? std::pow (u, p) : 1.0f - std::pow (1.0f - u, p);
        return left.y + d * h;
    }

    float SkeldaFunction::getValueAt (float x) const
    {
        const juce::ScopedLock sl (lock);
        const auto n = points.size();

        if (n < 2)
            return n == 1 ? points.getReference (0).y : 0.5f;

        auto i = 1;

        // Stops at the first point from index 1 whose x is not below the position, capped at the
        // last point. Positions before the first point therefore use the first segment, and those
        // past the last use the last segment.
        while (i < n - 1 && ! (x <= points.getReference (i).x))
            ++i;

        return segmentValue (points.getReference (i - 1), points.getReference (i), x);
    }

    void SkeldaFunction::sample (float* values, int n) const
    {
        const juce::ScopedLock sl (lock);
        const auto numPoints = points.size();

        if (numPoints < 2 || n <= 0)
            return;

        // Positions start at 0 and advance by 1/n, so x = 1 itself is never sampled: n = 4 gives
        // 0, 0.25, 0.5 and 0.75.
        const auto step = 1.0f / (float) n;
        auto s = 0.0f;
        auto j = 0;

        for (int i = 1; i < numPoints && j < n; ++i)
        {
            const auto& left = points.getReference (i - 1);
            const auto& right = points.getReference (i);

            // Each segment fills the positions left of its right point, and j and s carry over, so
            // every position is written once.
            for (; j < n && s < right.x; ++j, s += step)
                values[j] = segmentValue (left, right, s);
        }

        // Positions past the last point follow the last segment, as getValueAt does.
        for (; j < n; ++j, s += step)
            values[j] = segmentValue (points.getReference (numPoints - 2), points.getReference (numPoints - 1), s);
    }

    //==============================================================================
    void SkeldaFunction::loadStateWithUndo (const juce::XmlElement& state, juce::UndoManager* undoManager)
    {
        const juce::ScopedLock sl (lock);

        // Without an undo manager the state is loaded directly and leaves no history.
        if (undoManager == nullptr)
        {
            readState (state);
            return;
        }

        auto previous = std::make_unique<juce::XmlElement> ("previousStateXml");
        writeState (*previous);
        undoManager->beginNewTransaction ("load curve");
        // The load is its own transaction. The action keeps a copy of the incoming element because
        // it must outlive the caller's.
        undoManager->perform (new LoadXmlAction (*this, std::make_unique<juce::XmlElement> (state), std::move (previous)));
    }

    const juce::XmlElement* SkeldaFunction::findCurveElement (const juce::XmlElement& root, const juce::String& name)
    {
        // A child named after the curve wins; otherwise the first child whose type attribute names
        // a function is taken.
        if (auto* named = root.getChildByName (name))
            return named;

        // Curves write "function"; the upper-case spelling is accepted too, so files in either form load.
        for (auto* child : root.getChildIterator())
        {
            const auto typeWord = child->getStringAttribute ("type");

            if (typeWord == "function" || typeWord == "FUNCTION")
                return child;
        }

        return nullptr;
    }

    void SkeldaFunction::writeState (juce::XmlElement& element)
    {
        const juce::ScopedLock sl (lock);
        // The mark tells readState that the coordinates are already in 0 to 1 and need no
        // conversion.
        element.setAttribute ("norm", "1");

        for (const auto& p : points)
        {
            auto* child = element.createNewChildElement ("point");
            child->setAttribute ("x", toText (p.x));
            child->setAttribute ("y", toText (p.y));
            child->setAttribute ("curve", toText (p.curve));
        }
    }

    float SkeldaFunction::toNormalised (float value, float minimum, float maximum, bool logarithmic) const
    {
        if (logarithmic)
        {
            // Non-positive values have no logarithm; they belong at the bottom of the axis.
            if (! (value > 0.0f && minimum > 0.0f && maximum > 0.0f))
                return 0.0f;

            // Log axes map by ratio: with 20 to 20000, a value of 632 gives log(31.6)/log(1000),
            // about 0.5.
            return juce::jlimit (0.0f, 1.0f, std::log (value / minimum) / std::log (maximum / minimum));
        }

        // The linear mapping is not clamped, so values outside the axis give positions outside 0
        // to 1.
        return (value - minimum) / (maximum - minimum);
    }

    void SkeldaFunction::readState (const juce::XmlElement& element)
    {
        const juce::ScopedLock sl (lock);

        // When the element has fewer than two children of any tag, the existing points are kept
        // and loaded ones are added among them.
        if (element.getNumChildElements() >= 2)
            points.clearQuick();

        // Without the mark, coordinates are read as axis units and converted below.
        const auto norm = element.getBoolAttribute ("norm", false);

        for (auto* child : element.getChildWithTagNameIterator ("point"))
        {
            // A missing coordinate reads as 0, as it always has; one that is not a number drops its point (below).
            const auto coordinate = [&child] (const char* attribute) {
                return (float) (child->hasAttribute (attribute) ? numbers::doubleAttribute (*child, attribute, std::numeric_limits<double>::quiet_NaN()) : 0.0);
            };

            auto x = coordinate ("x");
            auto y = coordinate ("y");
            // A missing curve reads as 0 and is clamped to -1 to 1 on insert.
            const auto curve = (float) numbers::doubleAttribute (*child, "curve", 0.0);

            if (! norm)
            {
                x = toNormalised (x, xMinimum, xMaximum, xLogarithmic);
                y = toNormalised (y, yMinimum, yMaximum, yLogarithmic);
            }

            // A number too large for a float (or not a number) would poison every value sampled from the curve.
            if (! std::isfinite (x) || ! std::isfinite (y))
                continue;

            // Inserted with its curve so that listeners hear once per loaded point.
            insertWithoutUndo (insertionIndexFor (x), withNewId ({ x, y, juce::jlimit (-1.0f, 1.0f, curve) }));
        }

        // Evaluation needs two points: a state without enough of them gets the missing end points back.
        if (points.size() < 2)
        {
            // Missing end points are restored at y 0.5. One loaded point at x 0.3 gets a point at
            // 0 before it and one at 1 after it, and an empty list gets both.
            if (points.isEmpty() || points.getFirst().x > 0.0f)
                points.insert (0, withNewId ({ 0.0f, 0.5f, 0.0f }));

            if (points.size() < 2 || points.getLast().x < 1.0f)
                points.add (withNewId ({ 1.0f, 0.5f, 0.0f }));

            // The repair notifies once more, since the inserts above bypass insertWithoutUndo.
            notifyFunctionChanged();
        }
    }

    //==============================================================================
    void SkeldaFunction::addListener (Listener* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.add (listener);
    }

    void SkeldaFunction::removeListener (Listener* listener)
    {
        const juce::ScopedLock sl (lock);
        listeners.remove (listener);
    }

    void SkeldaFunction::notifyFunctionChanged()
    {
        const juce::ScopedLock sl (lock);
        // Listeners are called while the lock is held, then the preset system hears of the change.
        listeners.call ([this] (Listener& l) { l.functionChanged (this); });
        notifyStateChanged();
    }
} // namespace skelda
