// Contrast as WCAG measures it, so that words stay legible on what lies under them in either theme.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace skelda::contrast
{
    /** What small words (the 9-pixel words of buttons, whose thin strokes anti-aliasing lightens) keep against what
        lies under them: WCAG's enhanced level, which the editor's other texts reach. */
    inline constexpr double smallText = 7.0;

    /** Relative luminance: 0 for black, 1 for white. */
    inline double luminance (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v) {
            const auto s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };

        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }

    /** From 1 (the same) to 21 (black and white), whichever of the two is lighter; alpha is not looked at. */
    inline double ratio (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    /** Text moved towards its background as far as keeps `minimum` contrast; text already below that is left as it is. */
    inline juce::Colour dimmed (juce::Colour text, juce::Colour background, double minimum)
    {
        float kept = 0.0f, lost = 1.0f;

        for (int i = 0; i < 24; ++i)
        {
            const auto middle = 0.5f * (kept + lost);
            (ratio (text.interpolatedWith (background, middle), background) >= minimum ? kept : lost) = middle;
        }

        return text.interpolatedWith (background, kept);
    }
} // namespace skelda::contrast
