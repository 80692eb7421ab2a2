/*
 * Scales buffer samples by a gain that moves linearly from currentGain towards a target over
 * rampLength samples. currentGain is the only state carried between calls, so a ramp longer than
 * one block continues in the next call.
 */
#include "processor/GainRamp.h"

#include <cmath>

namespace nv::corvel
{
    namespace
    {
        // Sample i is multiplied by from + i · step, so the end value itself is reached only at
        // the sample after the last one.
        void ramp (float* p, int n, float from, float step) noexcept
        {
            for (int i = 0; i < n; ++i)
                p[i] *= from + static_cast<float> (i) * step;
        }

        // A gain of 0 clears the samples and a gain of 1 leaves them untouched; only other values
        // multiply.
        void scale (float* p, int n, float gain) noexcept
        {
            if (gain == 0.0f)
                juce::FloatVectorOperations::clear (p, n);
            else if (gain != 1.0f)
                juce::FloatVectorOperations::multiply (p, gain, n);
        }
    }

    void GainRamp::apply (juce::AudioBuffer<float>& buffer, int numChannels, int n, float g) noexcept
    {
        if (n <= 0)
            return;

        const auto c = currentGain;
        const bool clear = buffer.hasBeenCleared();

        // The block covers the whole ramp: the first rampLength samples are ramped and the rest
        // held at the target.
        if (n >= rampLength)
        {
            if (! clear)
            {
                for (int ch = 0; ch < numChannels; ++ch)
                {
                    auto* p = buffer.getWritePointer (ch);

                    if (c == g)
                        scale (p, rampLength, c);
                    else
                        ramp (p, rampLength, c, (g - c) / static_cast<float> (rampLength));

                    scale (p + rampLength, n - rampLength, g);
                }
            }

            // The gain advances even when the buffer is marked clear, so the ramp keeps its
            // position through silent blocks.
            currentGain = g;
            return;
        }

        // A short block covers the fraction n / rampLength of the remaining distance: with c = 0,
        // g = 1 and n = 64 this gives 0.25, and a second 64-sample block gives 0.4375.
        const auto t = c + (static_cast<float> (n) / static_cast<float> (rampLength)) * (g - c);

        if (! clear)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* p = buffer.getWritePointer (ch);

                if (c == t)
                    scale (p, n, c);
                else
                    ramp (p, n, c, (t - c) / static_cast<float> (n));
            }
        }

        // Snaps to the target once within 1e-5, so repeated short blocks, which each cover only a
        // fraction of the remaining distance, still settle exactly on it.
        currentGain = std::abs (t - g) <= 0.00001f ? g : t;
    }
}
