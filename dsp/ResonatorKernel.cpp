/*
 * Vectorised resonator kernels, compiled once per instruction set by Highway's re-inclusion of
 * this file, with the HWY_ONCE part exporting each version and dispatching to the best one at run
 * time. processSlots drives runChunked, which cuts a block into 128-sample chunks and, for each
 * chunk, runs the slot range in groups of vectors kept in registers (runGroup, or runPartialGroup
 * for a short last group). The groups add per-lane sums into one aligned buffer, which is then
 * reduced into the output. The ringing functions evaluate each slot's quadratic energy form from
 * its two state samples, and coefficientSlots turns decay, angle, phase and gain into recursion
 * and input coefficients. Most loads read whole vectors, so callers must pad every array by
 * ResonatorKernel::padding floats.
 */
#include "dsp/ResonatorKernel.h"

#include <algorithm>
#include <cstddef>

// Compiled once per instruction set; the HWY_ONCE part below dispatches at run time.
#undef HWY_TARGET_INCLUDE
// foreach_target.h re-includes the file named here once per enabled target, so this must be
// defined before that include.
#define HWY_TARGET_INCLUDE "dsp/ResonatorKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

// After highway.h, which it builds on.
#include <hwy/contrib/math/math-inl.h>

// Pairs with HWY_AFTER_NAMESPACE below; the code between is compiled for the current HWY_TARGET.
HWY_BEFORE_NAMESPACE();
namespace nv::corvel::HWY_NAMESPACE
{
    namespace hn = hwy::HWY_NAMESPACE;
    using D = hn::ScalableTag<float>;
    using V = hn::Vec<D>;

    // Samples per chunk: the per-sample partial sums (one vector each) stay in L1.
    constexpr size_t chunkSamples = 128;

    // Vectors of slots kept in registers across a chunk: enough independent recursions to cover the latency of one
    // sample's dependent chain, few enough not to spill (16 vector registers below AVX-512, 32 with it). Measured.
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    constexpr size_t groupWithInput = 7, groupRinging = 5;
#elif HWY_TARGET == HWY_AVX2
    constexpr size_t groupWithInput = 6, groupRinging = 4;
#elif HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR
    constexpr size_t groupWithInput = 2, groupRinging = 2;
#else
    constexpr size_t groupWithInput = 4, groupRinging = 5;
#endif

    /* Runs up to G vectors of slots starting at 'first' (only 'valid' of them are real) over len samples, adding
       each sample's per-lane sums into acc. Lanes past 'valid' get zero coefficients and their state is written back
       unchanged, so slots outside the range are never touched. */
    template <size_t G, bool withInput>
    HWY_INLINE void runGroup (const ResonatorSlots& s, size_t first, size_t valid, const float* x, float previous, float* HWY_RESTRICT acc, size_t len)
    {
        const D d;
        const size_t N = hn::Lanes (d);

        V a1[G], a2[G], b0[G], b1[G], y1[G], y2[G];
        decltype (hn::FirstN (d, 0)) live[G];

        for (size_t j = 0; j < G; ++j)
        {
            // k is the first slot of vector j. Example with valid = 10 and N = 8: vector 0 has 8
            // live lanes, vector 1 has 2, and vector 2 has none.
            const size_t k = first + j * N;
            const size_t remaining = valid > j * N ? valid - j * N : 0;
            live[j] = hn::FirstN (d, std::min (remaining, N));
            // Dead lanes get zero coefficients and zero state, so their y stays 0 and adds nothing
            // to sum.
            a1[j] = hn::IfThenElseZero (live[j], hn::LoadU (d, s.a1 + k));
            a2[j] = hn::IfThenElseZero (live[j], hn::LoadU (d, s.a2 + k));
            b0[j] = hn::IfThenElseZero (live[j], hn::LoadU (d, s.b0 + k));
            b1[j] = hn::IfThenElseZero (live[j], hn::LoadU (d, s.b1 + k));
            y1[j] = hn::IfThenElseZero (live[j], hn::LoadU (d, s.y1 + k));
            y2[j] = hn::IfThenElseZero (live[j], hn::LoadU (d, s.y2 + k));
        }

        for (size_t i = 0; i < len; ++i)
        {
            // acc holds one vector per sample of the chunk; each group adds its lanes there, and
            // the lanes are summed only once, after every group has run.
            V sum = hn::Load (d, acc + i * N);

            if constexpr (withInput)
            {
                const V xv = hn::Set (d, x[i]);
                // previous is the input sample before x[i]. It is advanced after broadcasting, and
                // because it is a by-value copy, every group starts again from the chunk's
                // previous sample.
                const V pv = hn::Set (d, previous);
                previous = x[i];

                // ((a2·y2 + a1·y1) + b0·x) + b1·previous, contracted to multiply-adds.
#pragma GCC unroll 16
                for (size_t j = 0; j < G; ++j)
                {
                    // y[n] = a1·y[n−1] + a2·y[n−2] + b0·x[n] + b1·x[n−1]; a2 already holds −r², so
                    // no sign appears here.
                    const V y = hn::MulAdd (b1[j], pv, hn::MulAdd (b0[j], xv, hn::MulAdd (a1[j], y1[j], hn::Mul (a2[j], y2[j]))));
                    y2[j] = y1[j];
                    y1[j] = y;
                    sum = hn::Add (sum, y);
                }
            }
            else
            {
#pragma GCC unroll 16
                for (size_t j = 0; j < G; ++j)
                {
                    // Drops the input terms, which is exact only when both x and the previous
                    // sample are zero.
                    const V y = hn::MulAdd (a1[j], y1[j], hn::Mul (a2[j], y2[j]));
                    y2[j] = y1[j];
                    y1[j] = y;
                    sum = hn::Add (sum, y);
                }
            }

            hn::Store (sum, d, acc + i * N);
        }

        for (size_t j = 0; j < G; ++j)
        {
            const size_t k = first + j * N;
            // Dead lanes write back the value just loaded, so slots outside [first, first + valid)
            // and the padding keep their state. Live lanes keep their last two outputs for the
            // next chunk or block.
            hn::StoreU (hn::IfThenElse (live[j], y1[j], hn::LoadU (d, s.y1 + k)), d, s.y1 + k);
            hn::StoreU (hn::IfThenElse (live[j], y2[j], hn::LoadU (d, s.y2 + k)), d, s.y2 + k);
        }
    }

    template <size_t G, bool withInput>
    HWY_INLINE void runPartialGroup (const ResonatorSlots& s, size_t first, size_t valid, const float* x, float previous, float* HWY_RESTRICT acc, size_t len, size_t vectors)
    {
        // This selects at compile time the smallest group that still covers the live vectors.
        // Example: G = 6 with vectors = 2 recurses down to runGroup<2>, so no registers are spent
        // on empty vectors.
        if constexpr (G > 1)
            if (vectors < G)
                return runPartialGroup<G - 1, withInput> (s, first, valid, x, previous, acc, len, vectors);

        runGroup<G, withInput> (s, first, valid, x, previous, acc, len);
    }

    template <bool withInput>
    void runChunked (const ResonatorSlots& s, size_t start, size_t count, const float* x, float previous, float* HWY_RESTRICT out, size_t n)
    {
        constexpr size_t G = withInput ? groupWithInput : groupRinging;
        const D d;
        const size_t N = hn::Lanes (d);
        const size_t groupSlots = G * N;

        // Sized for the widest lane count, so it holds chunkSamples vectors whatever N the running
        // target has.
        HWY_ALIGN float acc[chunkSamples * HWY_LANES (float)];

        for (size_t c0 = 0; c0 < n; c0 += chunkSamples)
        {
            const size_t len = std::min (chunkSamples, n - c0);
            // After the first chunk, the sample before the chunk is x[c0 − 1]. Without input,
            // previous is unused.
            const float chunkPrevious = (withInput && c0 > 0) ? x[c0 - 1] : previous;

            for (size_t i = 0; i < len; ++i)
                hn::Store (hn::Zero (d), d, acc + i * N);

            // Every group runs over the whole chunk before the next chunk starts. Its state goes
            // back to the arrays, so the next chunk resumes it.
            for (size_t first = start; first < start + count; first += groupSlots)
            {
                const size_t valid = std::min (groupSlots, start + count - first);

                if (valid == groupSlots)
                    runGroup<G, withInput> (s, first, valid, withInput ? x + c0 : x, chunkPrevious, acc, len);
                else
                    runPartialGroup<G, withInput> (s, first, valid, withInput ? x + c0 : x, chunkPrevious, acc, len, (valid + N - 1) / N);
            }

            // Adds into out rather than storing, so the caller must clear or pre-fill the output.
            for (size_t i = 0; i < len; ++i)
                out[c0 + i] += hn::GetLane (hn::SumOfLanes (d, hn::Load (d, acc + i * N)));
        }
    }

    float processSlots (const ResonatorSlots& s, int start, int count, const float* input, float* output, int n, bool inputIsClear, float lastInput)
    {
        // An empty block leaves the previous input unchanged.
        if (n <= 0)
            return lastInput;

        // Negative start or count clamp to 0.
        const auto first = (size_t) std::max (start, 0);
        const auto slots = (size_t) std::max (count, 0);
        const auto samples = (size_t) n;

        if (! inputIsClear)
        {
            if (slots > 0)
                runChunked<true> (s, first, slots, input, lastInput, output, samples);

            // This is returned even with no slots, so the next block still sees the correct
            // previous input.
            return input[n - 1];
        }

        if (slots > 0)
        {
            size_t done = 0;

            // With a silent block, only the first sample still carries an input term,
            // b1·lastInput. That sample runs through the input path. Example: with lastInput =
            // 0.5, sample 0 gets b1·0.5, and from sample 1 on both x and previous are zero, so the
            // cheaper ringing-only path is exact.
            if (lastInput != 0.0f)
            {
                const float silence = 0.0f;
                runChunked<true> (s, first, slots, &silence, lastInput, output, 1);
                done = 1;
            }

            runChunked<false> (s, first, slots, nullptr, 0.0f, output + done, samples - done);
        }

        // The block's last input sample was zero.
        return 0.0f;
    }

    float ringingEnergySlots (const ResonatorSlots& s, const float* HWY_RESTRICT weights, int count)
    {
        const D d;
        const size_t N = hn::Lanes (d);
        const auto slots = (size_t) std::max (count, 0);
        V sum = hn::Zero (d);

        // Lanes past the last slot read the arrays' padding and are masked out.
        for (size_t k = 0; k < slots; k += N)
        {
            const auto live = hn::FirstN (d, slots - k);
            const V y1 = hn::LoadU (d, s.y1 + k), y2 = hn::LoadU (d, s.y2 + k);
            // NegMulAdd (a, b, c) is c − a·b. The inner call gives y1² − a2·y2², and the outer
            // call subtracts a1·y1·y2.
            const V quadratic = hn::NegMulAdd (hn::Mul (hn::LoadU (d, s.a1 + k), y1), y2,
                                               hn::NegMulAdd (hn::Mul (hn::LoadU (d, s.a2 + k), y2), y2, hn::Mul (y1, y1)));
            sum = hn::Add (sum, hn::IfThenElseZero (live, hn::Mul (hn::LoadU (d, weights + k), quadratic)));
        }

        return hn::GetLane (hn::SumOfLanes (d, sum));
    }

    // Stores v into p[0, live): whole vectors directly, the last part through a scratch vector, so that nothing past
    // the caller's array is read or written on any instruction set.
    HWY_INLINE void storeFirst (V v, float* HWY_RESTRICT p, size_t live)
    {
        const D d;

        if (live >= hn::Lanes (d))
            return hn::StoreU (v, d, p);

        // A short tail goes through aligned scratch, so no lane past p[live) is stored.
        HWY_ALIGN float part[HWY_LANES (float)];
        hn::Store (v, d, part);
        std::copy_n (part, live, p);
    }

    void ringingAmplitudeSlots (const ResonatorSlots& s, const float* HWY_RESTRICT weights, int count, float scale, float* HWY_RESTRICT amplitudes)
    {
        const D d;
        const size_t N = hn::Lanes (d);
        const auto slots = (size_t) std::max (count, 0);
        const V zero = hn::Zero (d), squaredScale = hn::Set (d, scale * scale);

        // The quadratic form of ringingEnergySlots; rounding can take it just below 0 for a slot at rest.
        for (size_t k = 0; k < slots; k += N)
        {
            const V y1 = hn::LoadU (d, s.y1 + k), y2 = hn::LoadU (d, s.y2 + k);
            const V quadratic = hn::NegMulAdd (hn::Mul (hn::LoadU (d, s.a1 + k), y1), y2,
                                               hn::NegMulAdd (hn::Mul (hn::LoadU (d, s.a2 + k), y2), y2, hn::Mul (y1, y1)));
            // Max with zero keeps Sqrt away from NaN on a tiny negative form. The scale enters
            // squared, so the result is |scale| times the amplitude.
            const V energy = hn::Max (hn::Mul (hn::Mul (hn::LoadU (d, weights + k), quadratic), squaredScale), zero);
            storeFirst (hn::Sqrt (energy), amplitudes + k, slots - k);
        }
    }

    void quadraticMeanSlots (float* HWY_RESTRICT a, const float* HWY_RESTRICT b, int count)
    {
        const D d;
        const size_t N = hn::Lanes (d);
        const auto slots = (size_t) std::max (count, 0);
        const V half = hn::Set (d, 0.5f);

        for (size_t k = 0; k < slots; k += N)
        {
            const auto live = std::min (N, slots - k);
            // The zeroed scratch means a short tail reads nothing past a or b, so unlike the other
            // loops this one needs no padding.
            HWY_ALIGN float left[HWY_LANES (float)] = {}, right[HWY_LANES (float)] = {};
            V x, y;

            if (live == N)
            {
                x = hn::LoadU (d, a + k);
                y = hn::LoadU (d, b + k);
            }
            else
            {
                std::copy_n (a + k, live, left);
                std::copy_n (b + k, live, right);
                x = hn::Load (d, left);
                y = hn::Load (d, right);
            }

            // sqrt ((x² + y²)·0.5). Example: a = 1 and b = 0 give about 0.707.
            storeFirst (hn::Sqrt (hn::Mul (hn::MulAdd (x, x, hn::Mul (y, y)), half)), a + k, live);
        }
    }

    void coefficientSlots (const ResonatorCoefficients& c, int start, int count, float sampleRate)
    {
        const D d;
        const auto N = (int) hn::Lanes (d);
        const V one = hn::Set (d, 1.0f), half = hn::Set (d, 0.5f), two = hn::Set (d, 2.0f), fs = hn::Set (d, sampleRate);

        // The last vector may reach into the padding; only its live lanes are stored.
        for (int k = start; k < start + count; k += N)
        {
            const auto live = hn::FirstN (d, (size_t) (start + count - k));
            const auto store = [&] (V v, float* p) { hn::BlendedStore (v, live, d, p + k); };

            // e is the per-sample radius exp (−rate / fs). Example: a 1 s decay to −60 dB gives
            // rate ln 1000 ≈ 6.908, and at 48000 Hz e ≈ 0.999856.
            const V e = hn::Exp (d, hn::Div (hn::Neg (hn::LoadU (d, c.decayRate + k)), fs));
            // A negative rate would give e > 1, which is clamped to 1, so no slot grows.
            const V r = sampleRate > 0.0f ? hn::IfThenElse (hn::Le (e, one), e, one) : hn::Zero (d); // NaN gives 1
            const V cosTheta = hn::LoadU (d, c.cosTheta + k), sinTheta = hn::LoadU (d, c.sinTheta + k);

            if (c.y2 != nullptr)
            {
                const V zero = hn::Zero (d);
                // 1/r, or zero where r is zero, so a zero radius never divides.
                const V inverse = hn::IfThenElseZero (hn::Gt (r, zero), hn::Div (one, r));
                // c.radius still holds the previous radius here, because it is overwritten only
                // further down; this scales y2 by old over new radius. Storing the radius first
                // would turn this into a ratio of 1.
                const V rescaled = hn::Mul (hn::Mul (hn::LoadU (d, c.y2 + k), hn::LoadU (d, c.radius + k)), inverse);
                // A retuned slot rebuilds y2 from y1 and its saved quadrature part with the new
                // angle, divided by the new radius.
                const V retunedState = hn::Mul (hn::MulAdd (hn::LoadU (d, c.y1 + k), cosTheta, hn::Mul (hn::LoadU (d, c.quadrature + k), sinTheta)), inverse);
                store (hn::IfThenElse (hn::Ne (hn::LoadU (d, c.retuned + k), zero), retunedState, rescaled), c.y2);
                // Clears the marks, so a later call without retuning uses the radius ratio.
                store (zero, c.retuned);
            }

            const V cosPhase = hn::LoadU (d, c.cosPhase + k), sinPhase = hn::LoadU (d, c.sinPhase + k);
            // The poles are r·e^{±iθ}: a2 = −r², and a1 = 2r·cosθ is stored below.
            const V a2 = hn::Neg (hn::Mul (r, r));
            // This is r·sin (θ − φ). With b0 = A·sinφ and b1 = A·r·sin (θ − φ), the impulse
            // response is A·rⁿ·sin (nθ + φ): a decaying sine starting at phase φ.
            const V delayed = hn::Mul (r, hn::Sub (hn::Mul (cosPhase, sinTheta), hn::Mul (sinPhase, cosTheta)));
            // sqrt ((1 − r²) / 2) offsets that response's energy of about 1 / (2(1 − r²)), so the
            // ringing energy comes out near gain², with sign setting polarity.
            const V amplitude = hn::Mul (hn::Mul (hn::Sqrt (hn::Mul (hn::Add (a2, one), half)), hn::LoadU (d, c.gain + k)), hn::LoadU (d, c.sign + k));

            store (r, c.radius);
            store (hn::Mul (hn::Mul (two, r), cosTheta), c.a1);
            store (a2, c.a2);
            // These are b0 and b1 before the amplitude factor, kept per slot.
            store (sinPhase, c.inputPhase);
            store (delayed, c.delayedInputPhase);
            store (hn::Mul (sinPhase, amplitude), c.b0);
            store (hn::Mul (amplitude, delayed), c.b1);
        }
    }

    const char* targetName() { return hwy::TargetName (HWY_TARGET); }
} // namespace nv::corvel::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace nv::corvel
{
    // HWY_EXPORT builds a table of each target's version of the function, which
    // HWY_DYNAMIC_DISPATCH indexes.
    HWY_EXPORT (processSlots);
    HWY_EXPORT (ringingEnergySlots);
    HWY_EXPORT (ringingAmplitudeSlots);
    HWY_EXPORT (quadraticMeanSlots);
    HWY_EXPORT (coefficientSlots);
    HWY_EXPORT (targetName);

    float ResonatorKernel::process (const ResonatorSlots& slots, int start, int count, const float* input, float* output, int n, bool inputIsClear, float lastInput) noexcept
    {
        // Dispatch goes to the best target that the running CPU supports.
        return HWY_DYNAMIC_DISPATCH (processSlots) (slots, start, count, input, output, n, inputIsClear, lastInput);
    }

    float ResonatorKernel::ringingEnergy (const ResonatorSlots& slots, const float* weights, int count) noexcept
    {
        return HWY_DYNAMIC_DISPATCH (ringingEnergySlots) (slots, weights, count);
    }

    void ResonatorKernel::ringingAmplitudes (const ResonatorSlots& slots, const float* weights, int count, float scale, float* amplitudes) noexcept
    {
        HWY_DYNAMIC_DISPATCH (ringingAmplitudeSlots) (slots, weights, count, scale, amplitudes);
    }

    void ResonatorKernel::quadraticMean (float* a, const float* b, int count) noexcept
    {
        HWY_DYNAMIC_DISPATCH (quadraticMeanSlots) (a, b, count);
    }

    void ResonatorKernel::computeCoefficients (const ResonatorCoefficients& c, int start, int count, float sampleRate) noexcept
    {
        HWY_DYNAMIC_DISPATCH (coefficientSlots) (c, start, count, sampleRate);
    }

    const char* ResonatorKernel::activeTargetName() noexcept
    {
        return HWY_DYNAMIC_DISPATCH (targetName)();
    }
} // namespace nv::corvel
#endif
