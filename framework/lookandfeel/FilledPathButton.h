/*
 * Declares a button whose only content is a stored path, and whose painting goes through a nested
 * interface that a look-and-feel implements. The button holds its own path, which the
 * look-and-feel reads back through getPath while drawing. setPath stores the path and repaints by
 * itself, so callers need not repaint.
 */
#pragma once

#include "framework/lookandfeel/SkeldaColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** A button that shows one filled path; the look-and-feel draws it through its hook. */
    class FilledPathButton : public juce::Button
    {
    public:
        // Each id aliases a framework colour id, so colours set once in the shared look-and-feel
        // table reach these buttons without a table of their own.
        enum ColourIds
        {
            backgroundColourId = colourIds::filledPathButtonBackground,
            backgroundOverColourId = colourIds::filledPathButtonBackgroundOver,
            outlineColourId = colourIds::filledPathButtonOutline,
            onColourId = colourIds::filledPathButtonOn,
            offColourId = colourIds::filledPathButtonOff,
            offOverColourId = colourIds::filledPathButtonOffOver
        };

        /** Drawing hook implemented by the framework's look-and-feel. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void drawFilledPathButton (juce::Graphics&, FilledPathButton&, bool highlighted, bool down) = 0;
        };

        explicit FilledPathButton (const juce::String& name = {}, const juce::Path& path = {});

        void setPath (const juce::Path& newPath);
        const juce::Path& getPath() const noexcept { return path; }

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Path path;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilledPathButton)
    };
} // namespace skelda
