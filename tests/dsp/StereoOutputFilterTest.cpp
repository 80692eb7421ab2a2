#include "dsp/StereoOutputFilter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using nv::corvel::CutoffSmoother;
using nv::corvel::StereoOutputFilter;

namespace
{
    constexpr float fs = 48000.0f;
    constexpr int maxBlock = 512;

    struct Move
    {
        int sample;
        StereoOutputFilter::Targets targets;
    };

    // Short glides (1 Hz), full ramps, one move of both cut-offs at once and a cut-off above fs/2.
    const std::vector<Move> moves {
        { 0, { 150.0f, 3000.0f, true } },
        { 1500, { 170.0f, 3000.0f, true } },
        { 2700, { 900.0f, 1200.0f, true } },
        { 3000, { 120.0f, 5000.0f, true } },
        { 4200, { 120.0f, 30000.0f, true } },
        { 6000, { 300.0f, 2000.0f, true } },
        { 6300, { 301.0f, 2000.0f, true } },
        { 9000, { 40.0f, 9000.0f, true } },
    };
    constexpr int length = 10000;

    std::vector<float> noise (unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-0.1f, 0.1f);
        std::vector<float> v (length);
        for (auto& x : v)
            x = d (rng);
        return v;
    }

    /** The targets in force from each sample on, as the filter takes them: at the start of a block. */
    std::vector<int> blockStarts (const std::vector<int>& pattern)
    {
        std::vector<int> starts;
        for (int start = 0, i = 0; start < length; start += pattern[(size_t) i++ % pattern.size()])
            starts.push_back (start);
        return starts;
    }

    StereoOutputFilter::Targets targetsAt (int sample)
    {
        auto targets = moves[0].targets;
        for (const auto& m : moves)
            if (m.sample <= sample)
                targets = m.targets;
        return targets;
    }

    /** One filter pair fed the same glides sample by sample: what each channel must give. */
    std::vector<float> reference (const std::vector<float>& input, const std::vector<int>& starts)
    {
        skelda::NvDelayHPLPFiltersSerie12dB pair;
        pair.prepare (maxBlock, fs);
        CutoffSmoother hipass, lowpass;
        hipass.jumpTo (moves[0].targets.hipass);
        lowpass.jumpTo (moves[0].targets.lowpass);
        pair.getHighPass().setCutoff (moves[0].targets.hipass);
        pair.getLowPass().setCutoff (moves[0].targets.lowpass);

        std::vector<float> out (input.size());
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            if (next < starts.size() && starts[next] == i)
            {
                hipass.setTarget (targetsAt (i).hipass);
                lowpass.setTarget (targetsAt (i).lowpass);
                ++next;
            }

            pair.getHighPass().setCutoff (hipass.advance());
            pair.getLowPass().setCutoff (lowpass.advance());
            out[(size_t) i] = pair.processSample (input[(size_t) i]);
        }

        return out;
    }
}

// Gliding channels go sample by sample, the right one borrowing the left one's coefficients; settled ones go through
// the block kernels, both channels fused: whatever the split into blocks, each channel filters exactly as one pair.
TEST (StereoOutputFilter, FiltersEachChannelExactlyAsOnePairFedTheSameGlidesAtAnySplit)
{
    const std::vector<std::vector<int>> splits { { 512 }, { 1 }, { 300 }, { 37, 512, 5, 128 } };
    const std::vector<std::vector<float>> inputs { noise (1), noise (2) };

    for (const int channels : { 2, 1 })
    {
        for (const auto& pattern : splits)
        {
            const auto starts = blockStarts (pattern);
            StereoOutputFilter filter;
            filter.prepare (maxBlock, fs, moves[0].targets);
            juce::AudioBuffer<float> block (2, maxBlock);
            std::vector<std::vector<float>> out (2, std::vector<float> (length));

            for (size_t b = 0; b < starts.size(); ++b)
            {
                const auto n = std::min (length, b + 1 < starts.size() ? starts[b + 1] : length) - starts[b];

                for (int ch = 0; ch < 2; ++ch)
                    block.copyFrom (ch, 0, inputs[(size_t) ch].data() + starts[b], n);

                filter.process (block, channels, n, targetsAt (starts[b]));

                for (int ch = 0; ch < 2; ++ch)
                    std::copy_n (block.getReadPointer (ch), n, out[(size_t) ch].begin() + starts[b]);
            }

            for (int ch = 0; ch < channels; ++ch)
            {
                const auto expected = reference (inputs[(size_t) ch], starts);

                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (out[(size_t) ch][(size_t) i], expected[(size_t) i])
                        << channels << " channel(s), split of " << pattern[0] << "..., channel " << ch << ", sample " << i;
            }

            if (channels == 1)
                EXPECT_EQ (out[1], inputs[1]) << "a channel beyond the count is left alone";
        }
    }
}

// Silence into filters that have settled and rung out stays silence, untouched, until a target moves; switched off, the
// filters rest once their fade is over and pass the signal through.
TEST (StereoOutputFilter, RestsWhenSettledAndRungOutAndPassesThroughWhenOff)
{
    // As on the audio thread: the states then decay to exact zeros.
    const juce::ScopedNoDenormals noDenormals;
    const StereoOutputFilter::Targets on { 100.0f, 5000.0f, true }, moved { 200.0f, 5000.0f, true }, off { 100.0f, 5000.0f, false };
    StereoOutputFilter filter;
    filter.prepare (maxBlock, fs, on);
    juce::AudioBuffer<float> block (2, maxBlock);
    const auto input = noise (3);

    block.copyFrom (0, 0, input.data(), maxBlock);
    block.copyFrom (1, 0, input.data(), maxBlock);
    filter.process (block, 2, maxBlock, on);
    EXPECT_FALSE (filter.isResting (2, on)) << "ringing after noise";

    int blocks = 0;
    for (; ! filter.isResting (2, on) && blocks < 10000; ++blocks)
    {
        block.clear();
        filter.process (block, 2, maxBlock, on);
    }

    ASSERT_TRUE (filter.isResting (2, on)) << "never came to rest on silence";
    block.clear();
    filter.process (block, 2, maxBlock, on);
    EXPECT_TRUE (block.hasBeenCleared()) << "silence through a resting filter is not written";
    EXPECT_FALSE (filter.isResting (2, moved)) << "a new cut-off is to glide to";
    EXPECT_FALSE (filter.isResting (2, off)) << "switching off is to fade";

    for (blocks = 0; ! filter.isResting (2, off) && blocks < 100; ++blocks)
    {
        block.clear();
        filter.process (block, 2, maxBlock, off);
    }

    ASSERT_TRUE (filter.isResting (2, off)) << "the fade-out never ended";
    block.copyFrom (0, 0, input.data(), maxBlock);
    block.copyFrom (1, 0, input.data(), maxBlock);
    filter.process (block, 2, maxBlock, off);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < maxBlock; ++i)
            ASSERT_EQ (block.getSample (ch, i), input[(size_t) i]) << "channel " << ch << ", sample " << i;
}
