/*
 * Checks how GainRamp scales a two-channel buffer towards a target gain. Blocks of 256 samples or
 * more ramp linearly over their first 256 samples and then hold. Shorter blocks cover only n/256
 * of the remaining distance. Steady gains apply as constants, a target that is close enough is
 * snapped to, and a cleared buffer stays cleared while the gain still advances.
 */
#include "processor/GainRamp.h"

#include <gtest/gtest.h>

using nv::corvel::GainRamp;

namespace
{
    // Every sample is 1, so each output sample reads back as the gain applied at that position.
    juce::AudioBuffer<float> ones (int n)
    {
        juce::AudioBuffer<float> b (2, n);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, n);

        return b;
    }
}

TEST (GainRamp, LongBlockRampsOverTheFirst256SamplesThenHolds)
{
    GainRamp ramp;
    auto b = ones (400);
    ramp.apply (b, 2, 400, 0.5f);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_FLOAT_EQ (b.getSample (ch, 0), 1.0f);
        // Halfway through the ramp: 1 - 128 * 0.5 / 256 = 0.75.
        EXPECT_FLOAT_EQ (b.getSample (ch, 128), 1.0f - 128.0f * 0.5f / 256.0f);
        EXPECT_FLOAT_EQ (b.getSample (ch, 255), 1.0f - 255.0f * 0.5f / 256.0f);
        EXPECT_FLOAT_EQ (b.getSample (ch, 256), 0.5f);
        EXPECT_FLOAT_EQ (b.getSample (ch, 399), 0.5f);
    }

    EXPECT_FLOAT_EQ (ramp.currentGain, 0.5f);
}

TEST (GainRamp, ShortBlocksMoveAProportionalStepTowardsTheTarget)
{
    GainRamp ramp;
    auto b = ones (64);
    ramp.apply (b, 2, 64, 0.0f);

    // t = 1 + (64 / 256) * (0 - 1) = 0.75, reached linearly over the block.
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 1.0f);
    // Halfway through the 64 samples towards 0.75: 1 - 32 * 0.25 / 64 = 0.875.
    EXPECT_FLOAT_EQ (b.getSample (1, 32), 1.0f - 32.0f * 0.25f / 64.0f);
    EXPECT_FLOAT_EQ (ramp.currentGain, 0.75f);

    for (int block = 0; block < 3; ++block)
    {
        auto more = ones (64);
        ramp.apply (more, 2, 64, 0.0f);
    }

    EXPECT_NEAR (ramp.currentGain, 0.75f * 0.75f * 0.75f * 0.75f, 1.0e-6f) << "each short block covers n/L of the remaining distance";
}

TEST (GainRamp, SteadyGainsScaleClearOrLeaveAlone)
{
    struct Case
    {
        float current, target;
        int n;
        float expected;
    };

    const Case cases[] = {
        { 1.0f, 1.0f, 300, 1.0f },
        { 0.5f, 0.5f, 300, 0.5f },
        { 0.0f, 0.0f, 300, 0.0f },
        { 1.0f, 1.0f, 100, 1.0f },
        { 0.5f, 0.5f, 100, 0.5f },
        { 0.0f, 0.0f, 100, 0.0f },
    };

    for (const auto& c : cases)
    {
        // { 256, c.current } starts the ramp at c.current; blocks of 300 and of 100 samples
        // exercise both the long-block path and the short-block path.
        GainRamp ramp { 256, c.current };
        auto b = ones (c.n);
        ramp.apply (b, 2, c.n, c.target);

        for (int i : { 0, c.n / 2, c.n - 1 })
            EXPECT_FLOAT_EQ (b.getSample (1, i), c.expected) << c.current << " " << c.n;
    }
}

TEST (GainRamp, SnapsToTheTargetWhenCloseAndSkipsClearBuffers)
{
    // The start is only 4e-6 from the target, and EXPECT_EQ below demands exactly 0.5 afterwards
    // rather than a partial step towards it.
    GainRamp ramp { 256, 0.500004f };
    auto b = ones (8);
    ramp.apply (b, 2, 8, 0.5f);
    EXPECT_EQ (ramp.currentGain, 0.5f);

    GainRamp fromZero { 256, 1.0f };
    juce::AudioBuffer<float> silent (2, 300);
    silent.clear();
    fromZero.apply (silent, 2, 300, 0.25f);
    EXPECT_TRUE (silent.hasBeenCleared()) << "a clear buffer is not touched";
    EXPECT_FLOAT_EQ (fromZero.currentGain, 0.25f) << "but the gain still moves";
}
