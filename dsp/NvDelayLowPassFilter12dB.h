#pragma once

#include "dsp/SkeldaFilter.h"

namespace skelda
{
    /** Two-pole low-pass made of two zero-delay first-order stages, with optional resonance feedback. */
    class NvDelayLowPassFilter12dB : public SkeldaFilter
    {
    public:
        void prepare (int blockSize, float sampleRate) override;
        void reset() override;
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override;

        /** Hz; anything is accepted, the filter works at most at half the sample rate. */
        void setCutoff (float hz) noexcept;
        float getCutoff() const noexcept { return cutoff; }
        float getEffectiveCutoff() const noexcept { return effectiveCutoff; }
        void setFeedback (float k) noexcept;
        void setInputGain (float g) noexcept { inputGain = g; }

        float getG() const noexcept { return G; }
        float getA() const noexcept { return A; }

    private:
        void updateCoefficients() noexcept;

        float cutoff = 0.0f, effectiveCutoff = 0.0f;
        float feedback = 0.0f, inputGain = 1.0f;
        float G = 0.0f, A = -1.0f;
        float G2 = 0.0f, D = 1.0f; // D = 1 / (k G² + 1) resolves the feedback loop
        float invSampleRate = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
        float sampleRate = 0.0f, halfSampleRate = 0.0f;
    };
}
