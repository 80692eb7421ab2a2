#pragma once

#include "dsp/NvDelayFilter12dB.h"

namespace skelda
{
    /** Two-pole high-pass made of two zero-delay first-order stages, with optional resonance feedback. */
    class NvDelayHiPassFilter12dB : public NvDelayFilter12dB
    {
    public:
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override { return tick (x); }

    private:
        float tick (float x) noexcept
        {
            const auto m = 1.0f - G;
            const auto x1 = x * inputGain;
            const auto y = ((x1 * m - s1) * m - s2) / (m * m * feedback + 1.0f);
            const auto x2 = x1 - feedback * y;

            // s1 holds the negated state of a transposed direct form: stage one's output is m x2 - s1.
            const auto gx = G * x2;
            const auto v = (x2 - (s1 + gx)) * G;
            s1 = gx - A * (s1 + gx);
            s2 = v - A * (s2 + v);
            return y;
        }
    };
}
