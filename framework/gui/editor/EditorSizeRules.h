#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skelda
{
    /** The editor's size decisions, free of components so that tests can drive them without a display. */
    struct EditorSizeRules
    {
        static constexpr int fallbackWidth = 640, fallbackHeight = 670;

        /** The size a new editor opens at: the size stored in the processor, else the preferences, else 640 by 670. */
        static juce::Point<int> initialSize (juce::Point<int> stored, juce::Point<int> preferred);

        /** What a resize does once the editor's display is known. */
        struct Fit
        {
            bool fits; // true: the size stays and is stored
            juce::Point<int> size; // the size to shrink to when it does not fit
        };

        /** Shrinks an editor that overflows the display's user area, keeping the aspect ratio (width / height). */
        static Fit fitToDisplay (juce::Point<int> size, juce::Rectangle<int> userArea, double aspectRatio);

        /** The largest size allowed on a display: its user area less 90 pixels of height for the host's title bar. */
        static juce::Point<int> maximumFor (juce::Rectangle<int> userArea) { return { userArea.getWidth(), userArea.getHeight() - 90 }; }

        /** Header and footer heights for an editor height: 40/460 and 20/460, truncated. */
        static int headerHeight (int height);
        static int footerHeight (int height);

        /** The display whose area holds the point, else the one whose centre is nearest (the first on ties). */
        static int findDisplay (const juce::Array<juce::Rectangle<int>>& displayAreas, juce::Point<int> point);
    };
}
