// Switching the output filters back on is as smooth as any other parameter move: no step at the switch.
#include "dsp/NvDelayHPLPFiltersSerie12dB.h"
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    const auto nearASwitchOn = [&switchesOn] (size_t i)
    {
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

// With settled cut-offs both channels go through one fused loop; it must filter exactly as the filter pair does
// sample by sample. Width 100 %, dry off and wet at 0 dB leave the filtered wet signal alone at the output.
TEST (FilterSwitch, SettledFiltersFilterExactlyAsTheFilterPair)
{
    constexpr int blockSize = 300, blocks = 40;
    constexpr double fs = 48000.0;
    const auto render = [&] (bool filtersOn)
    {
        CorvelProcessor processor;
        auto& params = processor.getParams();
        params.width->setValue (Param::fromHost, nullptr, 100.0);
        params.bypassDrySignal->setValue (Param::fromHost, nullptr, 1.0);
        params.wet->setValue (Param::fromHost, nullptr, 0.0);
        params.hipassFreq->setValue (Param::fromHost, nullptr, 150.0);
        params.lowpassFreq->setValue (Param::fromHost, nullptr, 3000.0);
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
        pair.getHighPass().setCutoff (150.0f);
        pair.getLowPass().setCutoff (3000.0f);

        for (int i = 0; i < raw.getNumSamples(); ++i)
            ASSERT_EQ (filtered.getSample (ch, i), pair.processSample (raw.getSample (ch, i))) << "channel " << ch << ", sample " << i;
    }
}
