/*
 * Runs a two-pole high-pass on one channel. prepare stores the sample rate and derives the stage
 * coefficients G and A. setCutoff recomputes them when the cutoff changes. processSample first
 * solves the feedback loop for the output, then advances both stage states from the fed-back
 * input.
 */
#include "dsp/NvDelayHiPassFilter12dB.h"

#include <algorithm>

namespace skelda
{
    void NvDelayHiPassFilter12dB::prepare (int, float newSampleRate)
    {
        // Only a new positive rate recomputes the coefficients; the state is cleared on every call
        // either way.
        if (newSampleRate != sampleRate && newSampleRate > 0.0f)
        {
            sampleRate = newSampleRate;
            halfSampleRate = 0.5f * newSampleRate;
            invSampleRate = 1.0f / newSampleRate;
            updateCoefficients();
        }

        reset();
    }

    void NvDelayHiPassFilter12dB::reset()
    {
        s1 = s2 = 0.0f;
    }

    void NvDelayHiPassFilter12dB::setCutoff (float hz) noexcept
    {
        if (hz == cutoff)
            return;

        cutoff = hz;
        updateCoefficients();
    }

    void NvDelayHiPassFilter12dB::setFeedback (float k) noexcept
    {
        feedback = k;
    }

    void NvDelayHiPassFilter12dB::updateCoefficients() noexcept
    {
        // Without a sample rate only the requested cutoff is recorded; G and A keep their old
        // values until prepare recomputes them.
        if (sampleRate <= 0.0f)
        {
            effectiveCutoff = cutoff;
            return;
        }

        effectiveCutoff = std::min (cutoff, halfSampleRate);
        const auto K = prewarp (effectiveCutoff, invSampleRate);
        // For K = 2, G is 0.5 and A is 0.
        G = K / (K + 2.0f);
        A = (K - 2.0f) / (K + 2.0f);
    }

    float NvDelayHiPassFilter12dB::processSample (float x) noexcept
    {
        const auto m = 1.0f - G;
        const auto x1 = x * inputGain;
        // The loop's output in closed form: feedback of y passes through both stages, hence the m²
        // k + 1 divisor. It is recomputed every sample, so setFeedback needs no coefficient
        // update.
        const auto y = ((x1 * m - s1) * m - s2) / (m * m * feedback + 1.0f);
        const auto x2 = x1 - feedback * y;

        // s1 holds the negated state of a transposed direct form: stage one's output is m x2 - s1.
        const auto gx = G * x2;
        const auto v = (x2 - (s1 + gx)) * G;
        s1 = gx - A * (s1 + gx);
        s2 = v - A * (s2 + v);
        return y;
    }

    void NvDelayHiPassFilter12dB::processBlock (float* p, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            p[i] = processSample (p[i]);
    }
}
