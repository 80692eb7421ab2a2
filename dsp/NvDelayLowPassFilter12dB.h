#pragma once

#include "dsp/NvDelayFilter12dB.h"

namespace skelda
{
    /** Two-pole low-pass made of two zero-delay first-order stages, with optional resonance feedback. */
    class NvDelayLowPassFilter12dB : public NvDelayFilter12dB
    {
    public:
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override { return tick (x); }

    private:
        void coefficientsChanged() noexcept override
        {
            G2 = G * G;
            D = 1.0f / (feedback * G2 + 1.0f);
        }

        float tick (float x) noexcept
        {
            const auto x1 = x * inputGain;
            const auto y = (G2 * x1 + G * s1 + s2) * D;
            const auto u = (x1 - feedback * y) * G;
            const auto w = s1 + u;
            s1 = u - A * w;
            s2 = w * G - A * (s2 + w * G);
            return y;
        }

        float G2 = 0.0f, D = 1.0f; // D = 1 / (k G² + 1) resolves the feedback loop
    };
}
