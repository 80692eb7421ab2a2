/*
 * Maps an integer parameter linearly to 0..1 and back, ignoring skew, and rounds on the way back
 * so normalised input always lands on whole values.
 */
#include "framework/params/ParamInt.h"

#include <cmath>

namespace skelda
{
    ParamInt::ParamInt (const juce::String& idToUse, const juce::String& nameToUse, const juce::String& unitToUse,
                        double low, double high, double step, double defaultToUse, double initialValue)
        : Param (idToUse, nameToUse, unitToUse, low, high, step, defaultToUse, initialValue, integer)
    {
    }

    double ParamInt::toNormalised (double v) const
    {
        return (v - minimum) / range;
    }

    double ParamInt::fromNormalised (double x) const
    {
        // Uses the current rounding mode, by default to nearest with halves going to even: over
        // 0..5, 0.5 gives 2.5 and then 2.
        return std::nearbyint (x * range + minimum);
    }

    juce::String ParamInt::getText (float v, int) const
    {
        return wholeNumberText (v);
    }

    juce::String ParamInt::wholeNumberText (float v)
    {
        // Rounds the same way before printing, so 2.5 prints "2" and 3.5 prints "4".
        return juce::String (static_cast<juce::int64> (std::nearbyint (v)));
    }
}
