/*
 * Edits a SkeldaFunction's points with the mouse, working in normalised 0..1 coordinates inside a
 * pixel margin, where y grows upward. Each press begins one undo transaction named by
 * transactionName, and the add, move, curve and remove calls that follow go into it, so a whole
 * drag undoes as one step. The selection, hover and dragged handle are kept as point ids, with 0
 * meaning none, and dragStarts runs in step with the selection by index. With flat ends on,
 * rememberEndNeighbours must run before an edit and applyFlatEnds after it, so the hidden end
 * points can follow their inner neighbours. Drawing and the hit radius come from look-and-feel
 * hooks, and function changes, possibly from other threads, reach the component through an async
 * update that prunes the selection and repaints.
 */
#include "framework/gui/function/FunctionComponent.h"

#include <cmath>

namespace skelda
{
    namespace
    {
        // Undo description shared by mouse presses and menu actions, so either kind of edit shows
        // the same name in the undo history.
        constexpr const char* transactionName = "function change";
        // Measured in normalised units on both axes, unlike point hits, which use the
        // look-and-feel radius in pixels: on a drawing area 400 pixels wide it reaches 20 pixels
        // to each side of a handle.
        constexpr float handleTolerance = 0.05f;
        // Curve change per pixel dragged: 200 pixels bend a segment fully.
        constexpr float handleSensitivity = 0.005f;
    } // namespace

    // The ranges are copied here and only used to format bubble text; later changes to the
    // function's ranges are not picked up.
    FunctionComponent::FunctionComponent (SkeldaFunction& functionToEdit, juce::UndoManager* undoManagerToUse, bool shouldEnableCurveHandles)
        : function (&functionToEdit),
          undoManager (undoManagerToUse),
          curveHandlesEnabled (shouldEnableCurveHandles),
          xMinimum (functionToEdit.xMinimum),
          xMaximum (functionToEdit.xMaximum),
          yMinimum (functionToEdit.yMinimum),
          yMaximum (functionToEdit.yMaximum)
    {
        // Registered before anything else can edit, so every later change schedules a repaint; the
        // destructor undoes it.
        function->addListener (this);
        // The bubble starts hidden and is shown only by updateBubble while a point is hovered.
        addChildComponent (bubble);
        // Pushes the bubble colours from this component's colour ids into the bubble once at
        // start.
        colourChanged();
    }

    FunctionComponent::~FunctionComponent()
    {
        // Removed first and then any queued update is cancelled, so no handleAsyncUpdate runs on a
        // destroyed component.
        function->removeListener (this);
        cancelPendingUpdate();
    }

    //==============================================================================
    void FunctionComponent::setValueUnit (const juce::String& unit)
    {
        valueUnit = unit;
        repaint();
    }

    void FunctionComponent::setMargin (int pixels)
    {
        // Negative margins are clamped to 0, so the drawing area never grows past the component
        // bounds.
        margin = juce::jmax (0, pixels);
        repaint();
    }

    void FunctionComponent::setFlatEnds (bool shouldHaveFlatEnds)
    {
        flatEnds = shouldHaveFlatEnds;
        repaint();
    }

    juce::String FunctionComponent::getXValueText (float x)
    {
        // Maps normalised x into the copied range with two decimals: with range 20..20000, x = 0.5
        // gives "10010.00".
        return juce::String (xMinimum + (xMaximum - xMinimum) * x, 2);
    }

    juce::String FunctionComponent::getYValueText (const Point&, float y)
    {
        // Same mapping as x over the y range, with the unit appended after a space even when the
        // unit is empty.
        return juce::String (yMinimum + (yMaximum - yMinimum) * y, 2) + " " + valueUnit;
    }

    //==============================================================================
    juce::Point<float> FunctionComponent::toPixels (float x, float y) const
    {
        const auto m = (float) margin;
        // Example: margin 10 on a 220x120 component gives a 200x100 area, so (0.5, 0.75) lands at
        // (110, 35); y is flipped so 1 is the top.
        return { m + x * ((float) getWidth() - 2.0f * m),
                 m + (1.0f - y) * ((float) getHeight() - 2.0f * m) };
    }

    juce::Point<float> FunctionComponent::toNormalised (juce::Point<float> pixel) const
    {
        const auto m = (float) margin;
        // Floored at 1 so a margin that eats the whole component cannot cause a division by zero.
        const auto w = juce::jmax (1.0f, (float) getWidth() - 2.0f * m);
        const auto h = juce::jmax (1.0f, (float) getHeight() - 2.0f * m);
        // Rounding to whole pixels makes hit tests and drags land on the same grid; the inverse of
        // the toPixels example, (110.4, 35), gives (0.5, 0.75).
        const auto px = std::round (pixel.x);
        const auto py = std::round (pixel.y);
        // Results are clamped, so a click in the margin maps to the nearest edge of the 0..1
        // range.
        return { juce::jlimit (0.0f, 1.0f, (px - m) / w),
                 juce::jlimit (0.0f, 1.0f, 1.0f - (py - m) / h) };
    }

    bool FunctionComponent::isSelected (const Point& point) const
    {
        // Id 0 is the "nothing" value returned by findPointAt, so it is never reported as
        // selected.
        return point.id != 0 && selection.contains (point.id);
    }

    juce::Array<FunctionComponent::Point> FunctionComponent::getSelectedPoints() const
    {
        // Ids whose points have been removed are skipped, so the result can be shorter than
        // getNumSelected.
        const juce::ScopedLock sl (function->getLock());
        juce::Array<Point> result;

        for (auto id : selection)
        {
            const auto index = function->indexOfPoint (id);

            if (index >= 0)
                result.add (function->getPoint (index));
        }

        return result;
    }

    bool FunctionComponent::isHovered (const Point& point) const
    {
        return point.id != 0 && point.id == hoveredPoint;
    }

    bool FunctionComponent::isHandleHovered (const Point& segmentStart) const
    {
        return segmentStart.id != 0 && segmentStart.id == hoveredHandle;
    }

    FunctionComponent::SkeldaLookAndFeelMethods* FunctionComponent::getHooks() const
    {
        return dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
    }

    //==============================================================================
    std::uint32_t FunctionComponent::findPointAt (juce::Point<float> normalised)
    {
        auto* hooks = getHooks();
        // Without hooks the radius is 0, the hit box below is empty, and no point can ever be hit.
        const auto radius = hooks != nullptr ? (float) hooks->getFunctionPointRadius (*this) : 0.0f;
        // The tolerance divides by the whole component size, not the area inside the margins: a
        // 5-pixel radius on a 205-pixel-wide component gives about 0.024.
        const auto tx = radius / (float) juce::jmax (1, getWidth());
        const auto ty = radius / (float) juce::jmax (1, getHeight());
        const auto x = normalised.x, y = normalised.y;

        // Cleared on every call, so a handle stays hovered only while this test finds it again.
        hoveredHandle = 0;

        const juce::ScopedLock sl (function->getLock());
        const auto points = function->getPoints();
        const auto n = points.size();
        const auto first = flatEnds ? 1 : 0;
        // With flat ends the first and last points are skipped, so hidden ends can never be
        // grabbed; with fewer than three points the loop does not run.
        const auto last = flatEnds ? n - 2 : n - 1;

        for (int i = first; i <= last; ++i)
        {
            const auto& p = points.getReference (i);

            // Half-open box around the mouse; the first point in list order wins when boxes
            // overlap.
            if (x - tx <= p.x && p.x < x + tx && y - ty <= p.y && p.y < y + ty)
                return p.id;
        }

        // Handles are tested only when no point was hit, which gives points priority over a handle
        // near them.
        if (curveHandlesEnabled && n >= 2)
        {
            for (int i = 0; i + 1 < n; ++i)
            {
                // A segment's handle sits at its x midpoint on the curve itself, so it moves as
                // the segment bends.
                const auto mx = 0.5f * (points.getReference (i).x + points.getReference (i + 1).x);
                const auto v = function->getValueAt (mx);

                if (v - handleTolerance <= y && y < v + handleTolerance
                    && mx - handleTolerance <= x && x < mx + handleTolerance)
                {
                    // The handle is named by its segment's start point, and the function still
                    // returns 0 so no point counts as hovered.
                    hoveredHandle = points.getReference (i).id;
                    break;
                }
            }
        }

        return 0;
    }

    void FunctionComponent::rememberEndNeighbours()
    {
        const juce::ScopedLock sl (function->getLock());
        const auto n = function->getNumPoints();

        // With fewer than two points the previous snapshot is left in place.
        if (n < 2)
            return;

        const auto first = function->getPoint (1), last = function->getPoint (n - 2);
        // Snapshot of both inner neighbours (id and y) and both end y values, compared against in
        // applyFlatEnds.
        endNeighbours = { first.id, last.id, first.y, last.y, function->getPoint (0).y, function->getPoint (n - 1).y };
    }

    void FunctionComponent::applyFlatEnds()
    {
        if (! flatEnds)
            return;

        const juce::ScopedLock sl (function->getLock());
        const auto n = function->getNumPoints();

        if (n < 2)
            return;

        // Back to where the edit found it when the neighbour returns, so a drag leaves no trace of its way.
        const auto first = function->getPoint (1), last = function->getPoint (n - 2);
        // A neighbour counts as touched when its id changed (an insert or delete put another point
        // there) or its y moved, e.g. id 7 at 0.3 dragged to 0.6.
        const auto firstTouched = first.id != endNeighbours.firstId || first.y != endNeighbours.firstY;
        const auto lastTouched = last.id != endNeighbours.lastId || last.y != endNeighbours.lastY;
        // When neighbour 7 is dragged back to 0.3 it no longer counts as touched, so the end
        // returns to its own starting y rather than staying at 0.3.
        function->setPointY (0, firstTouched ? first.y : endNeighbours.firstEndY, undoManager);
        function->setPointY (n - 1, lastTouched ? last.y : endNeighbours.lastEndY, undoManager);
    }

    void FunctionComponent::updateBubble()
    {
        // The id is looked up again because the point may have moved in the list or been removed
        // since it was hovered.
        const auto index = hoveredPoint != 0 ? function->indexOfPoint (hoveredPoint) : -1;

        if (index < 0)
        {
            bubble.setVisible (false);
            return;
        }

        const auto point = function->getPoint (index);
        const auto pixel = getPointPosition (point);
        const auto w = getWidth(), h = getHeight();

        bubble.setText (getXValueText (point.x) + " : " + getYValueText (point, point.y));

        // Clamped to keep 10 pixels clear on the left and margin plus 10 on the right: width 300,
        // margin 10, point at 295 gives 270.
        auto bx = juce::jlimit (0, w, juce::roundToInt (pixel.x));
        bx = juce::jmax (10, juce::jmin (bx, w - 2 * margin - 10));
        // The bubble sits twice the margin above the point, then 10 pixels from the top and
        // bottom; components under 20 pixels high pin it at 10.
        auto by = juce::jlimit (0, h, juce::roundToInt (pixel.y - 2.0f * (float) margin));
        by = h < 20 ? 10 : juce::jlimit (10, h - 10, by);

        bubble.setVisible (true);
        // A 1x1 target rectangle anchors the bubble to a single pixel.
        bubble.setPosition (juce::Rectangle<int> (bx, by, 1, 1), 0, 0);
        bubble.repaint();
    }

    void FunctionComponent::recordDragStarts()
    {
        const juce::ScopedLock sl (function->getLock());
        // One entry per selected id in the same order, so mouseDrag can pair selection[i] with
        // dragStarts[i].
        dragStarts.clearQuick();

        for (auto id : selection)
        {
            const auto index = function->indexOfPoint (id);
            // A missing point still gets an entry, built from a default Point, so the indexes stay
            // paired.
            const auto p = index >= 0 ? function->getPoint (index) : Point {};
            dragStarts.add ({ p.x, p.y });
        }
    }

    void FunctionComponent::hoverAt (juce::Point<float> pixel)
    {
        // findPointAt also rewrites hoveredHandle, so the old value is kept to notice a
        // handle-only change.
        const auto previousHandle = hoveredHandle;
        const auto hit = findPointAt (toNormalised (pixel));

        if (hit != hoveredPoint)
        {
            // A change of hovered point moves or hides the bubble; a handle change only needs a
            // repaint.
            hoveredPoint = hit;
            updateBubble();
            repaint();
        }
        else if (hoveredHandle != previousHandle)
        {
            repaint();
        }
    }

    //==============================================================================
    void FunctionComponent::fillMenu (bool pointUnderMouse)
    {
        // Rebuilt on every right-click; creating a point is offered only on empty space.
        menu.clear();

        if (! pointUnderMouse)
            menu.addItem (createPointItemId, TRANS ("Create new point"));

        menu.addItem (deleteSelectedItemId, TRANS ("Delete selected points"));
        menu.addSeparator();
        menu.addItem (selectAllItemId, TRANS ("Select all points"));
        menu.addItem (unselectAllItemId, TRANS ("Unselect all points"));
        menu.addSeparator();
        menu.addItem (clearItemId, TRANS ("Clear"));
    }

    void FunctionComponent::showMenu (juce::Point<float> normalised)
    {
        // hoveredPoint was just set by the hit test in mouseDown.
        fillMenu (hoveredPoint != 0);

        // The menu opens at the click position, converted back from normalised to screen
        // coordinates.
        const auto screen = localPointToGlobal (toPixels (normalised.x, normalised.y)).roundToInt();
        // Rows follow the drawing area's height, so a margin that lets edge points show whole leaves them unchanged.
        auto options = juce::PopupMenu::Options()
                           .withParentComponent (this)
                           .withTargetScreenArea ({ screen.x, screen.y, 1, 1 })
                           .withStandardItemHeight (juce::jmax (10, (int) (0.1f * (float) (getHeight() - 2 * margin))));

        // The menu outlives a click; it may answer after this component is gone.
        juce::Component::SafePointer<FunctionComponent> safeThis (this);
        menu.showMenuAsync (options, [safeThis, normalised] (int itemId) {
            if (auto* self = safeThis.getComponent())
                self->performMenuAction (itemId, normalised);
        });
    }

    void FunctionComponent::performMenuAction (int itemId, juce::Point<float> normalisedPosition)
    {
        // Id 0 means the menu was dismissed: no transaction, no change.
        if (itemId == 0)
            return;

        // The right-click began this transaction and performed nothing, so beginning it again changes nothing there;
        // it keeps a choice made without a click in a transaction of its own.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction (transactionName);

        // Taken before any change so applyFlatEnds can tell which neighbours this action touched.
        rememberEndNeighbours();

        switch (itemId)
        {
            case createPointItemId:
            {
                // The new point is selected, so a following delete or drag acts on it.
                const auto p = function->addPoint (undoManager, normalisedPosition.x, normalisedPosition.y);
                select (p.id);
                applyFlatEnds();
                break;
            }

            case deleteSelectedItemId:
            {
                // Walks backwards so removing entry i leaves the entries still to visit in place.
                for (int i = selection.size(); --i >= 0;)
                {
                    const auto id = selection[i];
                    selection.remove (i);
                    const auto index = function->indexOfPoint (id);

                    if (index >= 0)
                        function->removePoint (index, undoManager);
                }

                applyFlatEnds();
                break;
            }

            case selectAllItemId:
            {
                const auto points = function->getPoints();
                const auto first = flatEnds ? 1 : 0;
                // With flat ends the hidden end points are left unselected, as in the hit test.
                const auto last = flatEnds ? points.size() - 2 : points.size() - 1;

                for (int i = first; i <= last; ++i)
                    select (points.getReference (i).id);

                break;
            }

            case unselectAllItemId:
                clearSelection();
                break;

            case clearItemId:
            {
                clearSelection();
                // Held across all removals; removing index 1 repeatedly keeps the first and last
                // points: 5 points take three removals.
                const juce::ScopedLock sl (function->getLock());

                while (function->getNumPoints() > 2)
                    function->removePoint (1, undoManager);

                // Listeners that skipped the intermediate states hear the final one.
                function->restorePoints (function->getPoints());
                break;
            }

            default:
                break;
        }

        // Repaints for every choice, including selection-only ones that do not change the
        // function.
        repaint();
    }

    //==============================================================================
    void FunctionComponent::pruneSelection()
    {
        // Drops ids of points no longer in the function, walking backwards for the same reason as
        // the delete.
        const juce::ScopedLock sl (function->getLock());

        for (int i = selection.size(); --i >= 0;)
            if (function->indexOfPoint (selection[i]) < 0)
                selection.remove (i);
    }

    // Each change queues one update; several changes before it runs produce a single prune and
    // repaint.
    void FunctionComponent::functionChanged (SkeldaFunction*)
    {
        // The selection belongs to the message thread; a change from elsewhere is pruned when the update arrives.
        if (juce::MessageManager::existsAndIsCurrentThread())
            pruneSelection();

        triggerAsyncUpdate();
    }

    void FunctionComponent::handleAsyncUpdate()
    {
        // Pruned again here because a change on another thread skipped the prune in
        // functionChanged.
        pruneSelection();
        repaint();
    }

    //==============================================================================
    void FunctionComponent::paint (juce::Graphics& g)
    {
        // Without hooks nothing is painted, not even a background.
        auto* hooks = getHooks();

        if (hooks == nullptr)
            return;

        hooks->drawFunctionBackground (g, *this);

        // Works on a copy of the points, so drawing does not hold the function's lock.
        const auto points = function->getPoints();
        const auto n = points.size();
        hooks->drawFunctionCurve (g, *this, points, n);

        if (flatEnds)
        {
            // The n > 2 guard keeps a two-point function from drawing any point once its ends are
            // hidden.
            if (n > 2)
                for (int i = 1; i < n - 1; ++i)
                    hooks->drawFunctionPoint (g, *this, points.getReference (i));
        }
        else
        {
            for (const auto& p : points)
                hooks->drawFunctionPoint (g, *this, p);
        }
    }

    void FunctionComponent::mouseMove (const juce::MouseEvent& e)
    {
        // A disabled editor keeps its last hover state and bubble until the mouse leaves.
        if (! isEnabled())
            return;

        hoverAt (e.position);
    }

    void FunctionComponent::mouseExit (const juce::MouseEvent&)
    {
        // Runs even when disabled, so the bubble always hides on exit.
        hoveredPoint = 0;
        updateBubble();
        repaint();
    }

    void FunctionComponent::mouseDown (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;

        // Each press opens a new transaction, so every setPoint call of the drag that follows
        // undoes as one step.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction (transactionName);

        rememberEndNeighbours();
        const auto position = toNormalised (e.mouseDownPosition);
        const auto shift = e.mods.isShiftDown();
        // Cleared first so a press that misses every handle cannot go on bending the previous one.
        draggedHandle = 0;
        // Also sets hoveredHandle, which chooses the handle branch below.
        hoveredPoint = findPointAt (position);

        // Ctrl with the left button works like a right-click.
        if (e.mods.isPopupMenu() || (e.mods.isLeftButtonDown() && e.mods.isCtrlDown()))
        {
            showMenu (position);
        }
        else if (hoveredPoint != 0)
        {
            if (selection.contains (hoveredPoint))
            {
                // Shift-clicking a selected point removes it; a plain click leaves the selection
                // alone, so a group can be dragged.
                if (shift)
                    selection.removeFirstMatchingValue (hoveredPoint);
            }
            else
            {
                // A plain click on an unselected point replaces the selection; shift adds to it.
                if (! shift)
                    clearSelection();

                select (hoveredPoint);
            }
        }
        else if (hoveredHandle != 0)
        {
            const auto index = function->indexOfPoint (hoveredHandle);

            if (index >= 0)
            {
                draggedHandle = hoveredHandle;
                // The handle's curve is captured here, and mouseDrag measures its change from this
                // value.
                handleStartValue = function->getPoint (index).curve;
            }
        }
        else
        {
            if (! shift)
                clearSelection();

            // A press on empty space creates a point there and selects it, so the same drag can
            // move it at once.
            const auto p = function->addPoint (undoManager, position.x, position.y);
            select (p.id);
            applyFlatEnds();
            // Hit-tested again so the new point is hovered and its bubble appears without moving
            // the mouse.
            hoveredPoint = findPointAt (position);
            updateBubble();
        }

        // Taken after the selection is settled, so the start positions match the selection that
        // will be dragged.
        recordDragStarts();
        repaint();
    }

    void FunctionComponent::mouseDrag (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;

        // Offsets are measured from the press, not the last event, so rounding errors do not build
        // up over a long drag.
        const auto w = juce::jmax (1.0f, (float) (getWidth() - 2 * margin));
        const auto h = juce::jmax (1.0f, (float) (getHeight() - 2 * margin));
        // Example: a 200-pixel-wide area dragged 50 pixels right gives dx = 0.25, taking a point
        // that started at 0.3 to 0.55.
        const auto dx = std::round (e.position.x - e.mouseDownPosition.x) / w;
        // Negated because screen y grows downward while normalised y grows upward.
        const auto dy = -std::round (e.position.y - e.mouseDownPosition.y) / h;

        if (draggedHandle != 0)
        {
            const auto index = function->indexOfPoint (draggedHandle);

            if (index >= 0)
                function->setPointCurve (index, handleStartValue - handleSensitivity * std::round (e.position.y - e.mouseDownPosition.y), undoManager);

            // A handle drag moves no points, so flat ends and the bubble are left as they are.
            return;
        }

        for (int i = 0; i < selection.size() && i < dragStarts.size(); ++i)
        {
            const auto id = selection[i];
            const auto start = dragStarts[i];
            auto index = function->indexOfPoint (id);

            if (index < 0)
                continue;

            // Set from the recorded start, not the current value, so the point follows the mouse
            // exactly.
            function->setPointX (index, start.x + dx, undoManager);
            // Looked up again before y is set, so a change of index caused by setting x cannot
            // send y to another point.
            index = function->indexOfPoint (id);

            if (index >= 0)
                function->setPointY (index, start.y + dy, undoManager);
        }

        // After every drag step, so hidden ends track the neighbours while they move.
        applyFlatEnds();
        updateBubble();
        repaint();
    }

    void FunctionComponent::mouseUp (const juce::MouseEvent& e)
    {
        draggedHandle = 0;
        // Ends any handle drag and redoes the hover test at the release point, which updates the
        // bubble and cursor.
        mouseMove (e);
    }

    void FunctionComponent::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;

        const auto position = toNormalised (e.mouseDownPosition);
        const auto hit = findPointAt (position);

        if (hit == 0)
            return;

        // Without shift the selection is cleared; with shift only the removed point leaves it.
        if (! e.mods.isShiftDown())
            clearSelection();

        rememberEndNeighbours();
        selection.removeAllInstancesOf (hit);
        // hit came from findPointAt under no lock, so the point is expected to still exist here.
        function->removePoint (function->indexOfPoint (hit), undoManager);
        applyFlatEnds();
        // The point under the mouse is gone, so the hover moves to whatever now lies there, often
        // nothing.
        hoveredPoint = findPointAt (position);
        updateBubble();
        repaint();
    }

    juce::MouseCursor FunctionComponent::getMouseCursor()
    {
        // A crosshair while pressing, an up-down cursor while bending a handle, otherwise the
        // parent's cursor.
        if (isMouseButtonDown())
            return draggedHandle != 0 ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::CrosshairCursor;

        return juce::MouseCursor::ParentCursor;
    }

    void FunctionComponent::lookAndFeelChanged()
    {
        // The menu and bubble follow this component's look-and-feel, so the hooks and theme apply
        // to them too.
        menu.setLookAndFeel (&getLookAndFeel());
        bubble.setLookAndFeel (&getLookAndFeel());
        colourChanged();
    }

    void FunctionComponent::colourChanged()
    {
        const auto text = findColour (bubbleTextColourId);
        bubble.setColour (juce::BubbleComponent::backgroundColourId, findColour (bubbleBackgroundColourId));
        bubble.setColour (juce::BubbleComponent::outlineColourId, findColour (bubbleOutlineColourId));
        bubble.setColour (juce::TooltipWindow::textColourId, text);
        // Also set on this component, so the tooltip colour matches the bubble text.
        setColour (juce::TooltipWindow::textColourId, text);
        repaint();
    }

    void FunctionComponent::enablementChanged()
    {
        // Repaints so the hooks can draw the disabled state.
        repaint();
    }
} // namespace skelda
