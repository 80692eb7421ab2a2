#pragma once

#include "framework/dsp/NvDelayFilter12dB.h"

namespace skelda
{
    /** Two-pole low-pass made of two zero-delay first-order stages, with optional resonance feedback. */
    class NvDelayLowPassFilter12dB : public NvDelayFilter12dB
    {
    public:
        /** The filter's arithmetic on copies of its coefficients and state, for loops that keep them in registers. */
        struct Kernel
        {
            float g, g2, d, a, k, gain, s1, s2;

            float tick (float x) noexcept
            {
                if (k == 0.0f)
                    return tickWithoutFeedback (x);

                const auto x1 = x * gain;
                const auto y = (g2 * x1 + g * s1 + s2) * d;
                const auto u = (x1 - k * y) * g;
                const auto w = s1 + u;
                s1 = u - a * w;
                s2 = w * g - a * (s2 + w * g);
                return y;
            }

            /** The same with k = 0, where the feedback term would only put y on the recursion. Equal to tick bit for
                bit, up to the sign of an exact zero. */
            float tickWithoutFeedback (float x) noexcept
            {
                const auto x1 = x * gain;
                const auto y = (g2 * x1 + g * s1 + s2) * d;
                const auto u = x1 * g;
                const auto w = s1 + u;
                s1 = u - a * w;
                s2 = w * g - a * (s2 + w * g);
                return y;
            }
        };

        Kernel getKernel() const noexcept { return { G, G2, D, A, feedback, inputGain, s1, s2 }; }
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override
        {
            auto kernel = getKernel();
            const auto y = kernel.tick (x);
            keepState (kernel);
            return y;
        }

    private:
        void coefficientsChanged() noexcept override
        {
            G2 = G * G;
            D = feedback == 0.0f ? 1.0f : 1.0f / (feedback * G2 + 1.0f); // the same value, without a division
        }

        float G2 = 0.0f, D = 1.0f; // D = 1 / (k G² + 1) resolves the feedback loop
    };
}
