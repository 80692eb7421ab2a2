#pragma once

#include "framework/params/ParamFloat.h"

namespace skelda
{
    /** A hidden change counter the host sees move whenever a curve is edited; never saved. */
    class InternalParam : public ParamFloat
    {
    public:
        using ParamFloat::ParamFloat;

        juce::String getText (float, int) const override { return "--"; }
    };
}
