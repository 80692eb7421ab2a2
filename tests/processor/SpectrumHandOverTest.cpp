/*
 * Checks that the spectrum builder's values reach the stereo pair of resonator banks at the next
 * block, after curve edits, parameter changes and automation from another thread. Each fixture
 * block is 256 samples with 0.5 on the first sample of each channel, so the banks keep sounding.
 * expectBanksFollowTheBuilder compares each active slot with the builder's spectrum, expecting the
 * decay rate to be 6.9077554 divided by the decay time.
 */
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

#include <thread>

using namespace nv::corvel;

// setParameter is a deprecated JUCE call, so its warnings are silenced up to the matching end
// macro.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr int blockSize = 256;

    struct SpectrumHandOver : testing::Test
    {
        SpectrumHandOver()
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
            processor.prepareToPlay (48000.0, blockSize);
        }

        void processBlock()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            buffer.setSample (1, 0, 0.5f);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        /** Every active slot of both banks carries the builder's current values. */
        void expectBanksFollowTheBuilder()
        {
            const auto spectrum = processor.getSpectrumBuilder().getSpectrum();

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& bank = processor.getBank (ch);
                ASSERT_EQ (bank.getCount(), spectrum.resonatorCount);

                for (int k = 0; k < spectrum.resonatorCount; ++k)
                {
                    const auto slot = bank.getSlot (k);
                    ASSERT_EQ (slot.frequency, spectrum.frequencies[size_t (k)]) << ch << " " << k;
                    ASSERT_EQ (slot.gain, spectrum.gains[size_t (k)]) << ch << " " << k;
                    // The decay rate comes from a division, so it is compared with float tolerance
                    // while frequency and gain must match exactly.
                    ASSERT_FLOAT_EQ (slot.decayRate, 6.9077554f / spectrum.decayTimes[size_t (k)]) << ch << " " << k;
                }
            }
        }

        CorvelProcessor processor;
    };
}

TEST_F (SpectrumHandOver, ParametersAndCurveEditsReachTheBanksAtTheNextBlock)
{
    processBlock();
    expectBanksFollowTheBuilder();

    auto& density = processor.getSpectrumBuilder().getDensityFunction();
    const auto before = processor.getBank (0).getSlot (3).frequency;
    // Two new points and the first point moved to zero reshape the density curve, so slot 3 must
    // move.
    density.addPoint (nullptr, 0.2f, 0.0f);
    density.addPoint (nullptr, 0.4f, 1.0f);
    density.setPointY (0, 0.0f, nullptr);
    processBlock();
    expectBanksFollowTheBuilder();
    EXPECT_NE (processor.getBank (0).getSlot (3).frequency, before);

    processor.setParameter (0, 1.0f);
    processor.getParams().masterDecay->setValue (skelda::Param::fromEditor, nullptr, 7.0);
    processor.getParams().constraintActive->setValue (skelda::Param::fromHost, nullptr, 1.0);
    processBlock();
    expectBanksFollowTheBuilder();
    // After these three changes the test expects a thousand resonators in the second bank.
    EXPECT_EQ (processor.getBank (1).getCount(), 1000);
}

TEST_F (SpectrumHandOver, CurveEditsAdvanceTheHostVisibleCounter)
{
    // Each curve edit must raise the internal parameter by exactly one, so a host sees the change.
    const auto before = processor.getParams().internal->getValue();
    processor.getSpectrumBuilder().getAmplitudeFunction().setPointY (0, 0.1f, nullptr);
    EXPECT_EQ (processor.getParams().internal->getValue(), before + 1.0);
}

TEST_F (SpectrumHandOver, AutomationFromAnotherThreadWhileProcessingStaysConsistent)
{
    std::atomic<bool> stop { false };

    // This thread sets host parameters 0 to 5 to random values until stopped, while the main
    // thread processes 300 blocks.
    std::thread automation ([&] {
        juce::Random random (99);

        while (! stop.load())
            for (int index : { 0, 1, 2, 3, 4, 5 })
                processor.setParameter (index, random.nextFloat());
    });

    for (int block = 0; block < 300; ++block)
        processBlock();

    stop.store (true);
    automation.join();

    // One more block after the join hands over the final values, so the banks can be compared with
    // the builder.
    processBlock();
    expectBanksFollowTheBuilder();
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
