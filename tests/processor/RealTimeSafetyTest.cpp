#include "processor/CorvelProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Host automation may arrive on the audio thread: processing and every parameter-driven rebuild must not allocate.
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

    fill (false);
    processor.processBlock (buffer, midi);

    const testing_support::ScopedAllocationCounter allocations;

    for (int block = 0; block < 40; ++block)
    {
        for (int index = 0; index < 15; ++index)
            processor.setParameter (index, random.nextFloat());

        fill (block % 3 == 0);
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (allocations.count(), 0u);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
