/*
 * Tests a switchable wrapper around a high-pass/low-pass pair: switching off or on cross-fades
 * linearly over 256 samples between the filtered and the dry signal, selecting another filter
 * cross-fades between the two filters' outputs, and once faded out the wrapper leaves blocks
 * untouched and reports idle. The fixture holds one wrapper with a single 200 Hz / 2 kHz pair, a
 * bare reference pair with the same settings and 8192 samples of seeded noise. runOn walks a
 * shared position through that noise, while processInBlocks reads from it without moving it, so
 * tests that mix the two move position themselves. Allocation counters check that processing,
 * resets and oversized blocks never allocate.
 */
#include "framework/dsp/NvDelayHPLPFiltersSerie12dB.h"
#include "framework/dsp/SwitchableFilter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    using Pair = skelda::NvDelayHPLPFiltersSerie12dB;

    constexpr float fs = 48000.0f;
    // The fade length the tests expect: for example, 128 samples into a fade-in the mix must be
    // 128 / 256 = 0.5.
    constexpr int fadeLength = 256;

    // The pair is returned as a unique_ptr so that it can be moved into addFilter, or kept as a
    // bare reference that sees the same input.
    std::unique_ptr<Pair> makePair (float hp, float lp)
    {
        auto pair = std::make_unique<Pair>();
        pair->prepare (512, fs);
        pair->getHighPass().setCutoff (hp);
        pair->getLowPass().setCutoff (lp);
        return pair;
    }

    struct SwitchableFilterTest : testing::Test
    {
        SwitchableFilterTest()
        {
            filter.addFilter (makePair (200.0f, 2000.0f));
            filter.prepare (512, fs);

            // A fixed seed makes every run see the same noise.
            std::mt19937 rng (1234);
            std::uniform_real_distribution<float> d (-1.0f, 1.0f);
            for (auto& x : input)
                x = d (rng);
        }

        // The static_cast assumes that the filter at this index is a Pair, which holds here
        // because every filter is added through makePair.
        static Pair& pairIn (skelda::SwitchableFilter& f, int index) { return *static_cast<Pair*> (f.getFilter (index)); }

        /** Runs the filter switched on, the way the processor does, alongside the reference. */
        void runOn (int n)
        {
            // Exact equality: while the wrapper is on and not fading, its output must match the
            // bare pair bit for bit. This only holds while both have seen the same samples, which
            // is why position is shared.
            for (int i = 0; i < n; ++i, ++position)
                ASSERT_EQ (filter.processSample (input[position]), reference->processSample (input[position]));
        }

        /** Switched on and through its fade-in, with both filters cleared afterwards. */
        void switchOnAndSettle()
        {
            filter.setOn (true);

            // Zeros carry the wrapper through its whole fade-in. Both filters are then reset, so
            // later comparisons start with both from a cleared state.
            for (int i = 0; i < fadeLength; ++i)
                filter.processSample (0.0f);

            filter.reset();
            reference->reset();
        }

        std::vector<float> processInBlocks (int total, int blockSize)
        {
            // Copies total samples starting at position and filters them in place; position is
            // left unchanged.
            std::vector<float> out (input.begin() + static_cast<std::ptrdiff_t> (position), input.begin() + static_cast<std::ptrdiff_t> (position + static_cast<size_t> (total)));
            for (int start = 0; start < total; start += blockSize)
                filter.processBlock (out.data() + start, std::min (blockSize, total - start));
            return out;
        }

        skelda::SwitchableFilter filter;
        std::unique_ptr<Pair> reference = makePair (200.0f, 2000.0f);
        std::vector<float> input = std::vector<float> (8192);
        size_t position = 0;
    };
}

TEST_F (SwitchableFilterTest, SwitchingOffFadesLinearlyToDryThenLeavesBlocksUntouched)
{
    for (const auto blockSize : { 512, 256, 100, 64, 1 })
    {
        SCOPED_TRACE (blockSize);
        switchOnAndSettle();
        // Each block size starts again from the first input sample against a freshly reset
        // reference.
        position = 0;
        runOn (300);
        ASSERT_EQ (filter.getMix(), 1.0f);

        filter.setOn (false);
        const auto out = processInBlocks (1024, blockSize);

        for (int i = 0; i < fadeLength; ++i)
        {
            const auto x = input[position + (size_t) i];
            // The mix for sample i is 1 - i/256: the first sample is fully filtered, and at i =
            // 128 the output is halfway between filtered and dry.
            const auto mix = 1.0f - (float) i / (float) fadeLength;
            // The reference carries on from the 300 samples runOn gave it, so its state matches
            // the wrapper's filter.
            const auto expected = mix * reference->processSample (x) + (1.0f - mix) * x;
            ASSERT_NEAR (out[(size_t) i], expected, 1.0e-6f) << i;
        }

        // Past the fade, output must equal input exactly, whatever the block size.
        for (int i = fadeLength; i < 1024; ++i)
            ASSERT_EQ (out[(size_t) i], input[position + (size_t) i]) << i;

        EXPECT_TRUE (filter.isIdle());
        EXPECT_FALSE (filter.isFading());
        EXPECT_EQ (filter.getMix(), 0.0f);
    }
}

// Switching back on starts from cleared filters and fades in from the input, as switching off fades out to it: the
// filters' state from before they went idle never reaches the output.
TEST_F (SwitchableFilterTest, SwitchingOnFadesInFromClearedFiltersThroughProcessSample)
{
    runOn (300);
    filter.setOn (false);
    processInBlocks (512, 512);
    // processInBlocks does not advance position, so it is moved past the 512 samples used here,
    // which is more than the whole fade-out.
    position += 512;
    ASSERT_TRUE (filter.isIdle());

    // The reference is cleared because the wrapper is expected to fade in from cleared filters.
    reference->reset();
    filter.setOn (true);
    EXPECT_FALSE (filter.isIdle());

    for (int i = 0; i < fadeLength; ++i, ++position)
    {
        const auto x = input[position];
        // Here the mix rises as i/256, so the first sample is the dry input.
        const auto mix = (float) i / (float) fadeLength;
        ASSERT_NEAR (filter.processSample (x), mix * reference->processSample (x) + (1.0f - mix) * x, 1.0e-6f) << i;
    }

    EXPECT_EQ (filter.getMix(), 1.0f);
    EXPECT_FALSE (filter.isFading());
    // Once the fade-in ends, the wrapper must again match the bare pair exactly.
    runOn (64);
}

TEST_F (SwitchableFilterTest, SwitchingOffAfterAPartialSwitchOnStartsFromTheMixReached)
{
    runOn (300);
    filter.setOn (false);
    processInBlocks (512, 512);
    filter.setOn (true);

    for (int i = 0; i < 128; ++i)
        filter.processSample (input[position++]);

    // 128 of the 256 fade-in samples give a mix of exactly 0.5.
    ASSERT_EQ (filter.getMix(), 0.5f);

    filter.setOn (false);
    auto probe = std::vector<float> (1, 1.0f);
    filter.processBlock (probe.data(), 1);
    // The fade-out starts from the mix already reached and steps down by 1/256 per sample: 0.5 -
    // 0.00390625 after one sample.
    EXPECT_EQ (filter.getMix(), 0.5f - 0.5f / (float) fadeLength);
}

TEST_F (SwitchableFilterTest, ResetKeepsTheOnOffStateAndTheMix)
{
    runOn (300);
    filter.setOn (false);
    processInBlocks (100, 100);
    const auto mix = filter.getMix();
    // 100 samples into the fade-out: 1 - 100/256 = 0.609375.
    ASSERT_EQ (mix, 1.0f - 100.0f / (float) fadeLength);

    filter.reset();
    EXPECT_FALSE (filter.isOn());
    EXPECT_TRUE (filter.isFading());
    EXPECT_EQ (filter.getMix(), mix);

    // 100 + 156 = 256 samples finish the fade, so the wrapper goes idle.
    processInBlocks (156, 156);
    EXPECT_TRUE (filter.isIdle());
}

TEST_F (SwitchableFilterTest, SelectingAnotherFilterCrossFadesOver256Samples)
{
    for (const auto blockSize : { 100, 1 })
    {
        SCOPED_TRACE (blockSize);
        skelda::SwitchableFilter f;
        f.addFilter (makePair (200.0f, 2000.0f));
        f.addFilter (makePair (50.0f, 8000.0f));
        f.prepare (512, fs);
        auto a = makePair (200.0f, 2000.0f), b = makePair (50.0f, 8000.0f);

        f.selectFilter (1);
        EXPECT_EQ (f.getCurrentFilter(), f.getFilter (1));

        std::vector<float> out (input.begin(), input.begin() + 600);
        for (size_t start = 0; start < out.size(); start += (size_t) blockSize)
        {
            const auto n = std::min ((size_t) blockSize, out.size() - start);
            if (blockSize == 1)
                out[start] = f.processSample (out[start]);
            else
                f.processBlock (out.data() + start, (int) n);
        }

        for (size_t i = 0; i < out.size(); ++i)
        {
            const auto ya = a->processSample (input[i]), yb = b->processSample (input[i]);
            // Both references run from sample 0, so the cross-fade blends two fully warmed-up
            // outputs: all of filter 0 at i = 0, moving linearly to filter 1 alone from i = 256
            // on.
            const auto expected = i < 256 ? ya + (yb - ya) * (float) i / 256.0f : yb;
            ASSERT_NEAR (out[i], expected, 1.0e-6f) << i;
        }
    }
}

// The wrapper prepared for 512 samples gets a 3000-sample block. It must allocate nothing and give
// the same samples as one prepared for 4096.
TEST_F (SwitchableFilterTest, BlockLargerThanPreparedGivesTheSameOutputWithoutAllocating)
{
    skelda::SwitchableFilter big;
    big.addFilter (makePair (200.0f, 2000.0f));
    big.prepare (4096, fs);

    for (const auto on : { true, false })
    {
        filter.setOn (on);
        big.setOn (on);
        std::vector<float> a (input.begin(), input.begin() + 3000), b = a;

        testing_support::ScopedAllocationCounter counter;
        filter.processBlock (a.data(), 3000);
        EXPECT_EQ (counter.count(), 0u);

        big.processBlock (b.data(), 3000);
        EXPECT_EQ (a, b);
        // With the wrapper switched off, the 256-sample fade ends well inside the 3000 samples, so
        // it is idle afterwards.
        EXPECT_EQ (filter.isIdle(), ! on);
    }
}

TEST_F (SwitchableFilterTest, ProcessingNeverAllocates)
{
    skelda::SwitchableFilter two;
    two.addFilter (makePair (200.0f, 2000.0f));
    two.addFilter (makePair (50.0f, 8000.0f));
    two.prepare (512, fs);
    auto block = std::vector<float> (input.begin(), input.begin() + 512);

    testing_support::ScopedAllocationCounter counter;
    for (auto* f : { &filter, &two })
    {
        // Selecting filter 1 in the two-filter wrapper starts a cross-fade, so the counted scope
        // also covers that path.
        f->selectFilter (f == &two ? 1 : 0);
        for (auto& x : block)
            x = f->processSample (x);
        f->setOn (false);
        f->processBlock (block.data(), 512);
        f->processBlock (block.data(), 100);
        f->setOn (true);
        f->processBlock (block.data(), 512);
        // Changing a cut-off and resetting also happen inside the counted scope and must not
        // allocate either.
        pairIn (*f, 0).getLowPass().setCutoff (5000.0f);
        f->reset();
    }
    EXPECT_EQ (counter.count(), 0u);
}

// The processor runs settled filters block by block and gliding ones sample by sample: both must give the same samples.
TEST_F (SwitchableFilterTest, BlocksAndSingleSamplesGiveTheSameSamplesOnceSettled)
{
    switchOnAndSettle();
    skelda::SwitchableFilter twin;
    twin.addFilter (makePair (200.0f, 2000.0f));
    twin.prepare (512, fs);
    twin.setOn (true);

    std::vector<float> blocks (input.begin(), input.begin() + 4096);

    // 300 does not divide 4096, so the last block is 196 samples long and the block path is also
    // checked on a short final block.
    for (int start = 0; start < 4096; start += 300)
        twin.processBlock (blocks.data() + start, std::min (300, 4096 - start));

    for (size_t i = 0; i < 4096; ++i)
        ASSERT_EQ (filter.processSample (input[i]), blocks[i]) << i;
}
