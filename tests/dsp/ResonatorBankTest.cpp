/*
 * Checks ResonatorBank, a bank of two-pole resonator slots whose coefficients a1, a2, b0, b1 and
 * states y1, y2 live in ResonatorSlots arrays. Setters derive each slot's pole and numerator from
 * frequency, decay rate, gain and a polarity rule, and `process` adds every active slot's output,
 * scaled by 1/√(2·count). Count changes take effect at the next block, with the gain ramped and
 * joining or leaving slots faded as the count test shows. The tests cover the impulse response,
 * coefficient limits, clear blocks, block-size independence, Highway kernel targets matched
 * against the scalar kernel, allocation-free processing, and amplitude kept through retuning.
 */
#include "dsp/ResonatorBank.h"
#include "dsp/ResonatorKernelScalar.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using nv::corvel::ResonatorBank;
using nv::corvel::ResonatorKernel;
using nv::corvel::ResonatorKernelScalar;
using nv::corvel::ResonatorSlots;

namespace
{
    constexpr float fs = 48000.0f;

    // Like the other noise helper, but with its amplitude set by `level`.
    std::vector<float> noise (int n, unsigned seed, float level = 1.0f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    std::vector<float> run (ResonatorBank& bank, const std::vector<float>& input, bool clear = false)
    {
        std::vector<float> out (input.size());
        bank.process (input.data(), out.data(), (int) input.size(), clear);
        return out;
    }

    float peak (const std::vector<float>& v)
    {
        float p = 0.0f;
        for (auto x : v)
            p = std::max (p, std::abs (x));
        return p;
    }

    // A bank at 48 kHz whose first block has already made the construction-time count change.
    ResonatorBank settledBank (int maximum, int activeCount)
    {
        // The first block applies the count. Counts above capacity are clamped, as
        // CountZeroIsSilent checks, so `activeCount` can be given as 1024 for a bank of 1000.
        ResonatorBank bank (maximum);
        bank.setSampleRate (fs);
        bank.setCount (activeCount);
        run (bank, std::vector<float> (32, 0.0f));
        return bank;
    }

    // The amplitude A of a slot as the polarity rule defines it.
    double expectedAmplitude (const ResonatorBank::SlotView& s, int k, float selector)
    {
        // |A| = √((1 − r²) / 2) · gain; for example, r = 0.999 gives about 0.0316 · gain.
        const double magnitude = std::sqrt ((1.0 - (double) s.radius * s.radius) / 2.0) * s.gain;
        // Slots with k mod 4 equal to 2 or 3 are always negative. For slots 0 and 1 mod 4, a
        // positive selector follows randomA, zero follows randomB, and a negative selector keeps
        // them positive.
        bool negate = (k % 4) >= 2;
        if (k % 4 < 2)
            negate = selector > 0 ? s.randomA > 0.5f : (selector == 0 ? s.randomB > 0.5f : false);
        return negate ? -magnitude : magnitude;
    }
} // namespace

// A single slot answers an impulse with A·r^t·sin(θt + φ) (times the bank's 1/√2 for one slot) and is 60 dB down after T.
TEST (ResonatorBank, ImpulseResponseIsADecayingSineThatFalls60dBInTheDecayTime)
{
    struct Case
    {
        float hz, seconds, rate;
    };
    for (auto c : { Case { 440.0f, 0.5f, 48000.0f }, Case { 1000.0f, 0.1f, 44100.0f }, Case { 55.0f, 2.0f, 48000.0f }, Case { 15000.0f, 0.05f, 96000.0f } })
    {
        SCOPED_TRACE (c.hz);
        ResonatorBank bank (1);
        bank.setSampleRate (c.rate);
        bank.setCount (1);
        bank.setFrequency (0, c.hz);
        bank.setDecayRate (0, ResonatorBank::ln1000 / c.seconds);
        bank.setGain (0, 1.0f);

        // The decay time plus two periods plus one sample. For 440 Hz, 0.5 s and 48 kHz that is
        // 24000 + 218 + 1 = 24219, enough for the one-period tail checked after T.
        const auto length = (int) (c.seconds * c.rate) + (int) (2.0f * c.rate / c.hz) + 1;
        std::vector<float> impulse ((size_t) length, 0.0f);
        impulse[0] = 1.0f;
        const auto out = run (bank, impulse);

        const auto slot = bank.getSlot (0);
        // r = exp(−ln1000 / (T·rate)), so r raised to T·rate samples is 1/1000.
        const double r = std::exp (-(double) ResonatorBank::ln1000 / c.seconds / c.rate);
        const double theta = 2.0 * std::numbers::pi * c.hz / c.rate;
        const double phi = std::atan2 ((double) slot.sinPhase, (double) slot.cosPhase);
        // With one slot the bank's scale 1/√(2·count) is 1/√2.
        const double a = expectedAmplitude (slot, 0, 0.0f) / std::sqrt (2.0);

        // Float coefficients realise a slightly different pole (cos θ near 1 is coarse at low frequencies); the
        // response must follow the pole they realise, which must be close to the designed one.
        const double re = std::sqrt (-(double) slot.a2), thetae = std::acos ((double) slot.a1 / (2.0 * re));
        EXPECT_NEAR (re, r, 1e-7);
        EXPECT_NEAR (thetae, theta, 2e-6);

        for (int t = 0; t < length; ++t)
            ASSERT_NEAR (out[(size_t) t], a * std::pow (re, t) * std::sin (thetae * t + phi), 5e-4 * std::abs (a)) << "t=" << t;

        // Over one period from T on, the envelope peak is 1/1000 of A (within 2 % at the period's start).
        const auto start = (size_t) (c.seconds * c.rate);
        const std::vector<float> tail (out.begin() + (long) start, out.begin() + (long) start + (long) (c.rate / c.hz) + 1);
        EXPECT_LE (peak (tail), std::abs (a) / 1000.0 * 1.02);
        EXPECT_GE (peak (tail), std::abs (a) / 1000.0 * 0.9);
    }
}

TEST (ResonatorBank, RadiusIsExpOfMinusRatePerSampleAndNeverAboveOne)
{
    struct Case
    {
        float rate, radius;
    };
    // Zero and negative rates clamp the radius to 1, so a slot never grows; a huge rate gives 0. A
    // rate of 48000 per second at 48 kHz gives e^-1.
    for (auto c : { Case { 0.0f, 1.0f }, Case { -5.0f, 1.0f }, Case { -1e30f, 1.0f }, Case { 1e30f, 0.0f }, Case { 2.0f, (float) std::exp (-2.0 / 48000.0) }, Case { 48000.0f, (float) std::exp (-1.0) } })
    {
        SCOPED_TRACE (c.rate);
        ResonatorBank bank (4);
        bank.setSampleRate (fs);
        bank.setDecayRate (1, c.rate);
        const auto s = bank.getSlot (1);
        EXPECT_NEAR (s.radius, c.radius, 1e-6f);
        EXPECT_LE (s.radius, 1.0f);
        EXPECT_FLOAT_EQ (s.a2, -c.radius * c.radius);
        EXPECT_TRUE (std::isfinite (s.b0) && std::isfinite (s.b1));
    }
}

TEST (ResonatorBank, ProcessingBeforeASampleRateStaysFinite)
{
    // No sample rate has been set before processing, yet the output must stay finite.
    ResonatorBank bank (8);
    bank.setFrequency (3, 1000.0f);
    bank.setDecayRate (3, 0.0f);
    for (auto x : run (bank, noise (64, 1)))
        ASSERT_TRUE (std::isfinite (x));
}

TEST (ResonatorBank, PolarityFollowsSlotIndexAndSelector)
{
    for (float selector : { 0.0f, 0.5f, 1.0f, -1.0f })
    {
        SCOPED_TRACE (selector);
        ResonatorBank bank (64);
        bank.setSampleRate (fs);
        bank.setPolaritySelector (selector);
        EXPECT_EQ (bank.getPolaritySelector(), selector);

        for (int k = 0; k < 64; ++k)
        {
            const auto s = bank.getSlot (k);
            // b0 = A · sin φ and b1 = A · r · sin(θ − φ), with A signed by the polarity rule.
            EXPECT_NEAR (s.b0, s.sinPhase * expectedAmplitude (s, k, selector), 1e-6) << "slot " << k;
            EXPECT_NEAR (s.b1, expectedAmplitude (s, k, selector) * s.radius * std::sin (2.0 * std::numbers::pi * s.frequency / fs - std::atan2 (s.sinPhase, s.cosPhase)), 1e-5) << "slot " << k;
        }
    }
}

// A second bank whose selector is 0 must match a default bank sample for sample. With 0.7 its
// randomised polarities must move the output by more than 10 % of the peak.
TEST (ResonatorBank, BanksDifferOnlyWhenTheRightSelectorIsPositive)
{
    const auto input = noise (256, 2);
    for (float rightSelector : { 0.0f, 0.7f })
    {
        auto left = settledBank (1000, 1024), right = settledBank (1000, 1024);
        right.setPolaritySelector (rightSelector);
        const auto l = run (left, input), r = run (right, input);

        float difference = 0.0f;
        for (size_t i = 0; i < l.size(); ++i)
            difference = std::max (difference, std::abs (l[i] - r[i]));

        if (rightSelector == 0.0f)
            EXPECT_EQ (difference, 0.0f);
        else
            EXPECT_GT (difference, 0.1f * peak (l));
    }
}

// Two identical banks see the same input; 'changed' alters its count before the last block, 'reference' keeps 200.
TEST (ResonatorBank, CountChangesJoinLateFadeInOrFadeOut)
{
    constexpr int n = 256;
    const auto warmUp = noise (n, 3), input = noise (n, 4);
    // 1/√(2·200): the scale of the 200-slot output before the change.
    const auto gOld = 1.0 / std::sqrt (400.0);

    // Three cases. 203 adds three slots that sound only from the next block, with the new scale
    // applied at once. 204 ramps the scale linearly across the block and fades the four new slots
    // in by i/n. 199 ramps the scale and fades slot 199 out by 1 − i/n.
    for (int newCount : { 203, 204, 199 })
    {
        SCOPED_TRACE (newCount);
        auto changed = settledBank (256, 200), reference = settledBank (256, 200);
        run (changed, warmUp);
        run (reference, warmUp);

        // Separate responses of the joining slots (from rest, no previous input) or of the leaving slot (its state now).
        std::vector<float> part (n, 0.0f);
        if (newCount == 204)
        {
            auto fresh = settledBank (256, 200);
            fresh.clearState();
            // Slots 200 to 203 run from zero state with no previous input, which is how joining
            // slots start.
            ResonatorKernelScalar::process (fresh.getSlots(), 200, 4, input.data(), part.data(), n, false, 0.0f);
        }
        if (newCount == 199)
        {
            const auto s = changed.getSlots();
            float a1 = s.a1[199], a2 = s.a2[199], b0 = s.b0[199], b1 = s.b1[199], y1 = s.y1[199], y2 = s.y2[199];
            // The kernel works on copies of slot 199's coefficients and state, so the bank itself
            // is untouched. The previous input is passed because the b1 term uses the last sample
            // of the warm-up.
            ResonatorKernelScalar::process ({ &a1, &a2, &b0, &b1, &y1, &y2 }, 0, 1, input.data(), part.data(), n, false, warmUp.back());
        }

        changed.setCount (newCount);
        const auto out = run (changed, input), old = run (reference, input);
        const auto gNew = 1.0 / std::sqrt (2.0 * newCount);

        for (int i = 0; i < n; ++i)
        {
            // Dividing by the old scale gives the plain sum of slots 0 to 199.
            const double oldSum = old[(size_t) i] / gOld; // slots 0..199
            double expected = 0.0;
            if (newCount == 203)
                expected = gNew * oldSum;
            else if (newCount == 204)
                expected = (gOld + i * (gNew - gOld) / n) * (oldSum + (double) i / n * part[(size_t) i]);
            else
                expected = (gOld + i * (gNew - gOld) / n) * (oldSum - part[(size_t) i] + (1.0 - (double) i / n) * part[(size_t) i]);

            ASSERT_NEAR (out[(size_t) i], expected, 2e-5 + 1e-4 * std::abs (expected)) << "sample " << i;
        }

        if (newCount == 203)
        {
            // The three new slots take part from the next block on.
            const auto next = noise (n, 5);
            const auto a = run (changed, next), b = run (reference, next);
            // Scaling the reference by √(400/406) gives what it would be without the three new
            // slots, so any difference shows they now contribute.
            EXPECT_GT (std::abs (a[(size_t) n - 1] - b[(size_t) n - 1] * std::sqrt (400.0 / 406.0)), 0.0);
        }
    }
}

TEST (ResonatorBank, ClearBlockAfterALoudOneRingsOnAndStartsWithThePreviousInputTerm)
{
    auto ringing = settledBank (64, 64), explicitZeros = settledBank (64, 64);
    const auto loud = noise (128, 6, 10.0f);
    run (ringing, loud);
    run (explicitZeros, loud);

    const auto s = ringing.getSlots();
    double first = 0.0;
    for (int k = 0; k < 64; ++k)
        first += ((double) s.a2[k] * s.y2[k] + (double) s.a1[k] * s.y1[k]) + (double) s.b1[k] * loud.back();
    first /= std::sqrt (128.0);

    const std::vector<float> silence (128, 0.0f);
    const auto rung = run (ringing, silence, true), reference = run (explicitZeros, silence, false);

    EXPECT_NEAR (rung[0], first, 1e-5 * std::abs (first) + 1e-6);
    // The tail is still ringing after 112 samples, and the whole clear block must match a bank fed
    // explicit zeros.
    EXPECT_GT (peak (std::vector<float> (rung.end() - 16, rung.end())), 1e-3f);
    for (size_t i = 0; i < rung.size(); ++i)
        ASSERT_NEAR (rung[i], reference[i], 1e-6f + 1e-5f * std::abs (reference[i])) << "sample " << i;
}

TEST (ResonatorBank, BlockSplitsDoNotChangeTheOutput)
{
    const auto input = noise (1031, 7);
    auto whole = settledBank (1000, 1024);
    const auto expected = run (whole, input);

    // The patterns repeat until all 1031 samples are done, so blocks of 1, odd sizes and a single
    // final sample are all covered.
    const std::vector<std::vector<int>> splits { { 1 }, { 7, 13, 128, 1 }, { 512, 511 }, { 3 }, { 1030, 1 } };
    for (const auto& pattern : splits)
    {
        auto split = settledBank (1000, 1024);
        std::vector<float> out (input.size());
        for (size_t pos = 0, p = 0; pos < input.size(); ++p)
        {
            const auto len = std::min ((size_t) pattern[p % pattern.size()], input.size() - pos);
            split.process (input.data() + pos, out.data() + pos, (int) len, false);
            pos += len;
        }

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1e-5f + 1e-4f * std::abs (expected[i])) << "sample " << i << " with pattern starting " << pattern[0];
    }
}

TEST (ResonatorBank, CountZeroIsSilent)
{
    auto bank = settledBank (256, 200);
    run (bank, noise (64, 8));
    bank.setCount (0);
    EXPECT_EQ (bank.getCount(), 0);

    // The block after a count of 0 fades out and need only be finite; from the next block on,
    // output is exactly zero.
    for (auto x : run (bank, noise (64, 9))) // fades out
        ASSERT_TRUE (std::isfinite (x));
    for (auto x : run (bank, noise (64, 10)))
        ASSERT_EQ (x, 0.0f);

    // Negative counts clamp to 0, and counts above capacity to the capacity.
    bank.setCount (-3);
    EXPECT_EQ (bank.getCount(), 0);
    bank.setCount (5000);
    EXPECT_EQ (bank.getCount(), bank.getCapacity());
}

// Each instruction set against the scalar reference: outputs, final state, returned last input, untouched neighbours.
TEST (ResonatorKernel, EveryInstructionSetMatchesTheScalarReference)
{
    ResonatorBank source (1000);
    source.setSampleRate (fs);
    const auto src = source.getSlots();
    // The state arrays hold y1 for all slots followed by y2, each capacity plus the kernel's
    // padding long.
    const int slots = source.getCapacity() + ResonatorKernel::padding;

    struct Case
    {
        int start, count, n;
        bool clear;
        float lastInput;
    };
    const Case cases[] { { 0, 1024, 512, false, 0.3f }, { 0, 1000, 300, false, 0.0f }, { 3, 10, 7, false, -0.5f }, { 200, 4, 128, false, 0.0f }, { 17, 333, 129, true, 0.8f }, { 5, 1, 1, false, 0.2f }, { 512, 77, 1000, true, 0.0f }, { 1000, 24, 64, false, 1.0f }, { 40, 0, 64, false, 0.5f }, { 0, 1024, 0, false, 0.25f } };

    for (auto target : hwy::SupportedAndGeneratedTargets())
    {
        // Each Highway target in turn is forced, and the dispatcher must report it as the active
        // one.
        hwy::SetSupportedTargetsForTest (target);
        ASSERT_STREQ (ResonatorKernel::activeTargetName(), hwy::TargetName (target));

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << hwy::TargetName (target) << " start " << c.start << " count " << c.count << " n " << c.n);

            // Start from the state a stretch of noise leaves in every slot.
            std::vector<float> stateA ((size_t) (2 * slots), 0.0f), scratch (300);
            const ResonatorSlots vec { src.a1, src.a2, src.b0, src.b1, stateA.data(), stateA.data() + slots };
            // Both kernels start from the same non-zero state, made by running 300 noise samples
            // through every slot.
            ResonatorKernelScalar::process (vec, 0, source.getCapacity(), noise (300, 11).data(), scratch.data(), 300, false, 0.0f);
            auto stateB = stateA;
            const ResonatorSlots ref { src.a1, src.a2, src.b0, src.b1, stateB.data(), stateB.data() + slots };
            const auto stateLevel = peak (stateB);

            // At least one sample, so `data()` points at a real buffer even in the n = 0 case.
            auto input = noise (std::max (c.n, 1), 12);
            if (c.clear)
                std::fill (input.begin(), input.end(), 0.0f);
            std::vector<float> outA = noise (std::max (c.n, 1), 13), outB = outA; // kernels add to what is there

            const auto lastA = ResonatorKernel::process (vec, c.start, c.count, input.data(), outA.data(), c.n, c.clear, c.lastInput);
            const auto lastB = ResonatorKernelScalar::process (ref, c.start, c.count, input.data(), outB.data(), c.n, c.clear, c.lastInput);
            // The returned last input is compared exactly, since it feeds the next block's b1
            // term.
            EXPECT_EQ (lastA, lastB);

            // Multiply-adds and another summation order; slots near 20 Hz amplify rounding differences, hence 1e-3 of the level.
            const auto level = peak (outB);
            for (size_t i = 0; i < outA.size(); ++i)
                ASSERT_NEAR (outA[i], outB[i], 1e-3f * (1.0f + level)) << "sample " << i;

            for (int k = 0; k < 2 * slots; ++k)
            {
                const auto slot = k % slots;
                // Slots outside the range, and every slot when n is 0, must be bit-identical:
                // kernels write only inside their range.
                if (slot < c.start || slot >= c.start + c.count || c.n == 0)
                    ASSERT_EQ (stateA[(size_t) k], stateB[(size_t) k]) << "slot " << slot << " outside the range changed";
                else
                    ASSERT_NEAR (stateA[(size_t) k], stateB[(size_t) k], 1e-3f * (1.0f + stateLevel)) << "state of slot " << slot;
            }
        }
    }

    // Target 0 puts Highway back on its normal dispatch for the tests that follow.
    hwy::SetSupportedTargetsForTest (0);
}

TEST (ResonatorBank, ProcessDoesNotAllocate)
{
    auto bank = settledBank (1000, 1024);
    const auto input = noise (512, 14);
    std::vector<float> out (512);

    testing_support::ScopedAllocationCounter counter;
    // Count changes, fades, zero counts, clear blocks and coefficient setters all run inside the
    // counter.
    for (int count : { 1024, 500, 503, 800, 0, 1000 })
    {
        bank.setCount (count);
        bank.process (input.data(), out.data(), 512, false);
        bank.process (input.data(), out.data(), 37, true);
    }
    bank.setFrequency (10, 1234.0f);
    bank.setDecayRate (10, 3.0f);
    bank.setGain (10, 0.5f);
    bank.setPolaritySelector (0.4f);
    bank.process (input.data(), out.data(), 512, false);
    EXPECT_EQ (counter.count(), 0u);
}

// Moving a ringing resonator's frequency or decay keeps its amplitude: a host automating the spectrum every
// block must not pump the state up (read through new coefficients, the old state scales by up to sin θ / sin θ').
TEST (ResonatorBankRetuning, ARingingSlotKeepsItsAmplitudeAcrossFrequencyAndDecayChanges)
{
    auto bank = settledBank (4, 4);
    for (int k = 1; k < 4; ++k)
        bank.setGain (k, 0.0f);
    bank.setFrequency (0, 5000.0f);
    bank.setDecayRate (0, 0.2f);
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    const auto amplitude = peak (run (bank, impulse));
    ASSERT_GT (amplitude, 0.0f);

    const float frequencies[] = { 20.0f, 5000.0f, 80.0f, 19000.0f, 440.0f, 31.0f };
    constexpr int blockLength = 2400; // a whole period of the lowest slot, so each block's peak is its amplitude
    // The 64-sample impulse block has already used up exp(−0.2 · 64 / fs) of the envelope. Rates
    // are per second, with r = exp(−rate / fs).
    double envelope = std::exp (-0.2 * 64 / fs);
    float worst = 1.0f;

    for (int change = 0; change < 300; ++change)
    {
        const auto rate = change % 2 == 0 ? 0.2f : 0.3f;
        bank.setFrequency (0, frequencies[change % 6]);
        bank.setDecayRate (0, rate);
        // Each 2400-sample block's peak, divided by the impulse amplitude times the envelope so
        // far, must stay within 2 % of 1.
        const auto ratio = peak (run (bank, std::vector<float> (blockLength, 0.0f), true)) / (amplitude * envelope);
        // Keeps the ratio farthest from 1 over all 300 changes.
        worst = std::abs (ratio - 1.0) > std::abs (worst - 1.0f) ? static_cast<float> (ratio) : worst;
        // The envelope moves on by the decay rate that was active during the block just run.
        envelope *= std::exp (-static_cast<double> (rate) * blockLength / fs);
    }

    EXPECT_NEAR (worst, 1.0f, 0.02f) << "peak over expected envelope, worst block";
}
