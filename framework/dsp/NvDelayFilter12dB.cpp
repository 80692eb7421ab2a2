/*
 * Keeps the shared cut-off and sample-rate state for the two-pole filters and derives G and A from
 * a pre-warped cut-off clamped to half the sample rate. Each coefficient change ends in
 * coefficientsChanged, so subclasses refresh their own terms.
 */
#include "framework/dsp/NvDelayFilter12dB.h"

#include <algorithm>

namespace skelda
{
    void NvDelayFilter12dB::prepare (int, float newSampleRate)
    {
        // A repeated or non-positive rate keeps the coefficients; the state is cleared either way.
        if (newSampleRate != sampleRate && newSampleRate > 0.0f)
        {
            sampleRate = newSampleRate;
            halfSampleRate = 0.5f * newSampleRate;
            invSampleRate = 1.0f / newSampleRate;
            updateCoefficients();
        }

        reset();
    }

    void NvDelayFilter12dB::reset()
    {
        s1 = s2 = 0.0f;
    }

    void NvDelayFilter12dB::setCutoff (float hz) noexcept
    {
        if (hz == cutoff)
            return;

        cutoff = hz;
        updateCoefficients();
    }

    void NvDelayFilter12dB::setCutoffAs (const NvDelayFilter12dB& other) noexcept
    {
        // Coefficients are borrowed only when they would be computed the same way; otherwise the
        // cut-off is set and computed afresh.
        if (other.sampleRate != sampleRate || sampleRate <= 0.0f || other.feedback != feedback)
            return setCutoff (other.cutoff);

        cutoff = other.cutoff;
        effectiveCutoff = other.effectiveCutoff;
        G = other.G;
        A = other.A;
        coefficientsChanged();
    }

    void NvDelayFilter12dB::setFeedback (float k) noexcept
    {
        feedback = k;
        coefficientsChanged();
    }

    void NvDelayFilter12dB::updateCoefficients() noexcept
    {
        if (sampleRate <= 0.0f)
        {
            effectiveCutoff = cutoff;
            return;
        }

        effectiveCutoff = std::min (cutoff, halfSampleRate);
        const auto K = prewarp (effectiveCutoff, invSampleRate);
        G = K / (K + 2.0f);
        A = (K - 2.0f) / (K + 2.0f);
        coefficientsChanged();
    }
}
