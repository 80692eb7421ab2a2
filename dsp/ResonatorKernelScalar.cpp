/*
 * Adds into output, per sample, the sum of slots start to start + count - 1, each a two-pole
 * recursion on the current and previous input, and returns the last input for the next call's
 * one-sample delay.
 */
#include "dsp/ResonatorKernelScalar.h"

namespace nv::corvel
{
    float ResonatorKernelScalar::process (const ResonatorSlots& s, int start, int count, const float* input, float* output, int n, bool inputIsClear, float lastInput) noexcept
    {
        // Nothing processed: the carried input passes through unchanged.
        if (n <= 0)
            return lastInput;

        for (int i = 0; i < n; ++i)
        {
            const auto x = inputIsClear ? 0.0f : input[i];
            const auto previous = (i == 0) ? lastInput : (inputIsClear ? 0.0f : input[i - 1]);
            float sum = 0.0f;

            for (int k = start; k < start + count; ++k)
            {
                const auto y = ((s.a2[k] * s.y2[k] + s.a1[k] * s.y1[k]) + s.b0[k] * x) + s.b1[k] * previous;
                s.y2[k] = s.y1[k];
                s.y1[k] = y;
                sum += y;
            }

            output[i] += sum;
        }

        return inputIsClear ? 0.0f : input[n - 1];
    }
} // namespace nv::corvel
