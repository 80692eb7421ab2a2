#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace skelda
{
    /** The flat style's two colour themes: for each themed colour id its light and its dark colour (0xAARRGGBB). */
    class ThemeColourTable
    {
    public:
        enum Theme
        {
            dark = 0,
            light = 1
        };

        struct Entry
        {
            int colourId;
            juce::uint32 light, dark;
        };

        static const std::vector<Entry>& getEntries();

        /** The colour of an id in a theme (any index but 1 means dark); transparent black for an id outside the table. */
        static juce::Colour getColour (int colourId, int themeIndex);
    };
} // namespace skelda
