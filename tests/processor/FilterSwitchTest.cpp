// Switching the output filters back on is as smooth as any other parameter move: no step at the switch.
#include "dsp/CutoffSmoother.h"
#include "framework/dsp/NvDelayHPLPFiltersSerie12dB.h"
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace nv::corvel;

using skelda::Param;

TEST (FilterSwitch, SwitchingTheFiltersBackOnDoesNotClick)
{
    constexpr int blockSize = 256, togglePeriod = 40, warmUpBlocks = 200, toggles = 8;
    constexpr double fs = 48000.0;
    CorvelProcessor processor;
    processor.setPlayConfigDetails (2, 2, fs, blockSize);
    processor.prepareToPlay (fs, blockSize);
    processor.getParams().constraintActive->setValue (Param::fromHost, nullptr, 1.0);
    processor.getParams().bypassDrySignal->setValue (Param::fromHost, nullptr, 1.0);
    // A band that the sine passes: the switch itself, not the filtering, is under test.
    processor.getParams().hipassFreq->setValue (Param::fromHost, nullptr, 60.0);
    processor.getParams().lowpassFreq->setValue (Param::fromHost, nullptr, 8000.0);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> out;
    std::vector<size_t> switchesOn;
    double phase = 0.0;

    for (int block = 0; block < warmUpBlocks + toggles * togglePeriod; ++block)
    {
        if (block >= warmUpBlocks && (block - warmUpBlocks) % togglePeriod == 0)
        {
            const bool bypass = ((block - warmUpBlocks) / togglePeriod) % 2 == 0;
            processor.getParams().bypassFilter->setValue (Param::fromHost, nullptr, bypass ? 1.0 : 0.0);

            if (! bypass)
                switchesOn.push_back (out.size());
        }

        for (int i = 0; i < blockSize; ++i, phase += 220.0 / fs)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * phase));

        processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    // The second difference: a step shows as a spike far above the sine's own curvature.
    const auto secondDifference = [&out] (size_t i) { return std::abs (out[i] - 2.0f * out[i - 1] + out[i - 2]); };
    const auto nearASwitchOn = [&switchesOn] (size_t i) {
        for (auto s : switchesOn)
            if (i + 8 >= s && i < s + 512)
                return true;
        return false;
    };

    float elsewhere = 0.0f, atSwitches = 0.0f;

    for (size_t i = (size_t) warmUpBlocks * blockSize; i < out.size(); ++i)
        (nearASwitchOn (i) ? atSwitches : elsewhere) = std::max (nearASwitchOn (i) ? atSwitches : elsewhere, secondDifference (i));

    ASSERT_GT (elsewhere, 0.0f);
    ASSERT_EQ (switchesOn.size(), (size_t) toggles / 2);
    EXPECT_LT (20.0f * std::log10 (atSwitches / elsewhere), 6.0f) << "dB above the largest second difference elsewhere";
}

// Settled channels go through a fused stereo kernel, gliding ones sample by sample with the right channel borrowing
// the left one's coefficients; all of it must filter exactly as one filter pair per channel, fed the same glides
// sample by sample. Width 100 %, dry off and wet at 0 dB leave the filtered wet signal alone at the output.
TEST (FilterSwitch, SettledAndGlidingFiltersFilterExactlyAsTheFilterPair)
{
    constexpr int blockSize = 300, blocks = 40;
    constexpr double fs = 48000.0;

    // Cut-offs from a block on: short glides (1 Hz steps), full 128-sample ramps, one that ends exactly at a block's
    // end and moves of both at once.
    struct Move
    {
        int block;
        float hipass, lowpass;
    };
    const std::vector<Move> moves {
        { 0, 150.0f, 3000.0f },
        { 5, 170.0f, 3000.0f },
        { 9, 900.0f, 1200.0f },
        { 10, 120.0f, 5000.0f },
        { 14, 120.0f, 20000.0f },
        { 20, 300.0f, 2000.0f },
        { 21, 301.0f, 2000.0f },
        { 30, 40.0f, 9000.0f },
    };
    const auto render = [&] (bool filtersOn) {
        CorvelProcessor processor;
        auto& params = processor.getParams();
        params.width->setValue (Param::fromHost, nullptr, 100.0);
        params.bypassDrySignal->setValue (Param::fromHost, nullptr, 1.0);
        params.wet->setValue (Param::fromHost, nullptr, 0.0);
        params.hipassFreq->setValue (Param::fromHost, nullptr, moves[0].hipass);
        params.lowpassFreq->setValue (Param::fromHost, nullptr, moves[0].lowpass);
        params.bypassFilter->setValue (Param::fromHost, nullptr, filtersOn ? 0.0 : 1.0);
        processor.setPlayConfigDetails (2, 2, fs, blockSize);
        processor.prepareToPlay (fs, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize), out (2, blockSize * blocks);
        juce::MidiBuffer midi;
        juce::Random random (21);

        // Silence first, so that the bypassed render is past its fade-out before the noise starts.
        for (int b = 0; b < 2; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        for (int b = 0; b < blocks; ++b)
        {
            for (const auto& m : moves)
            {
                if (m.block == b)
                {
                    params.hipassFreq->setValue (Param::fromHost, nullptr, m.hipass);
                    params.lowpassFreq->setValue (Param::fromHost, nullptr, m.lowpass);
                }
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.1f * (random.nextFloat() - 0.5f));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * blockSize, buffer, ch, 0, blockSize);
        }

        return out;
    };

    const auto filtered = render (true), raw = render (false);

    for (int ch = 0; ch < 2; ++ch)
    {
        skelda::NvDelayHPLPFiltersSerie12dB pair;
        pair.prepare (blockSize, (float) fs);
        nv::corvel::CutoffSmoother hipass, lowpass;
        hipass.jumpTo (moves[0].hipass);
        lowpass.jumpTo (moves[0].lowpass);
        pair.getHighPass().setCutoff (moves[0].hipass);
        pair.getLowPass().setCutoff (moves[0].lowpass);

        for (int i = 0; i < raw.getNumSamples(); ++i)
        {
            for (const auto& m : moves)
            {
                if (m.block * blockSize == i)
                {
                    hipass.setTarget (m.hipass);
                    lowpass.setTarget (m.lowpass);
                }
            }

            pair.getHighPass().setCutoff (hipass.advance());
            pair.getLowPass().setCutoff (lowpass.advance());
            ASSERT_EQ (filtered.getSample (ch, i), pair.processSample (raw.getSample (ch, i))) << "channel " << ch << ", sample " << i;
        }
    }
}

// A filter that takes its cut-off from another at the same rate ends up with the coefficients it would compute.
TEST (FilterSwitch, ABorrowedCutoffEqualsAComputedOne)
{
    for (const auto rate : { 44100.0f, 48000.0f })
    {
        for (const auto hz : { 20.0f, 151.25f, 3000.0f, 23999.0f, 40000.0f })
        {
            skelda::NvDelayLowPassFilter12dB leader, computed, borrowed;
            leader.prepare (64, 48000.0f);
            computed.prepare (64, rate);
            borrowed.prepare (64, rate);
            leader.setCutoff (hz);
            computed.setCutoff (hz);
            borrowed.setCutoffAs (leader);
            EXPECT_EQ (borrowed.getEffectiveCutoff(), computed.getEffectiveCutoff()) << rate << " Hz, cut-off " << hz;
            EXPECT_EQ (borrowed.getG(), computed.getG()) << rate << " Hz, cut-off " << hz;
            EXPECT_EQ (borrowed.getA(), computed.getA()) << rate << " Hz, cut-off " << hz;

            for (int i = 0; i < 16; ++i)
                ASSERT_EQ (borrowed.processSample (i == 0 ? 1.0f : 0.0f), computed.processSample (i == 0 ? 1.0f : 0.0f));
        }
    }
}
