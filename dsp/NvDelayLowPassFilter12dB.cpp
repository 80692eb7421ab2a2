/*
 * Runs a two-pole low-pass on one channel. prepare and setCutoff derive G and A, plus the cached
 * G² and D. processSample solves the resonance loop with D, then advances both stage states. The
 * filter follows its cutoff only once prepare has supplied a positive rate.
 */
#include "dsp/NvDelayLowPassFilter12dB.h"

#include <algorithm>

namespace skelda
{
    void NvDelayLowPassFilter12dB::prepare (int, float newSampleRate)
    {
        if (newSampleRate != sampleRate && newSampleRate > 0.0f)
        {
            sampleRate = newSampleRate;
            halfSampleRate = 0.5f * newSampleRate;
            invSampleRate = 1.0f / newSampleRate;
            updateCoefficients();
        }

        reset();
    }

    void NvDelayLowPassFilter12dB::reset()
    {
        s1 = s2 = 0.0f;
    }

    void NvDelayLowPassFilter12dB::setCutoff (float hz) noexcept
    {
        if (hz == cutoff)
            return;

        cutoff = hz;
        updateCoefficients();
    }

    void NvDelayLowPassFilter12dB::setFeedback (float k) noexcept
    {
        feedback = k;
        // D caches the loop's solution, so every feedback change must refresh it; with G = 0.5 and
        // k = 2, D = 1 / (2 · 0.25 + 1) = 2/3.
        D = 1.0f / (feedback * G2 + 1.0f);
    }

    void NvDelayLowPassFilter12dB::updateCoefficients() noexcept
    {
        if (sampleRate <= 0.0f)
        {
            // Without a sample rate only the requested cutoff is recorded; G, A, G2 and D keep
            // their previous values.
            effectiveCutoff = cutoff;
            return;
        }

        effectiveCutoff = std::min (cutoff, halfSampleRate);
        const auto K = prewarp (effectiveCutoff, invSampleRate);
        G = K / (K + 2.0f);
        A = (K - 2.0f) / (K + 2.0f);
        G2 = G * G;
        D = 1.0f / (feedback * G2 + 1.0f);
    }

    float NvDelayLowPassFilter12dB::processSample (float x) noexcept
    {
        const auto x1 = x * inputGain;
        // The output is solved first because the fed-back input below needs y itself.
        const auto y = (G2 * x1 + G * s1 + s2) * D;
        const auto u = (x1 - feedback * y) * G;
        const auto w = s1 + u;
        s1 = u - A * w;
        s2 = w * G - A * (s2 + w * G);
        return y;
    }

    void NvDelayLowPassFilter12dB::processBlock (float* p, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            p[i] = processSample (p[i]);
    }
}
