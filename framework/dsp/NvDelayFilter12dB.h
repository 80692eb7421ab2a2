#pragma once

#include "framework/dsp/SkeldaFilter.h"

namespace skelda
{
    /** What the two-pole high-pass and low-pass share: cut-off, feedback, input gain, G and A, the two states. */
    class NvDelayFilter12dB : public SkeldaFilter
    {
    public:
        void prepare (int blockSize, float sampleRate) override;
        void reset() override;

        /** Hz; anything is accepted, the filter works at most at half the sample rate. */
        void setCutoff (float hz) noexcept;
        /** Takes another filter's cut-off; one at the same sample rate and feedback lends its coefficients instead of
            having them computed again (both channels glide together). */
        void setCutoffAs (const NvDelayFilter12dB& other) noexcept;
        float getCutoff() const noexcept { return cutoff; }
        float getEffectiveCutoff() const noexcept { return effectiveCutoff; }
        void setFeedback (float k) noexcept;
        void setInputGain (float g) noexcept { inputGain = g; }

        /** Both states zero: silence in gives exact silence out. */
        bool isAtRest() const noexcept { return s1 == 0.0f && s2 == 0.0f; }

        /** Takes back the state a subclass's kernel ran on. */
        template <class Kernel>
        void keepState (const Kernel& kernel) noexcept
        {
            s1 = kernel.s1;
            s2 = kernel.s2;
        }

        float getG() const noexcept { return G; }
        float getA() const noexcept { return A; }

    protected:
        /** Lets a subclass derive its own terms after G, A or the feedback changed. */
        virtual void coefficientsChanged() noexcept {}

        float cutoff = 0.0f, effectiveCutoff = 0.0f;
        float feedback = 0.0f, inputGain = 1.0f;
        float G = 0.0f, A = -1.0f;
        float s1 = 0.0f, s2 = 0.0f;

    private:
        void updateCoefficients() noexcept;

        float invSampleRate = 0.0f;
        float sampleRate = 0.0f, halfSampleRate = 0.0f;
    };
}
