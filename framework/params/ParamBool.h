/*
 * Declares a switch parameter that uses no skew curve and shows its value through ParamInt's
 * rounded whole-number text.
 */
#pragma once

#include "framework/params/ParamInt.h"

namespace skelda
{
    /** A two-state switch over 0..1; its normalised value is its value. */
    class ParamBool : public Param
    {
    public:
        ParamBool (const juce::String& id, const juce::String& name, double defaultValue = 0.0, double initialValue = 0.0);

        double toNormalised (double v) const override { return v; }
        double fromNormalised (double x) const override { return x; }
        /* Rounds to the nearest whole number, so 0.6 shows as "1". */
        juce::String getText (float v, int) const override { return ParamInt::wholeNumberText (v); }
    };
}
