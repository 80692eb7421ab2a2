// Hosts automate every parameter at once, in any combination: the output stays finite whatever they send.
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

// Host indices 0 to 14 each get a new random normalised value before every one of 600 blocks of
// 256 samples; the fixed seed makes a failing block reproducible.
TEST (HostAutomation, EveryParameterMovedAtRandomEveryBlockKeepsTheOutputFinite)
{
    CorvelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::Random random (20261212);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 600; ++block)
    {
        for (int i = 0; i < 15; ++i)
            processor.setParameter (i, random.nextFloat());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

        processor.processBlock (buffer, midi);

        // There is one flag per block, so the first block holding a NaN or an infinity is the one
        // that gets reported.
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));

        ASSERT_TRUE (finite) << "block " << block;
    }
}

// Hosts prepare again before each playback or offline render; what rang before must not ring into it.
TEST (HostAutomation, PreparingAgainStartsFromSilence)
{
    CorvelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    // An impulse goes on both channels; the first block must ring, or the silence checked after
    // preparing again would prove nothing.
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    processor.processBlock (buffer, midi);
    ASSERT_GT (buffer.getMagnitude (0, 256), 0.0f);

    // The processor is released, prepared again and then fed silence: any leftover state would
    // show as a non-zero sample, and the check wants exactly zero.
    processor.releaseResources();
    processor.prepareToPlay (48000.0, 256);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

// A playback at another rate in between leaves no trace: levels, cut-offs and resonators start afresh.
TEST (HostAutomation, AnotherRateInBetweenLeavesNoTrace)
{
    CorvelProcessor processor;
    juce::Random random (4);
    // This is half a second at 44.1 kHz with noise only in its first 441 samples, so most of the
    // render is the tail that follows the noise.
    juce::AudioBuffer<float> input (2, 22050);
    input.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 441; ++i)
            input.setSample (ch, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    const auto render = [&] (double rate) {
        processor.setPlayConfigDetails (2, 2, rate, 512);
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        // The input goes in blocks of 512 with a shorter last one: 22050 = 43 * 512 + 34, so the
        // final block holds 34 samples. setSize with avoidReallocating keeps the buffer's memory.
        for (int position = 0; position < input.getNumSamples(); position += 512)
        {
            const auto n = juce::jmin (512, input.getNumSamples() - position);
            block.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, position, n);
            processor.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, position, block, ch, 0, n);
        }
        // The processor is released after each render, so every render starts from its own
        // prepareToPlay.
        processor.releaseResources();
        return output;
    };

    // The very first block after construction fades the resonators in from the constructed count; start after it.
    render (44100.0);
    const auto first = render (44100.0);
    render (96000.0);
    // A 96 kHz render runs in between, then 44.1 kHz again; the comparison below wants every
    // sample to be bit-identical to the earlier 44.1 kHz render.
    const auto again = render (44100.0);
    float largest = 0.0f;
    int firstDifference = -1;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
        {
            const auto d = std::abs (first.getSample (ch, i) - again.getSample (ch, i));
            // firstDifference keeps the earliest index that differs, counted within its channel,
            // for the failure message.
            if (d > 0.0f && firstDifference < 0)
                firstDifference = i;
            largest = juce::jmax (largest, d);
        }
    EXPECT_EQ (largest, 0.0f) << "first difference at sample " << firstDifference;
}

TEST (HostAutomation, SilenceGivesSilenceAtEveryRateAndBlockSize)
{
    for (const auto rate : { 22050.0, 44100.0, 192000.0 })
        for (const auto blockSize : { 1, 31, 4096 })
        {
            // Prepared at another rate first, as hosts do when they create an instance before knowing the project's.
            CorvelProcessor processor;
            // Each case first prepares at 48 kHz with blocks of 512, before the rate and block
            // size under test.
            processor.setPlayConfigDetails (2, 2, 48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            processor.setPlayConfigDetails (2, 2, rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            float peak = 0.0f;
            bool finite = true;

            // Cleared blocks run until 8192 samples have passed. 8192 is not a multiple of 31, so
            // blocks of 31 run 265 times, which makes 8215 samples.
            for (int position = 0; position < 8192; position += blockSize)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        finite = finite && std::isfinite (buffer.getSample (ch, i));
                        peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
                    }
            }

            EXPECT_TRUE (finite) << rate << " Hz, blocks of " << blockSize;
            // The peak must be exactly zero at every rate and block size, not merely small.
            EXPECT_EQ (peak, 0.0f) << rate << " Hz, blocks of " << blockSize;
        }
}
