#pragma once

#include "framework/gui/tips/PopupBubbleComponent.h"
#include "framework/params/SkeldaFunction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace skelda
{
    /** Mouse editor of one breakpoint curve: draws it through look-and-feel hooks and turns every edit into undoable actions. */
    class FunctionComponent : public juce::Component,
                              public juce::SettableTooltipClient,
                              public SkeldaFunction::Listener,
                              public juce::AsyncUpdater
    {
    public:
        using Point = SkeldaFunction::Point;

        /** Drawing hooks; without them in the look-and-feel the component paints nothing. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void drawFunctionBackground (juce::Graphics&, FunctionComponent&) = 0;
            virtual void drawFunctionPoint (juce::Graphics&, FunctionComponent&, const Point& point) = 0;
            virtual void drawFunctionCurve (juce::Graphics&, FunctionComponent&, const juce::Array<Point>& points, int numPoints) = 0;
            virtual int getFunctionPointRadius (FunctionComponent&) = 0;
        };

        enum ColourIds
        {
            backgroundColourId = 0x0c098cf0,
            curveColourId = 0x0ce38cf0,
            pointColourId = 0x0c0921f0,
            selectedPointColourId = 0x0c9921f0,
            bubbleBackgroundColourId = 0x0c098aab,
            bubbleOutlineColourId = 0x0c01ceab,
            bubbleTextColourId = 0x0ccefea2
        };

        enum MenuItemIds
        {
            createPointItemId = 1,
            deleteSelectedItemId = 2,
            selectAllItemId = 3,
            unselectAllItemId = 4,
            clearItemId = 5
        };

        /** The function must outlive the component; the undo manager may be null (edits then apply directly). */
        FunctionComponent (SkeldaFunction& function, juce::UndoManager* undoManager, bool curveHandlesEnabled);
        ~FunctionComponent() override;

        /** Appended to the y value in the bubble. */
        void setValueUnit (const juce::String& unit);
        const juce::String& getValueUnit() const noexcept { return valueUnit; }

        /** Inset of the drawing area on every side, in pixels. */
        void setMargin (int pixels);
        int getMargin() const noexcept { return margin; }

        /** On by default: the end points are hidden, never hit, and follow their inner neighbours' y after every edit. */
        void setFlatEnds (bool shouldHaveFlatEnds);
        bool hasFlatEnds() const noexcept { return flatEnds; }

        bool areCurveHandlesEnabled() const noexcept { return curveHandlesEnabled; }
        SkeldaFunction& getFunction() noexcept { return *function; }
        juce::UndoManager* getUndoManager() const noexcept { return undoManager; }
        /** The function's x and y ranges in real units, copied at construction. */
        juce::Range<float> getXRange() const noexcept { return { xMinimum, xMaximum }; }
        juce::Range<float> getYRange() const noexcept { return { yMinimum, yMaximum }; }

        /** Text of a normalised x in the bubble. */
        virtual juce::String getXValueText (float x);
        /** Text of a normalised y in the bubble, with the value unit. */
        virtual juce::String getYValueText (const Point& point, float y);

        /** Pixel position of a normalised position inside the margins. */
        juce::Point<float> toPixels (float x, float y) const;
        juce::Point<float> getPointPosition (const Point& point) const { return toPixels (point.x, point.y); }
        /** Normalised position (each 0..1) of a pixel position, rounded to whole pixels first. */
        juce::Point<float> toNormalised (juce::Point<float> pixel) const;

        bool isSelected (const Point& point) const;
        int getNumSelected() const noexcept { return selection.size(); }
        /** The selected points as they are now, in selection order. */
        juce::Array<Point> getSelectedPoints() const;
        bool isHovered (const Point& point) const;
        /** Whether the curvature handle of the segment starting at this point is under the mouse. */
        bool isHandleHovered (const Point& segmentStart) const;

        /** Performs a context-menu item at a normalised position; the menu's callback comes here. */
        void performMenuAction (int itemId, juce::Point<float> normalisedPosition);
        /** The context menu as last built by a right-click. */
        const juce::PopupMenu& getMenu() const noexcept { return menu; }

        juce::String getBubbleText() const { return bubble.getText(); }
        bool isBubbleVisible() const { return bubble.isVisible(); }
        PopupBubbleComponent& getBubble() noexcept { return bubble; }

        // SkeldaFunction::Listener: may be called from any thread holding the function's lock
        void functionChanged (SkeldaFunction*) override;
        void handleAsyncUpdate() override;

        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        juce::MouseCursor getMouseCursor() override;
        void lookAndFeelChanged() override;
        void colourChanged() override;
        void enablementChanged() override;

    private:
        SkeldaLookAndFeelMethods* getHooks() const;
        /** Sets the hovered handle; returns the id of the hit point, or 0. */
        std::uint32_t findPointAt (juce::Point<float> normalised);
        void rememberEndNeighbours();
        void applyFlatEnds();
        void updateBubble();
        void fillMenu (bool pointUnderMouse);
        void showMenu (juce::Point<float> normalised);
        void recordDragStarts();
        void pruneSelection();
        void clearSelection() { selection.clearQuick(); }
        void select (std::uint32_t id) { selection.addIfNotAlreadyThere (id); }
        void hoverAt (juce::Point<float> pixel);

        SkeldaFunction* const function;
        juce::UndoManager* const undoManager;
        const bool curveHandlesEnabled;
        bool flatEnds = true;

        /** The hidden ends and their inner neighbours as the edit began. An end follows its neighbour only while the
            edit has moved or replaced that neighbour: a curve loaded with sloped ends keeps them where the user did not
            touch. */
        struct EndNeighbours
        {
            std::uint32_t firstId = 0, lastId = 0;
            float firstY = 0.0f, lastY = 0.0f, firstEndY = 0.0f, lastEndY = 0.0f;
        } endNeighbours;

        // Points are named by their ids, so a reorder, an undo or a coalesced drag keeps them.
        juce::Array<std::uint32_t> selection;
        std::uint32_t hoveredPoint = 0, hoveredHandle = 0;
        juce::Array<juce::Point<float>> dragStarts;
        float handleStartValue = 0.0f;
        std::uint32_t draggedHandle = 0;

        float xMinimum, xMaximum, yMinimum, yMaximum;
        juce::String valueUnit;
        int margin = 0;

        PopupBubbleComponent bubble { this };
        juce::PopupMenu menu;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionComponent)
    };
} // namespace skelda
