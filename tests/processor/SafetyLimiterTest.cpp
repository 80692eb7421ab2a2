#include "processor/SafetyLimiter.h"

#include <gtest/gtest.h>

using nv::corvel::SafetyLimiter;

TEST (SafetyLimiter, QuietSignalsPassUntouched)
{
    SafetyLimiter limiter;

    for (const float x : { 0.0f, 0.5f, -3.99f, 1.0f })
        EXPECT_EQ (limiter.processSample (x), x);

    EXPECT_EQ (limiter.gain, 1.0f);
}

TEST (SafetyLimiter, AttackPullsTowardsTheLoudestPeak)
{
    SafetyLimiter limiter;

    // First loud sample: target 0.99 / 8, increment (target - 1) / 64.
    const float target = 0.99f / 8.0f;
    const float g1 = 1.0f + (target - 1.0f) / 64.0f;
    EXPECT_FLOAT_EQ (limiter.processSample (8.0f), 8.0f * g1);

    // Louder peak retargets; a softer one above the threshold keeps the loudest target.
    const float target2 = 0.99f / 10.0f;
    const float g2 = g1 + (target2 - g1) / 64.0f;
    EXPECT_FLOAT_EQ (limiter.processSample (-10.0f), -10.0f * g2);
    const float g3 = g2 + (target2 - g2) / 64.0f;
    EXPECT_FLOAT_EQ (limiter.processSample (5.0f), 5.0f * g3);
    EXPECT_FLOAT_EQ (limiter.targetGain, target2);
}

TEST (SafetyLimiter, HoldsFor4096SamplesThenReleasesOneStep)
{
    SafetyLimiter limiter;

    for (int i = 0; i < 2000; ++i)
        limiter.processSample (8.0f);

    const float held = limiter.gain;
    EXPECT_FLOAT_EQ (held, 0.99f / 8.0f) << "the attack has settled on the target";

    for (int i = 1; i < 4096; ++i)
        ASSERT_FLOAT_EQ (limiter.processSample (1.0f), held) << i;

    // The 4096th quiet sample releases by 1/256 of the distance to unity, then holds again.
    const float released = held + (1.0f - held) / 256.0f;
    EXPECT_FLOAT_EQ (limiter.processSample (1.0f), released);
    EXPECT_FLOAT_EQ (limiter.processSample (1.0f), released);
    EXPECT_EQ (limiter.holdCounter, 1);
    EXPECT_FLOAT_EQ (limiter.targetGain, 1.0f);
    EXPECT_FLOAT_EQ (limiter.peak, 4.0f);
}
