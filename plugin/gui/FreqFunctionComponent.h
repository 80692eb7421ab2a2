#pragma once

#include "framework/gui/function/FunctionComponent.h"

namespace nv::corvel
{
    /** A curve editor over a logarithmic frequency axis: the bubble writes x as a frequency and its nearest note. */
    class FreqFunctionComponent : public skelda::FunctionComponent
    {
    public:
        using skelda::FunctionComponent::FunctionComponent;

        /** "440 Hz (A4-)": whole hertz, the nearest note and whether the frequency lies above it. */
        juce::String getXValueText (float x) override;
    };
} // namespace nv::corvel
