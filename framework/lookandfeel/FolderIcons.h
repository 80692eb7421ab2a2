#pragma once

#include <juce_graphics/juce_graphics.h>

namespace skelda
{
    /** The four folder pictures of the file rows, drawn as paths so they stay sharp at any size. */
    class FolderIcons
    {
    public:
        static constexpr int numStyles = 4;

        /** The folder's body in a unit square. */
        static juce::Path getBody();
        /** The mark drawn over the body for a style (clamped to 0..3); empty for the plain style 0. */
        static juce::Path getMark (int style);

        /** Draws a style's folder fitted into area: body in the first colour, mark in the second. */
        static void draw (juce::Graphics&, int style, juce::Rectangle<float> area, juce::Colour body, juce::Colour mark);
    };
} // namespace skelda
