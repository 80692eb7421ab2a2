#pragma once

#include "framework/state/PresetStateManager.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace skelda
{
    /** A breakpoint curve over normalised x and y with bendable segments, undoable edits and XML state; message thread. */
    class SkeldaFunction : public PresetStateManager
    {
    public:
        /** x and y normalised to 0..1; curve -1..1 bends the segment that starts at this point.
            id names the point across moves, reorders and undo; it is given on insertion and never saved. */
        struct Point
        {
            float x = 0.0f, y = 0.0f, curve = 0.0f;
            std::uint32_t id = 0;
            bool operator== (const Point& other) const { return x == other.x && y == other.y && curve == other.curve; }
        };

        /** Told after every change, with the function locked, so it may read the function. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void functionChanged (SkeldaFunction* function) = 0;
        };

        /** Moves one coordinate of one point; a drag's moves of inner points coalesce into one step. */
        class PointSetAction : public juce::UndoableAction
        {
        public:
            enum Kind
            {
                setX = 0,
                setY = 1,
                setCurve = 2
            };

            /** pointsAfter, set only on coalesced actions, is what redo restores: their index refers to the last move's state. */
            PointSetAction (SkeldaFunction& f, juce::Array<Point> pointsBefore, int pointIndex, Kind k, float newValue, std::optional<juce::Array<Point>> pointsAfter = std::nullopt);
            bool perform() override;
            bool undo() override;
            int getSizeInUnits() override { return 10; }
            juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

            SkeldaFunction& function;
            const juce::Array<Point> before;
            const int index;
            const Kind kind;
            const float value;
            const std::optional<juce::Array<Point>> after;
        };

        /** Inserts a copy of a point, or removes the point at the index when there is none. */
        class PointInsertRemoveAction : public juce::UndoableAction
        {
        public:
            PointInsertRemoveAction (SkeldaFunction& f, int pointIndex, std::optional<Point> pointToInsert, juce::Array<Point> pointsBefore);
            bool perform() override;
            bool undo() override;
            int getSizeInUnits() override { return 10; }

            SkeldaFunction& function;
            const int index;
            const std::optional<Point> point;
            const juce::Array<Point> before;
        };

        /** Loads a whole curve state; undo reloads the state written before. */
        class LoadXmlAction : public juce::UndoableAction
        {
        public:
            LoadXmlAction (SkeldaFunction& f, std::unique_ptr<juce::XmlElement> newState, std::unique_ptr<juce::XmlElement> previousState);
            bool perform() override;
            bool undo() override;
            int getSizeInUnits() override { return 10; }

            SkeldaFunction& function;
            const std::unique_ptr<juce::XmlElement> newStateXml, previousStateXml;
        };

        /** The ranges give the real units of x and y, used when loading states written without "norm" and for display. */
        SkeldaFunction (const juce::String& functionName,
                        float xMinimumToUse,
                        float xMaximumToUse,
                        bool xLogarithmicToUse,
                        float yMinimumToUse,
                        float yMaximumToUse,
                        bool yLogarithmicToUse);
        ~SkeldaFunction() override;

        int getNumPoints() const;
        /** A copy of the point; the index must be valid. */
        Point getPoint (int index) const;
        juce::Array<Point> getPoints() const;
        /** Index of the point with this id, or -1. */
        int indexOfPoint (std::uint32_t id) const;

        /** Inserts (x, y, curve 0) before the first point whose x is at least x; returns the new point. */
        Point addPoint (juce::UndoManager* undoManager, float x, float y);
        /** Inserts at the index, appending past the end, under a new id; returns the point now at that index. */
        Point insertPoint (int index, Point point, juce::UndoManager* undoManager);
        /** Ignored for the first and the last point. */
        void removePoint (int index, juce::UndoManager* undoManager);
        /** Ignored for the first and the last point; moves the point within the list to keep x ascending. */
        void setPointX (int index, float x, juce::UndoManager* undoManager);
        void setPointY (int index, float y, juce::UndoManager* undoManager);
        /** curve is clamped to -1..1. */
        void setPointCurve (int index, float curve, juce::UndoManager* undoManager);
        /** Replaces all points and notifies; the undo of every point edit. Fewer than two points are refused. */
        void restorePoints (const juce::Array<Point>& newPoints);

        /** The curve at normalised x; segments are extrapolated beyond the end points. */
        float getValueAt (float x) const;
        /** Fills values[j] with the curve at j / n; allocation-free. */
        void sample (float* values, int n) const;

        /** Loads a curve state; with an undo manager as its own "load curve" transaction. */
        void loadStateWithUndo (const juce::XmlElement& state, juce::UndoManager* undoManager);
        /** The child of a curve file's root holding the named curve's state, or nullptr. */
        static const juce::XmlElement* findCurveElement (const juce::XmlElement& root, const juce::String& name);

        void writeState (juce::XmlElement& element) override;
        void readState (const juce::XmlElement& element) override;

        using PresetStateManager::addListener;
        using PresetStateManager::removeListener;
        void addListener (Listener* listener);
        void removeListener (Listener* listener);

        /** Held during every read, change and notification; recursive. */
        const juce::CriticalSection& getLock() const noexcept { return lock; }

        const float xMinimum, xMaximum;
        const bool xLogarithmic;
        const float yMinimum, yMaximum;
        const bool yLogarithmic;
        float curveExponentScale = 999.0f;
        /** When true a moved point cannot pass its neighbours. */
        bool pointsBoundedByNeighbours = false;

    private:
        int insertionIndexFor (float x) const;
        void insertWithoutUndo (int index, Point point);
        static Point withNewId (Point point);
        float segmentValue (const Point& left, const Point& right, float x) const;
        float toNormalised (float value, float minimum, float maximum, bool logarithmic) const;
        void notifyFunctionChanged();

        juce::CriticalSection lock;
        juce::ListenerList<Listener> listeners;
        juce::Array<Point> points;

        JUCE_DECLARE_NON_COPYABLE (SkeldaFunction)
    };
} // namespace skelda
