#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace nv::corvel
{
    /** Moves a buffer's gain linearly towards a target over 256 samples, without clicks. */
    struct GainRamp
    {
        int rampLength = 256;
        float currentGain = 1.0f;

        /** Applies the ramp to the first numChannels channels of the first n samples, unless the buffer is marked clear. */
        void apply (juce::AudioBuffer<float>& buffer, int numChannels, int n, float newGain) noexcept;
    };
}
