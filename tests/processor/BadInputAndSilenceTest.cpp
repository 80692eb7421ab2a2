// Non-finite and absurd input is taken as silence; after a long silence the processor sounds like a fresh one.
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

#include <limits>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    constexpr int blockSize = 256;

    // Every instance is set up the same way, stereo at 48 kHz with 256-sample blocks and width
    // 100, so two instances fed the same input can be compared sample for sample.
    struct Instance
    {
        explicit Instance (double masterDecay = 1.0)
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
            processor.prepareToPlay (48000.0, blockSize);
            processor.getParams().masterDecay->setValue (Param::fromHost, nullptr, masterDecay);
            processor.getParams().width->setValue (Param::fromHost, nullptr, 100.0);
        }

        // Takes the buffer by value and returns the processed copy, so a test can pass the same
        // input to two instances.
        juce::AudioBuffer<float> run (juce::AudioBuffer<float> buffer)
        {
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            return buffer;
        }

        CorvelProcessor processor;
    };

    // Seeded uniform noise within ±0.1, so a given seed yields the same block for both instances.
    juce::AudioBuffer<float> noise (int seed)
    {
        juce::AudioBuffer<float> b (2, blockSize);
        juce::Random random (seed);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.2f);

        return b;
    }

    juce::AudioBuffer<float> silence()
    {
        juce::AudioBuffer<float> b (2, blockSize);
        b.clear();
        return b;
    }

    // Uses exact equality rather than a tolerance, and fails first on any non-finite sample,
    // reporting its channel and index.
    void expectSame (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (a.getSample (ch, i))) << ch << " " << i;
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
            }
    }
}

// Each case runs a poisoned and a clean instance on the same eight noise blocks. In block 3 the
// poisoned one gets the bad value where the clean one gets 0, either in every sample or at samples
// 5, 42, 79 and so on, where i % 37 == 5. Outputs must match in that block and in every later one,
// so nothing of the bad input stays in the state.
TEST (BadInput, NonFiniteAndAbsurdSamplesSoundLikeSilenceAndLeaveNoTrace)
{
    struct Case
    {
        float value;
        bool wholeBlock;
    };

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { nan, false },
        { inf, false },
        { -inf, false },
        { 1.0e30f, false },
        { -1.0e30f, false },
        { nan, true },
        { inf, true },
        { 1.0e30f, true },
        { 2.0e5f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.value << (c.wholeBlock ? " in every sample" : " in some samples"));
        Instance poisoned, clean;

        for (int block = 0; block < 8; ++block)
        {
            auto input = noise (block);
            auto zeroed = input;

            if (block == 3)
                for (int i = 0; i < blockSize; ++i)
                    if (c.wholeBlock || i % 37 == 5)
                        for (int ch = 0; ch < 2; ++ch)
                            input.setSample (ch, i, c.value), zeroed.setSample (ch, i, 0.0f);

            expectSame (poisoned.run (input), clean.run (zeroed));
        }
    }
}

// With a master decay of 0.1 s, one noise block is followed by four seconds of silence, 750 blocks
// of 256. The last block must be exact zeros and both banks at rest. After that the rested
// instance must sound exactly like a fresh one that has only seen four silent blocks.
TEST (Silence, TheTailEndsInExactZerosAndInputResumesAsInAFreshInstance)
{
    Instance rested (0.1);
    rested.run (noise (1));
    bool zeros = false;

    // Decay times are at most twice the master decay: 0.2 s for 60 dB.
    for (int block = 0; block < 4 * 48000 / blockSize; ++block)
    {
        const auto out = rested.run (silence());
        // Only the last block's result is kept, so the check is that the tail has reached exact
        // zero by the end of the silence.
        zeros = out.getMagnitude (0, blockSize) == 0.0f;
    }

    EXPECT_TRUE (zeros);
    EXPECT_TRUE (rested.processor.getBank (0).isAtRest());
    EXPECT_TRUE (rested.processor.getBank (1).isAtRest());

    Instance fresh (0.1);

    for (int block = 0; block < 4; ++block)
        fresh.run (silence());

    for (int block = 0; block < 3; ++block)
        expectSame (rested.run (noise (10 + block)), fresh.run (noise (10 + block)));
}
