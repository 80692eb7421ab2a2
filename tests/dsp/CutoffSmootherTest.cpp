/*
 * Checks CutoffSmoother's glide: it starts at 0 Hz, and each setTarget starts a straight-line
 * glide that reaches the target in at most 128 `advance` calls, moving at least 1 Hz per sample. A
 * move of 1 Hz or less applies at once, and a new target during a glide starts a new glide from
 * the current value.
 */
#include "dsp/CutoffSmoother.h"

#include <gtest/gtest.h>

namespace
{
    using nv::corvel::CutoffSmoother;

    // Up to 200 advances, more than the 128 a glide takes, so the returned smoother sits exactly
    // on `hz`.
    CutoffSmoother settledAt (float hz)
    {
        CutoffSmoother s;
        s.setTarget (hz);
        for (int i = 0; i < 200 && ! s.isDone(); ++i)
            s.advance();
        return s;
    }
}

TEST (CutoffSmoother, StartsAtZeroAndGlidesUpWithin128Samples)
{
    CutoffSmoother s;
    EXPECT_EQ (s.getCurrent(), 0.0f);
    s.setTarget (20000.0f);
    EXPECT_FALSE (s.isDone());
    // From 0 Hz to 20000 Hz the first step is 20000 / 128 = 156.25 Hz.
    EXPECT_EQ (s.advance(), 156.25f);

    for (int i = 2; i <= 128; ++i)
        s.advance();
    EXPECT_TRUE (s.isDone());
    EXPECT_EQ (s.getCurrent(), 20000.0f);
}

TEST (CutoffSmoother, GlidesLinearlyDownTo1000HzWithin128Samples)
{
    auto s = settledAt (20000.0f);
    ASSERT_EQ (s.getCurrent(), 20000.0f);
    s.setTarget (1000.0f);

    // 19000 / 128 = 148.4375 Hz per sample, exact in float.
    int samples = 0;
    float previous = 20000.0f;
    while (! s.isDone() && samples < 200)
    {
        const auto v = s.advance();
        ++samples;
        // Only the steps before the last are checked exactly; the last one lands on the target
        // itself.
        if (! s.isDone())
        {
            ASSERT_EQ (v, 20000.0f - 148.4375f * (float) samples) << samples;
        }
        ASSERT_LT (v, previous);
        ASSERT_GE (v, 1000.0f);
        previous = v;
    }

    EXPECT_GE (samples, 127);
    EXPECT_LE (samples, 128);
    EXPECT_EQ (s.getCurrent(), 1000.0f);
    EXPECT_EQ (s.advance(), 1000.0f);
}

TEST (CutoffSmoother, MovesOfAtMostOneHertzApplyAtOnce)
{
    for (const auto move : { 0.5f, -0.5f, 1.0f, -1.0f })
    {
        auto s = settledAt (1000.0f);
        s.setTarget (1000.0f + move);
        EXPECT_TRUE (s.isDone()) << move;
        EXPECT_EQ (s.getCurrent(), 1000.0f + move) << move;
        EXPECT_EQ (s.advance(), 1000.0f + move) << move;
    }
}

TEST (CutoffSmoother, StepsAtLeastOneHertzPerSample)
{
    struct Case
    {
        float to, step;
        int samples;
    };

    // A 100 Hz move spread over 128 samples would be under 1 Hz per sample, so it goes up 1 Hz at
    // a time: 99 checked steps, then the hundredth reaches 1100 Hz. Down to 950 Hz takes 50
    // samples. The 10.5 Hz move takes ten, the last covering 1.5 Hz.
    for (const auto c : { Case { 1100.0f, 1.0f, 99 }, Case { 950.0f, -1.0f, 49 }, Case { 1010.5f, 1.0f, 10 } })
    {
        SCOPED_TRACE (c.to);
        auto s = settledAt (1000.0f);
        s.setTarget (c.to);

        for (int i = 1; i < c.samples; ++i)
            ASSERT_EQ (s.advance(), 1000.0f + c.step * (float) i) << i;

        EXPECT_EQ (s.advance(), c.to);
        EXPECT_TRUE (s.isDone());
    }
}

TEST (CutoffSmoother, SmallRetargetDuringAGlideKeepsGliding)
{
    auto s = settledAt (20000.0f);
    s.setTarget (1000.0f);
    for (int i = 0; i < 10; ++i)
        s.advance();
    const auto midway = s.getCurrent();

    // Current and target are still far apart, so even a 0.5 Hz change of target starts a fresh
    // 128-sample glide from where the value stands, and nothing jumps.
    s.setTarget (1000.5f);
    EXPECT_FALSE (s.isDone());
    EXPECT_EQ (s.getCurrent(), midway);
    EXPECT_FLOAT_EQ (s.advance(), midway + (1000.5f - midway) / 128.0f);
}
