/*
 * Declares the continuous parameter, whose normalisation follows Param::skew.
 */
#pragma once

#include "framework/params/Param.h"

namespace skelda
{
    /** A continuous parameter with an optional skewed normalisation. */
    class ParamFloat : public Param
    {
    public:
        ParamFloat (const juce::String& id, const juce::String& name, const juce::String& unit,
                    double minimum, double maximum, double interval, double defaultValue, double initialValue);

        double toNormalised (double v) const override;
        double fromNormalised (double x) const override;
        /* With maximumLength above 0, only that many leading characters are kept. */
        juce::String getText (float v, int maximumLength) const override;
    };
}
