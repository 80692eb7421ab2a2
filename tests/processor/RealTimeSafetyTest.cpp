#include "processor/CorvelProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Host automation and MIDI arrive on the audio thread: processing, controllers, learn, program changes and every
// parameter-driven rebuild must not allocate.
TEST (RealTimeSafety, ProcessingAndAutomationAllocateNothing)
{
    constexpr int blockSize = 480;
    CorvelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);

    const auto fill = [&] (bool silent) {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, silent ? 0.0f : random.nextFloat() - 0.5f);
    };

    processor.setMidiEnabled (true);
    processor.setMidiProgramChangeEnabled (true);
    processor.getMidiMapper().setMapping (7, "width");
    processor.getMidiMapper().setMapping (8, "numModes");
    processor.startMidiLearn (processor.getParams().masterDecay);
    midi.ensureSize (1024);

    fill (false);
    processor.processBlock (buffer, midi);

    const testing_support::ScopedAllocationCounter allocations;

    for (int block = 0; block < 40; ++block)
    {
        for (int index = 0; index < 15; ++index)
            processor.setParameter (index, random.nextFloat());

        midi.clear();
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7 + block % 2, block * 3 % 128), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 20, block % 128), 5);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 4), 9);

        fill (block % 3 == 0);
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocations.count(), 0u);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
