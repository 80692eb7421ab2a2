/*
 * Maps a continuous value to 0..1 and back through an optional power curve set by skew, and shows
 * it with two decimals.
 */
#include "framework/params/ParamFloat.h"

#include <cmath>

namespace skelda
{
    ParamFloat::ParamFloat (const juce::String& idToUse, const juce::String& nameToUse, const juce::String& unitToUse,
                            double low, double high, double step, double defaultToUse, double initialValue)
        : Param (idToUse, nameToUse, unitToUse, low, high, step, defaultToUse, initialValue, continuous)
    {
    }

    double ParamFloat::toNormalised (double v) const
    {
        const auto p = (v - minimum) / range;
        // With skew 0.5 over 0..100, a value of 25 gives 0.25^0.5 = 0.5.
        return skew == 1.0 ? p : std::pow (p, skew);
    }

    double ParamFloat::fromNormalised (double x) const
    {
        // Undoes the power curve: 0.5 with skew 0.5 gives 0.25, so 25 over 0..100. Zero skips the
        // logarithm and maps to minimum.
        if (x > 0.0 && skew != 1.0)
            x = std::exp (std::log (x) / skew);

        return x * range + minimum;
    }

    juce::String ParamFloat::getText (float v, int maximumLength) const
    {
        const auto text = withTwoDecimals (v);
        // Keeps the leading characters: "1234.56" with maximumLength 4 gives "1234".
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }
}
