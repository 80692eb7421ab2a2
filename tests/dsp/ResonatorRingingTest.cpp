// Each slot's measured ringing is the amplitude its free ringing reaches in the bank's output.
#include "dsp/ResonatorBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using nv::corvel::ResonatorBank;

namespace
{
    constexpr float fs = 48000.0f;
    constexpr std::array<float, 5> hz { 220.0f, 1000.0f, 2500.0f, 5300.0f, 9000.0f };
    constexpr std::array<float, 5> gains { 1.0f, 0.5f, 0.8f, 0.25f, 0.6f };

    /** Five slots, each decaying over 3 s, rung by an impulse and 40 ms of silence; only the slots whose `live` flag is
        set take input. */
    ResonatorBank rungBank (std::array<bool, 5> live)
    {
        ResonatorBank bank (64);
        bank.setSampleRate (fs);

        for (int k = 0; k < (int) hz.size(); ++k)
        {
            bank.setFrequency (k, hz[(size_t) k]);
            bank.setDecayRate (k, ResonatorBank::ln1000 / 3.0f);
            bank.setGain (k, live[(size_t) k] ? gains[(size_t) k] : 0.0f);
        }

        bank.setCount ((int) hz.size());
        std::vector<float> input (1920, 0.0f), output (input.size());
        input[0] = 1.0f;
        bank.process (input.data(), output.data(), (int) input.size(), false);
        return bank;
    }

    /** The largest output sample over the next n samples of silent input. */
    float nextPeak (ResonatorBank& bank, int n)
    {
        std::vector<float> silence ((size_t) n, 0.0f), output ((size_t) n);
        bank.process (silence.data(), output.data(), n, true);
        float peak = 0.0f;

        for (auto y : output)
            peak = std::max (peak, std::abs (y));

        return peak;
    }
} // namespace

TEST (ResonatorRinging, EachSlotsAmplitudeIsThePeakItsRingingReachesInTheOutput)
{
    auto all = rungBank ({ true, true, true, true, true });
    std::array<float, 5> measured {};
    all.measureRinging (measured.data());

    for (size_t k = 0; k < hz.size(); ++k)
    {
        SCOPED_TRACE (hz[k]);
        std::array<bool, 5> only {};
        only[k] = true;
        auto alone = rungBank (only);

        std::array<float, 5> aloneMeasured {};
        alone.measureRinging (aloneMeasured.data());
        EXPECT_NEAR (aloneMeasured[k], measured[k], 1.0e-5f * measured[k]) << "slots ring independently";

        for (size_t other = 0; other < hz.size(); ++other)
        {
            if (other != k)
            {
                EXPECT_EQ (aloneMeasured[other], 0.0f) << "a slot without input does not ring";
            }
        }

        // Over 10 ms the decay takes off under 0.1 %; the sampled peak of a sine lies within 1 - cos (pi f / fs) of its amplitude.
        const auto peak = nextPeak (alone, 480);
        const auto sampling = 1.0f - std::cos (3.14159265f * hz[k] / fs);
        EXPECT_LE (peak, measured[k] * 1.0001f);
        EXPECT_GE (peak, measured[k] * (0.998f - sampling));
    }
}

TEST (ResonatorRinging, ABankAtRestOrWithoutSlotsMeasuresNothing)
{
    auto bank = rungBank ({ true, true, true, true, true });
    bank.clearState();
    std::array<float, 8> measured;
    measured.fill (-1.0f);

    EXPECT_EQ (bank.measureRinging (measured.data(), 3), 3) << "at most the caller's room";
    EXPECT_EQ (measured[0], 0.0f);
    EXPECT_EQ (measured[2], 0.0f);
    EXPECT_EQ (measured[3], -1.0f) << "nothing written past it";

    bank.setCount (0);
    EXPECT_EQ (bank.measureRinging (measured.data(), 8), 0);
}
