#pragma once

#include "framework/dsp/NvDelayFilter12dB.h"

namespace skelda
{
    /** Two-pole high-pass made of two zero-delay first-order stages, with optional resonance feedback. */
    class NvDelayHiPassFilter12dB : public NvDelayFilter12dB
    {
    public:
        /** The filter's arithmetic on copies of its coefficients and state, for loops that keep them in registers
            (a buffer written in place may alias the members as far as the compiler knows). */
        struct Kernel
        {
            float g, a, k, gain, s1, s2;

            float tick (float x) noexcept
            {
                if (k == 0.0f)
                    return tickWithoutFeedback (x);

                const auto m = 1.0f - g;
                const auto x1 = x * gain;
                const auto y = ((x1 * m - s1) * m - s2) / (m * m * k + 1.0f);
                const auto x2 = x1 - k * y;
                // s1 holds the negated state of a transposed direct form: stage one's output is m x2 - s1.
                const auto gx = g * x2;
                const auto v = (x2 - (s1 + gx)) * g;
                s1 = gx - a * (s1 + gx);
                s2 = v - a * (s2 + v);
                return y;
            }

            /** The same with k = 0: the division is by exactly one and x2 = x1, which takes y off the recursion. Equal to
                tick bit for bit, up to the sign of an exact zero. */
            float tickWithoutFeedback (float x) noexcept
            {
                const auto m = 1.0f - g;
                const auto x1 = x * gain;
                const auto y = (x1 * m - s1) * m - s2;
                const auto gx = g * x1;
                const auto t = s1 + gx;
                const auto v = (x1 - t) * g;
                s1 = gx - a * t;
                s2 = v - a * (s2 + v);
                return y;
            }
        };

        Kernel getKernel() const noexcept { return { G, A, feedback, inputGain, s1, s2 }; }
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override
        {
            auto kernel = getKernel();
            const auto y = kernel.tick (x);
            keepState (kernel);
            return y;
        }
    };
}
