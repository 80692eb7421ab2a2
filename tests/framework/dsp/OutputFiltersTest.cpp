/*
 * Checks the 12 dB high- and low-pass filters: each is modelled as two identical first-order
 * bilinear sections with pre-warped coefficients, optionally closed by feedback k around both and
 * scaled by an input gain. The response at a single frequency is measured as a DFT of a
 * 2^17-sample impulse response. It is compared with a closed form built from the filter's own G
 * and A. Further tests check that cut-offs above half the sample rate are clamped, that the
 * filters stay bounded from 0 Hz upward, that block and per-sample paths agree with each other and
 * with the two filters run in series, and that prepare clears state but keeps the cut-off.
 */
#include "framework/dsp/NvDelayHPLPFiltersSerie12dB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
    using HighPass = skelda::NvDelayHiPassFilter12dB;
    using LowPass = skelda::NvDelayLowPassFilter12dB;
    using Complex = std::complex<double>;

    constexpr double pi = 3.14159265358979323846;

    std::vector<float> noise (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = d (rng);
        return v;
    }

    template <typename Filter>
    Filter makeFilter (float fs, float fc, float k = 0.0f, float gain = 1.0f)
    {
        Filter f;
        f.prepare (512, fs);
        f.setCutoff (fc);
        f.setFeedback (k);
        f.setInputGain (gain);
        return f;
    }

    /** Frequency response measured from the filter's impulse response. */
    template <typename Filter>
    Complex measuredResponse (Filter f, double hz, double fs)
    {
        f.reset();
        Complex sum;
        const auto w = 2.0 * pi * hz / fs;
        for (int n = 0; n < (1 << 17); ++n)
            sum += (double) f.processSample (n == 0 ? 1.0f : 0.0f) * std::polar (1.0, -w * n);
        return sum;
    }

    /** Two identical first-order bilinear sections in series, closed by the feedback k around both. */
    template <typename Filter>
    Complex analyticResponse (const Filter& f, bool lowPass, double hz, double fs, double k, double gain)
    {
        const auto zInv = std::polar (1.0, -2.0 * pi * hz / fs);
        const double G = f.getG(), A = f.getA();
        // At DC (z^-1 = 1) the low-pass section gives 2G/(1 + A), which is 1 for the pre-warped G
        // and A. At Nyquist (z^-1 = -1) its numerator vanishes, and the high-pass does the
        // reverse.
        const auto section = lowPass ? G * (1.0 + zInv) / (1.0 + A * zInv)
                                     : (1.0 - G) * (1.0 - zInv) / (1.0 + A * zInv);
        const auto open = section * section;
        // The feedback wraps both sections together: H = gain · open / (1 + k · open).
        return gain * open / (1.0 + k * open);
    }

    double dB (Complex h) { return 20.0 * std::log10 (std::abs (h)); }

    struct MagnitudeCase
    {
        float fs, fc, k, gain;
    };

    const MagnitudeCase magnitudeCases[] = {
        { 8000.0f, 3000.0f, 0.0f, 1.0f },
        { 44100.0f, 1000.0f, 0.0f, 1.0f },
        { 48000.0f, 20.0f, 0.0f, 1.0f },
        { 48000.0f, 20000.0f, 0.0f, 1.0f },
        { 96000.0f, 5000.0f, 0.0f, 1.0f },
        { 192000.0f, 50.0f, 0.0f, 1.0f },
        { 48000.0f, 2000.0f, 0.5f, 2.0f },
        { 48000.0f, 300.0f, 1.5f, 0.5f },
    };

    template <typename Filter>
    void checkMagnitudes (bool lowPass)
    {
        for (const auto& c : magnitudeCases)
        {
            SCOPED_TRACE (testing::Message() << "fs " << c.fs << " fc " << c.fc << " k " << c.k << " gain " << c.gain);
            const auto f = makeFilter<Filter> (c.fs, c.fc, c.k, c.gain);

            // Coefficients follow the pre-warped bilinear design.
            const auto K = 2.0 * std::tan (pi * c.fc / c.fs);
            // For example, fc = fs/4 gives K = 2, so G = 0.5 and A = 0.
            EXPECT_NEAR (f.getG(), K / (K + 2.0), 1.0e-5);
            EXPECT_NEAR (f.getA(), (K - 2.0) / (K + 2.0), 1.0e-5);

            for (const auto hz : { (double) c.fc, 0.1 * c.fc, 0.37 * c.fs, 0.5 * c.fc, 2.0 * c.fc })
            {
                // Test frequencies at or above Nyquist are skipped, e.g. 2 · 3000 Hz at 8 kHz and
                // 0.5 · 20000 Hz... only those reaching fs/2.
                if (hz >= 0.5 * c.fs)
                    continue;
                const auto measured = measuredResponse (f, hz, c.fs);
                const auto expected = analyticResponse (f, lowPass, hz, c.fs, c.k, c.gain);
                // The tolerance scales with the expected magnitude, so resonant or boosted cases
                // (k = 0.5 with gain 2) get room relative to their size.
                EXPECT_NEAR (std::abs (measured - expected), 0.0, 1.0e-4 * std::max (1.0, std::abs (expected))) << hz << " Hz";
            }

            // The -6 dB, DC and Nyquist checks only apply to the plain filter with no feedback and
            // unit gain.
            if (c.k != 0.0f || c.gain != 1.0f)
                continue;

            // At the pre-warped cut-off each section has magnitude 1/√2, so two in series give
            // 0.5, i.e. about -6.02 dB.
            EXPECT_NEAR (dB (measuredResponse (f, c.fc, c.fs)), 20.0 * std::log10 (0.5), 0.05);
            const auto dc = measuredResponse (f, 0.0, c.fs), nyquist = measuredResponse (f, 0.5 * c.fs, c.fs);
            EXPECT_NEAR (std::abs (lowPass ? dc : nyquist), 1.0, 1.0e-4);
            EXPECT_NEAR (std::abs (lowPass ? nyquist : dc), 0.0, 1.0e-5);
        }
    }
}

TEST (OutputFilters, LowPassMatchesItsTransferFunctionAndIs6dBDownAtCutoff)
{
    checkMagnitudes<LowPass> (true);
}

TEST (OutputFilters, HighPassMatchesItsTransferFunctionAndIs6dBDownAtCutoff)
{
    checkMagnitudes<HighPass> (false);
}

TEST (OutputFilters, CutoffAboveHalfTheSampleRateWorksAtHalfTheSampleRate)
{
    // 20 kHz lies above the 16 kHz Nyquist of 32 kHz. The requested value is kept as the cut-off,
    // but the filter must run exactly as one set to 16 kHz.
    auto requested = makeFilter<LowPass> (32000.0f, 20000.0f);
    auto limited = makeFilter<LowPass> (32000.0f, 16000.0f);
    auto requestedHp = makeFilter<HighPass> (32000.0f, 20000.0f);
    auto limitedHp = makeFilter<HighPass> (32000.0f, 16000.0f);

    EXPECT_EQ (requested.getCutoff(), 20000.0f);
    EXPECT_EQ (requested.getEffectiveCutoff(), 16000.0f);
    EXPECT_EQ (requestedHp.getEffectiveCutoff(), 16000.0f);

    for (const auto x : noise (2000, 7))
    {
        ASSERT_EQ (requested.processSample (x), limited.processSample (x));
        ASSERT_EQ (requestedHp.processSample (x), limitedHp.processSample (x));
    }
}

TEST (OutputFilters, StayStableFromZeroToAboveHalfTheSampleRate)
{
    // Each first-order section's impulse response sums to at most 2 in magnitude, so noise within +-1 stays within 4.
    const auto input = noise (1 << 16, 11);

    for (const auto fs : { 8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f })
    {
        // The cut-offs cover zero, exactly fs/2, above fs/2 and a fixed 20 kHz, which lies above
        // Nyquist at the lower rates.
        for (const auto fc : { 0.0f, 0.5f * fs, 0.75f * fs, 20000.0f })
        {
            SCOPED_TRACE (testing::Message() << "fs " << fs << " fc " << fc);
            auto hp = makeFilter<HighPass> (fs, fc);
            auto lp = makeFilter<LowPass> (fs, fc);
            EXPECT_EQ (hp.getEffectiveCutoff(), std::min (fc, 0.5f * fs));
            EXPECT_LT (std::abs (hp.getA()), 1.0f);
            EXPECT_LT (std::abs (lp.getA()), 1.0f);

            float peak = 0.0f;
            for (const auto x : input)
                peak = std::max ({ peak, std::abs (hp.processSample (x)), std::abs (lp.processSample (x)) });

            EXPECT_TRUE (std::isfinite (peak));
            EXPECT_LE (peak, 4.0f);
        }
    }
}

TEST (OutputFilters, BlockAndSamplePathsAgree)
{
    skelda::NvDelayHPLPFiltersSerie12dB perSample, perBlock;
    for (auto* pair : { &perSample, &perBlock })
    {
        pair->prepare (256, 44100.0f);
        pair->getHighPass().setCutoff (150.0f);
        pair->getLowPass().setCutoff (3000.0f);
    }

    auto hp = makeFilter<HighPass> (44100.0f, 150.0f);
    auto lp = makeFilter<LowPass> (44100.0f, 3000.0f);
    const auto input = noise (1000, 3);
    auto block = input;
    // The block path is split into 600 + 400 samples, so the state must carry across block
    // boundaries.
    perBlock.processBlock (block.data(), 600);
    perBlock.processBlock (block.data() + 600, 400);

    for (size_t i = 0; i < input.size(); ++i)
    {
        const auto y = perSample.processSample (input[i]);
        ASSERT_EQ (y, block[i]) << i;
        // The pair must match the high-pass followed by the low-pass, applied sample by sample.
        ASSERT_EQ (y, lp.processSample (hp.processSample (input[i]))) << i;
    }
}

TEST (OutputFilters, PrepareClearsTheStateAndKeepsTheCutoff)
{
    auto lp = makeFilter<LowPass> (48000.0f, 1000.0f);
    // An unprocessed copy is kept to show what cleared state at the same rate gives.
    const auto fresh = lp;
    for (const auto x : noise (100, 5))
        lp.processSample (x);

    // Re-preparing at the same rate must clear the state left by the noise while keeping the
    // cut-off and coefficients, so the output then matches the fresh copy exactly.
    lp.prepare (512, 48000.0f);
    EXPECT_EQ (lp.getCutoff(), 1000.0f);
    EXPECT_EQ (lp.getA(), fresh.getA());
    auto reference = fresh;
    for (const auto x : noise (100, 6))
        ASSERT_EQ (lp.processSample (x), reference.processSample (x));

    // At a new rate, the coefficients are recomputed from the kept 1 kHz cut-off.
    lp.prepare (512, 96000.0f);
    EXPECT_EQ (lp.getA(), makeFilter<LowPass> (96000.0f, 1000.0f).getA());
}
