#pragma once

#include "dsp/ResonatorKernel.h"

#include <cstddef>
#include <vector>

namespace nv::corvel
{
    /** One channel's wet signal: the normalised sum of up to `capacity` parallel two-pole resonators, each a decaying
        sine with its own frequency, decay, gain, random starting phase and polarity. Setters are for the audio thread
        (no allocation); construction and setSampleRate may run elsewhere before processing starts.
    */
    class ResonatorBank
    {
    public:
        explicit ResonatorBank (int maximumResonators);

        ResonatorBank (ResonatorBank&&) noexcept = default;
        ResonatorBank& operator= (ResonatorBank&&) noexcept = default;
        ResonatorBank (const ResonatorBank&) = delete;
        ResonatorBank& operator= (const ResonatorBank&) = delete;

        /** Recomputes every slot when the rate changes; always clears the state. */
        void setSampleRate (float newSampleRate);

        void setFrequency (int slot, float hz);
        void setGain (int slot, float linearGain);
        /** Rate in nepers per second: ln(1000) / (60 dB decay time in seconds). */
        void setDecayRate (int slot, float ratePerSecond);

        /** The three setters for slots [0, slots) at once, with decay times in seconds: what a new spectrum brings.
            Same results as the single setters, in one pass; unchanged slots cost a comparison. */
        void setSlots (const float* hz, const float* linearGains, const float* decaySeconds, int slots) noexcept;

        /** 0 (left bank) picks one polarity table, > 0 (right bank, the normalised width) the other; < 0 keeps slots 0 and 1 of every four positive. */
        void setPolaritySelector (float selector);
        float getPolaritySelector() const noexcept { return polaritySelector; }

        /** Active slots from the next process() on, clamped to 0..capacity; changes fade over one block. */
        void setCount (int newCount) noexcept;
        int getCount() const noexcept { return count; }
        int getCapacity() const noexcept { return capacity; }

        /** Zeroes every slot's state and the previous input: the bank is at rest. */
        void clearState() noexcept;

        /** Overwrites output with n samples; inputIsClear promises that the n input samples are all zero.

            On silent input the bank checks, every restCheckInterval samples, a bound on every future output sample;
            once it is below restLevel the state is zeroed and silent blocks cost no more than clearing the output,
            until input returns. An output that is not finite or beyond outputCeiling zeroes the state and the block.
        */
        void process (const float* input, float* output, int n, bool inputIsClear) noexcept;

        /** True while every slot's state and the previous input are zero: silent input then gives exact zeros. */
        bool isAtRest() const noexcept { return atRest; }

        /** For each active slot [0, getCount()), the peak its ringing reaches in the output from now on were the input
            silent: linear, full scale 1. Writes exactly getCount() floats. */
        void measureRinging (float* amplitudes) const noexcept;
        /** The same for slots [0, min (getCount(), maxSlots)); returns how many were written. */
        int measureRinging (float* amplitudes, int maxSlots) const noexcept;

        /** Up to this many slots added at once join one block late, without a fade; more fade in over the block. */
        static constexpr int maxAddedWithoutFade = 3;
        /** Linear, -120 dBFS. */
        static constexpr float restLevel = 1.0e-6f;
        static constexpr int restCheckInterval = 256;
        /** Far beyond what any finite input below the processor's input ceiling can ring up to. */
        static constexpr float outputCeiling = 1.0e15f;

        /** The derived values of one slot, for inspection. */
        struct SlotView
        {
            float frequency, decayRate, gain, radius, a1, a2, b0, b1, randomA, randomB, cosPhase, sinPhase;
        };
        SlotView getSlot (int slot) const noexcept;

        /** Coefficient and state arrays as the kernels see them. */
        ResonatorSlots getSlots() noexcept;

        static constexpr float ln1000 = 6.9077554f;
        static constexpr float twoPi = 6.2831855f;

    private:
        enum Array
        {
            frequencyArray,
            decayRateArray,
            gainArray,
            randomAArray,
            randomBArray,
            cosPhaseArray,
            sinPhaseArray,
            radiusArray,
            cosThetaArray,
            sinThetaArray,
            y1Array,
            y2Array,
            inputPhaseArray,
            delayedInputPhaseArray,
            a1Array,
            a2Array,
            b0Array,
            b1Array,
            ringWeightArray,
            signAArray,
            signBArray,
            signFixedArray,
            retunedArray, // scratch of setSlots: 1 for a slot whose frequency moved
            retuneQuadratureArray, // scratch of setSlots: such a slot's quadrature part before the move
            numArrays
        };

        float* array (Array a) noexcept { return arrays + (std::size_t) a * stride; }
        /** The kernels' view for read-only passes. */
        ResonatorSlots readSlots() const noexcept;
        const float* array (Array a) const noexcept { return arrays + (std::size_t) a * stride; }

        void markRetuned (int slot) noexcept;
        void updateTheta (int slot) noexcept;
        /** Radius, then recursion and input coefficients, of slots [first, first + slots). */
        void updateSlots (int first, int slots, bool keepRinging = false) noexcept;
        /** Runs slots [start, start + slots) over n samples, previousInput being the sample before the block; returns
            the block's last input sample, the next block's previousInput. */
        float runKernel (int start, int slots, const float* input, float* output, int n, bool inputIsClear, float previousInput) noexcept;
        void runSlots (const float* input, float* output, int n, bool inputIsClear) noexcept;
        void guardOutput (float* output, int n) noexcept;
        void restIfQuiet (int n) noexcept;

        int capacity = 0, previousCount = 1, count = 0;
        float sampleRate = 0.0f, radiansPerHz = 0.0f, lastInput = 0.0f, polaritySelector = 0.0f;
        bool atRest = true;
        int samplesSinceRestCheck = 0;

        std::size_t stride = 0; // floats per array: capacity plus the kernel's read padding, a multiple of 16 (64 bytes)
        std::vector<float> storage;
        float* arrays = nullptr; // storage, aligned to 64 bytes
    };
} // namespace nv::corvel
