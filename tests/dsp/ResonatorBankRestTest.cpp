// A bank on silent input stops computing once its ringing is below -120 dBFS, and blocks of bad values reset it.
#include "dsp/ResonatorBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using nv::corvel::ResonatorBank;

namespace
{
    constexpr float fs = 48000.0f;

    // Uniform noise in ±1 from a seeded mt19937, so both banks in a comparison get the same
    // samples.
    std::vector<float> noise (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // `clear` tells the bank that the input block is all zeros; the output is sized to match the
    // input.
    std::vector<float> run (ResonatorBank& bank, const std::vector<float>& input, bool clear)
    {
        std::vector<float> out (input.size());
        bank.process (input.data(), out.data(), (int) input.size(), clear);
        return out;
    }

    struct Slots
    {
        int count;
        float lowestHz, decaySeconds;
    };

    // Slots spread from lowestHz upwards, one decay time, the count change already made.
    ResonatorBank makeBank (const Slots& s)
    {
        ResonatorBank bank (1000);
        bank.setSampleRate (fs);

        for (int k = 0; k < s.count; ++k)
        {
            // The frequencies repeat every 16 slots, each one 1.5 times the one before.
            bank.setFrequency (k, s.lowestHz * std::pow (1.5f, (float) (k % 16)));
            // A decay rate of ln1000 / seconds makes a slot fall 60 dB in `decaySeconds`.
            bank.setDecayRate (k, ResonatorBank::ln1000 / s.decaySeconds);
        }

        // Coefficients are set before the count, and the eight silent samples that follow put the
        // count change into effect.
        bank.setCount (s.count);
        run (bank, std::vector<float> (8, 0.0f), true);
        return bank;
    }
}

// After one noise block, a bank told its input is clear is compared with one that always runs the
// recursion, over three seconds of silence. Once the first bank is at rest it must output exact
// zeros, and it must stay within restLevel of the full tail throughout. The full tail must still
// be non-zero after the rest.
TEST (ResonatorBankRest, SilentBlocksAtRestDifferFromTheFullTailByLessThanTheRestLevel)
{
    // A single 20 Hz slot is where a plain state energy would stop early: its state is small near each zero crossing.
    const Slots setups[] = { { 1, 20.0f, 0.3f }, { 1000, 20.0f, 0.05f }, { 200, 200.0f, 0.2f } };

    for (const auto& setup : setups)
        for (const int block : { 1, 64, 512 })
        {
            SCOPED_TRACE (testing::Message() << setup.count << " slots from " << setup.lowestHz << " Hz, block " << block);
            auto skipping = makeBank (setup);
            auto full = makeBank (setup); // told the zeros are not clear, so it always runs the recursion

            const auto loud = noise (block, 5);
            run (skipping, loud, false);
            run (full, loud, false);

            const std::vector<float> zeros ((size_t) block, 0.0f);
            float largestDifference = 0.0f, largestAfterRest = 0.0f;
            int restedAt = -1;
            // Three seconds at 48 kHz is 144000 samples: 144000 blocks of 1, 2250 of 64, or 281 of
            // 512 (281.25 rounded down).
            const int blocks = (int) (3.0f * fs) / block;

            for (int b = 0; b < blocks; ++b)
            {
                // Rest is read before the block runs, so only blocks that start at rest must be
                // all zero.
                const auto wasAtRest = skipping.isAtRest();
                const auto a = run (skipping, zeros, true);
                const auto f = run (full, zeros, false);

                for (size_t i = 0; i < a.size(); ++i)
                {
                    largestDifference = std::max (largestDifference, std::abs (a[i] - f[i]));

                    if (wasAtRest)
                    {
                        ASSERT_EQ (a[i], 0.0f);
                        largestAfterRest = std::max (largestAfterRest, std::abs (f[i]));
                    }
                }

                // The first block whose end finds the bank at rest gives the sample index where
                // that block began.
                if (restedAt < 0 && skipping.isAtRest())
                    restedAt = b * block;
            }

            ASSERT_GE (restedAt, 0) << "the bank never came to rest";
            EXPECT_LT (largestDifference, ResonatorBank::restLevel);
            EXPECT_GT (largestAfterRest, 0.0f) << "the full tail still rings after the rest";
            EXPECT_FALSE (full.isAtRest());
        }
}

TEST (ResonatorBankRest, InputAfterARestSoundsLikeAFreshBank)
{
    const Slots setup { 1000, 20.0f, 0.05f };
    auto rested = makeBank (setup);
    run (rested, noise (512, 1), false);

    const std::vector<float> zeros (512, 0.0f);

    // 400 blocks of 512 samples is about 4.3 s, far longer than the 0.05 s decay, so the rest must
    // be reached.
    for (int b = 0; b < 400 && ! rested.isAtRest(); ++b)
        run (rested, zeros, true);

    ASSERT_TRUE (rested.isAtRest());

    auto fresh = makeBank (setup);
    const auto input = noise (512, 2);
    // Identical output, bit for bit, shows that coming to rest left the state exactly as a fresh
    // bank's.
    const auto a = run (rested, input, false);
    const auto b = run (fresh, input, false);
    EXPECT_FALSE (rested.isAtRest());

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;
}

TEST (ResonatorBankRest, ABlowUpResetsTheStateAndTheBlock)
{
    // NaN, both infinities and ±1e30 are all handled as a blow-up.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f };

    for (const auto value : bad)
    {
        SCOPED_TRACE (value);
        // A 3 s decay keeps the bank ringing, not resting, when the bad sample arrives.
        const Slots setup { 1000, 20.0f, 3.0f };
        auto bank = makeBank (setup);
        run (bank, noise (256, 3), false);

        auto poisoned = noise (256, 4);
        poisoned[100] = value;

        // One bad sample at index 100 silences the whole block, sets the bank at rest and leaves
        // state that later matches a fresh bank exactly.
        for (const auto y : run (bank, poisoned, false))
            ASSERT_EQ (y, 0.0f);

        EXPECT_TRUE (bank.isAtRest());

        auto fresh = makeBank (setup);
        const auto input = noise (256, 5);
        const auto a = run (bank, input, false);
        const auto b = run (fresh, input, false);

        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << i;
    }
}
