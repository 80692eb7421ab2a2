#pragma once

namespace nv::corvel
{
    /** The arrays a kernel run reads (coefficients) and updates (state), one float per slot. Every array must stay
        readable for ResonatorKernel::padding floats past the last slot, so a run may load whole vectors there.
    */
    struct ResonatorSlots
    {
        const float* a1 = nullptr;
        const float* a2 = nullptr;
        const float* b0 = nullptr;
        const float* b1 = nullptr;
        float* y1 = nullptr;
        float* y2 = nullptr;
    };

    /** The per-slot inputs and results of the coefficient formulas; padded like ResonatorSlots. */
    struct ResonatorCoefficients
    {
        const float* decayRate = nullptr; // nepers per second
        const float* cosTheta = nullptr;
        const float* sinTheta = nullptr;
        const float* cosPhase = nullptr;
        const float* sinPhase = nullptr;
        const float* gain = nullptr;
        const float* sign = nullptr; // polarity, +1 or -1
        float* radius = nullptr;
        float* a1 = nullptr;
        float* a2 = nullptr;
        float* inputPhase = nullptr;
        float* delayedInputPhase = nullptr;
        float* b0 = nullptr;
        float* b1 = nullptr;

        // Optional: with y2 given, each slot's older state sample is rewritten so that it rings on with the amplitude
        // and phase it had, a slot marked in `retuned` from its saved quadrature part, any other by the radius ratio.
        const float* y1 = nullptr;
        float* y2 = nullptr;
        const float* quadrature = nullptr;
        float* retuned = nullptr;
    };

    /** The vectorised resonator recursion; picks the widest instruction set of the running CPU. */
    struct ResonatorKernel
    {
        static constexpr int padding = 64;

        /** Adds the summed output of slots [start, start + count) over n samples into output.
            lastInput is the input sample before input[0]; returns the value it has after the run: input[n - 1],
            or 0 when inputIsClear (the block is all zeros and only lastInput still excites the slots).
        */
        static float process (const ResonatorSlots& slots, int start, int count, const float* input, float* output, int n, bool inputIsClear, float lastInput) noexcept;

        /** Sum over slots [0, count) of weight · (y1² − a2 · y2² − a1 · y1 · y2). With weight 1 / sin²θ each term is
            the squared amplitude of the slot's free ringing, which never grows again once the input is silent. */
        static float ringingEnergy (const ResonatorSlots& slots, const float* weights, int count) noexcept;

        /** For slots [0, count): scale · sqrt (weight · (y1² − a2 · y2² − a1 · y1 · y2)), the amplitude of each slot's
            free ringing times scale. Writes exactly count floats. */
        static void ringingAmplitudes (const ResonatorSlots& slots, const float* weights, int count, float scale, float* amplitudes) noexcept;

        /** For k in [0, count): a[k] = sqrt ((a[k]² + b[k]²) / 2), the quadratic mean of two channels' amplitudes. */
        static void quadraticMean (float* a, const float* b, int count) noexcept;

        /** Radius and coefficients of slots [start, start + count); a sample rate of 0 makes every slot inert. */
        static void computeCoefficients (const ResonatorCoefficients& c, int start, int count, float sampleRate) noexcept;

        /** Name of the instruction set that process() currently dispatches to. */
        static const char* activeTargetName() noexcept;
    };
} // namespace nv::corvel
