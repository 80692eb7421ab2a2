/*
 * Checks how CorvelSpectrumBuilder places resonators on a logarithmic frequency axis cut into
 * bins, and how its density, decay and amplitude curves, partial constraint, relaxation and upper
 * limit shape the frequencies, decay times and gains it returns. The fixture owns one builder;
 * `spectrumOf` changes only the count before reading, so each test edits curves or settings first
 * and then reads. Curves are edited through the builder's SkeldaFunction objects, and each edit
 * also advances an optional change counter. The last test covers the handoff to the audio thread:
 * every finished rebuild is published, and `acquireSpectrum` takes it once.
 */
#include "dsp/CorvelSpectrumBuilder.h"
#include "framework/params/InternalParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace nv::corvel;

namespace
{
    using Builder = CorvelSpectrumBuilder;

    struct SpectrumBuilder : testing::Test
    {
        // The spectrum is returned by value, so a result taken earlier stays fixed while later
        // setters rebuild the builder's own copy.
        nv::corvel::Spectrum spectrumOf (int count)
        {
            builder.setResonatorCount (count);
            return builder.getSpectrum();
        }

        /** Flattens a curve to y with more than three points, so that it is sampled rather than taken as uniform. */
        static void shapeCurve (skelda::SkeldaFunction& f, std::initializer_list<std::pair<float, float>> points)
        {
            // The points are added to the ones the curve already has, so their y values matter
            // only until a caller flattens the curve with `setAllY`.
            for (auto [x, y] : points)
                f.addPoint (nullptr, x, y);
        }

        static void setAllY (skelda::SkeldaFunction& f, float y)
        {
            // Every point is set, the added ones included, so the curve is constant over the whole
            // axis.
            for (int i = 0; i < f.getNumPoints(); ++i)
                f.setPointY (i, y, nullptr);
        }

        Builder builder;
    };
}

// With a flat density, 200 slots split evenly: binOf with 10 bins gives each tenth of the axis 200
// / 10 = 20 slots.
TEST_F (SpectrumBuilder, FlatDensitySpreadsResonatorsEvenlyOverTheLogAxis)
{
    const auto s = spectrumOf (200);
    int perTenth[10] = {};

    for (int k = 0; k < 200; ++k)
        ++perTenth[Builder::binOf (s.frequencies[size_t (k)], 10)];

    for (int t = 0; t < 10; ++t)
        EXPECT_EQ (perTenth[t], 20) << "tenth " << t;

    for (int k = 0; k < 200; ++k)
    {
        const auto f = s.frequencies[size_t (k)];
        // Exact float equality: with relaxation at its default, every slot frequency is the lower
        // edge of its bin on the 5000-bin grid.
        EXPECT_EQ (f, Builder::binLowerEdge (Builder::binOf (f, 5000), 5000)) << "slot " << k << " sits on a bin's lower edge";
    }
}

// The tables stand in for binOf on every rebuild, so they must agree with it exactly: float by float around each bin's
// edge (binOf moves it a thousandth of a bin down, some twenty floats), and across the whole range and beyond it,
// where binOf clamps.
TEST (SpectrumBuilderBins, TablesFindTheSameBinsAsTheLogarithm)
{
    // An ASSERT inside a lambda returns only from the lambda. A mismatch is still recorded as a
    // failure, and the sweep goes on.
    const auto check = [] (float hz) {
        ASSERT_EQ (Builder::densityBinOf (hz), Builder::binOf (hz, Builder::densityBins)) << hz << " Hz";
        ASSERT_EQ (Builder::curveBinOf (hz), Builder::binOf (hz, Builder::curveBins)) << hz << " Hz";
    };

    for (const auto bins : { Builder::densityBins, Builder::curveBins })
        for (int bin = 0; bin < bins; ++bin)
            for (auto [hz, k] = std::pair (Builder::binLowerEdge (bin, bins) * (1.0f - 4.0e-6f), 0); k < 80; ++k)
            {
                check (hz);
                hz = std::nextafter (hz, 1.0e6f);
            }

    // The fixed seed makes the 200000 random probes the same on every run.
    juce::Random random (31);

    // 5 · 5000^u runs log-uniformly from 5 Hz to 25 kHz, past both ends of the 20 Hz to 20 kHz
    // axis, so the clamped bins are checked too.
    for (int i = 0; i < 200000; ++i)
        check (5.0f * std::pow (5000.0f, random.nextFloat()));
}

// With the constraint on and relaxation 0, every slot must sit exactly on the lower edge of a bin
// that holds a partial n · f0 · √(1 + B(n−1)²) below 20 kHz. The test uses B = inharmonicity³.
TEST_F (SpectrumBuilder, ConstraintPutsResonatorsOnThePartialsBins)
{
    for (const float inharmonicity : { 0.0f, 1.0f })
    {
        Builder b;
        b.setBaseFrequency (100.0f);
        b.setInharmonicity (inharmonicity);
        b.setRelaxation (0.0f);
        b.setConstraintOff (false);
        b.setResonatorCount (300);
        const auto s = b.getSpectrum();

        std::set<int> allowedBins;
        const double bValue = std::pow (double (inharmonicity), 3.0);

        for (int n = 1;; ++n)
        {
            // With inharmonicity 1, B = 1: n = 2 gives 200·√2 ≈ 282.84 Hz (checked below), n = 3
            // gives 300·√5 ≈ 670.8 Hz, and n = 15 gives about 21054 Hz, which ends the loop. With
            // inharmonicity 0 the partials are 100·n Hz up to 19900 Hz.
            const auto f = n * 100.0 * std::sqrt (1.0 + bValue * (n - 1) * (n - 1));

            if (f >= 20000.0)
                break;

            allowedBins.insert (Builder::binOf (float (f), 5000));
        }

        for (int k = 0; k < 300; ++k)
        {
            const auto f = s.frequencies[size_t (k)];
            const auto bin = Builder::binOf (f, 5000);
            EXPECT_TRUE (allowedBins.count (bin)) << "inharmonicity " << inharmonicity << " slot " << k << " at " << f;
            EXPECT_EQ (f, Builder::binLowerEdge (bin, 5000));
        }

        if (inharmonicity == 1.0f)
        {
            EXPECT_TRUE (allowedBins.count (Builder::binOf (282.84f, 5000)));
            // With B = 1 the partials are far apart, so the 14 partials below 20 kHz fill 14
            // distinct bins and the partial count must equal the number of bins.
            EXPECT_EQ (b.getPartialCount(), int (allowedBins.size()));
        }
    }
}

// The extra points make the density curve sampled rather than uniform. Setting it to zero
// everywhere must give exactly the placement a flat curve gives.
TEST_F (SpectrumBuilder, DensityThatIsZeroWhereverAllowedFallsBackToUniform)
{
    const auto uniform = spectrumOf (200);

    shapeCurve (builder.getDensityFunction(), { { 0.3f, 0.0f }, { 0.6f, 0.0f } });
    setAllY (builder.getDensityFunction(), 0.0f);
    const auto fallback = builder.getSpectrum();

    for (int k = 0; k < 200; ++k)
        EXPECT_EQ (fallback.frequencies[size_t (k)], uniform.frequencies[size_t (k)]) << k;
}

// The density is zero up to x = 0.79 and one from 0.8 to the end.
TEST_F (SpectrumBuilder, DensityCurveDecidesWhereResonatorsGo)
{
    // Density only in the top fifth of the axis.
    shapeCurve (builder.getDensityFunction(), { { 0.79f, 0.0f }, { 0.8f, 1.0f } });
    builder.getDensityFunction().setPointY (0, 0.0f, nullptr);
    builder.getDensityFunction().setPointY (builder.getDensityFunction().getNumPoints() - 1, 1.0f, nullptr);
    const auto s = spectrumOf (100);
    // The axis maps x to 20 · 1000^x Hz, so x = 0.79 is about 4688 Hz. The 0.999 factor leaves
    // room for bin rounding.
    const auto lowest = 20.0f * std::pow (1000.0f, 0.79f);

    for (int k = 0; k < 100; ++k)
        EXPECT_GE (s.frequencies[size_t (k)], lowest * 0.999f) << k;
}

// A relaxation of 0.5 must move every slot strictly upwards, and by less than 1 Hz.
TEST_F (SpectrumBuilder, RelaxationMovesFrequenciesUpByLessThanOneHertz)
{
    const auto tight = spectrumOf (200);
    builder.setRelaxation (0.5f);
    const auto relaxed = builder.getSpectrum();

    for (int k = 0; k < 200; ++k)
    {
        const auto shift = relaxed.frequencies[size_t (k)] - tight.frequencies[size_t (k)];
        EXPECT_GT (shift, 0.0f) << k;
        EXPECT_LT (shift, 1.0f) << k;
    }
}

// The decay time is masterDecay · (0.1 + 1.9 · y): with a master decay of 2 s, y = 1 gives 4 s, y
// = 0 gives 0.2 s and y = 0.5 gives 2 · 1.05 = 2.1 s.
TEST_F (SpectrumBuilder, DecayTimesSpanTenToTwoHundredPercentOfTheMasterDecay)
{
    builder.setMasterDecay (2.0f);

    for (const auto& [y, expected] : { std::pair { 1.0f, 4.0f }, std::pair { 0.0f, 0.2f }, std::pair { 0.5f, 2.1f } })
    {
        setAllY (builder.getDecayFunction(), y);
        const auto s = spectrumOf (50);

        for (int k = 0; k < 50; ++k)
            ASSERT_NEAR (s.decayTimes[size_t (k)], expected, 1.0e-5f) << "y " << y << " slot " << k;
    }
}

// The flat amplitude curve is taken as the gain itself, with no scaling by the resonator count.
TEST_F (SpectrumBuilder, AmplitudeCurveSetsTheGains)
{
    shapeCurve (builder.getAmplitudeFunction(), { { 0.5f, 0.0f }, { 0.5f, 1.0f } });
    setAllY (builder.getAmplitudeFunction(), 0.25f);
    const auto s = spectrumOf (100);

    for (int k = 0; k < 100; ++k)
        EXPECT_FLOAT_EQ (s.gains[size_t (k)], 0.25f);
}

// Growing the count from 10 to 1000 keeps the first ten frequencies. A new builder set straight to
// 1000 matches as well, so placement depends only on the settings and not on the order of changes.
TEST_F (SpectrumBuilder, GrowingTheCountKeepsExistingSlots)
{
    const auto few = spectrumOf (10);
    const auto many = spectrumOf (1000);

    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (few.frequencies[size_t (k)], many.frequencies[size_t (k)]);

    Builder fresh;
    fresh.setResonatorCount (1000);
    const auto direct = fresh.getSpectrum();

    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ (direct.frequencies[size_t (k)], many.frequencies[size_t (k)]) << "placement is deterministic";
}

TEST_F (SpectrumBuilder, EveryCurveEditAdvancesTheCounterWrappingAt100)
{
    // The counter starts at 98 and wraps at 100: each edit adds one, giving 99, then 0, then 1.
    // Edits to any of the three curves count.
    skelda::InternalParam counter ("internal", "--", "", 0.0, 100.0, 0.0, 98.0, 98.0);
    builder.setChangeCounter (&counter);

    builder.getDecayFunction().setPointY (0, 0.2f, nullptr);
    EXPECT_EQ (counter.getValue(), 99.0);
    builder.getAmplitudeFunction().setPointY (0, 0.2f, nullptr);
    EXPECT_EQ (counter.getValue(), 0.0);
    builder.getDensityFunction().setPointY (0, 0.2f, nullptr);
    EXPECT_EQ (counter.getValue(), 1.0);
}

TEST_F (SpectrumBuilder, LowSampleRatesLimitThePartialsButNotTheResonators)
{
    // At 32 kHz the limit is 0.499 · 32000 = 15968 Hz. With a base of 50 Hz that leaves
    // floor(319.36) = 319 partials, while the resonators still spread above 15968 Hz.
    builder.setUpperFrequencyLimit (0.499f * 32000.0f);
    builder.setBaseFrequency (50.0f);
    EXPECT_EQ (builder.getPartialCount(), int (std::floor (15968.0f / 50.0f)));

    const auto s = spectrumOf (1000);
    EXPECT_GT (*std::max_element (s.frequencies.begin(), s.frequencies.end()), 15968.0f);
}

TEST_F (SpectrumBuilder, TheAudioThreadSeesEachFinishedRebuildOnce)
{
    // The constructor's rebuild is published, so the first acquire succeeds and the next one finds
    // nothing new.
    EXPECT_TRUE (builder.acquireSpectrum()) << "the constructor publishes";
    EXPECT_FALSE (builder.acquireSpectrum());

    builder.setResonatorCount (20);
    builder.setMasterDecay (3.0f);
    // After two setters, one acquire shows both changes: 20 slots, and decay times equal to the
    // builder's current spectrum. A tolerance of 0 makes it an exact comparison.
    ASSERT_TRUE (builder.acquireSpectrum());
    EXPECT_EQ (builder.getAcquiredSpectrum().resonatorCount, 20);
    EXPECT_NEAR (builder.getAcquiredSpectrum().decayTimes[0], builder.getSpectrum().decayTimes[0], 0.0f);
    EXPECT_FALSE (builder.acquireSpectrum());
}
