// Hosts automate every parameter at once, in any combination: the output stays finite whatever they send.
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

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
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    processor.processBlock (buffer, midi);
    ASSERT_GT (buffer.getMagnitude (0, 256), 0.0f);

    processor.releaseResources();
    processor.prepareToPlay (48000.0, 256);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}
