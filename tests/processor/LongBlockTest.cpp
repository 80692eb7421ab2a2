// A host block longer than the size announced to prepareToPlay goes through without allocating, and sounds as if the
// processor had been prepared for it (with no parameter moving inside the block).
#include "processor/CorvelProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using namespace testing_support;

TEST (LongBlocks, ABlockLongerThanPreparedIsProcessedInSlicesWithoutAllocating)
{
    constexpr int longBlock = 4096 + 300;
    CorvelProcessor announcedShort, announcedLong;
    announcedShort.setPlayConfigDetails (2, 2, 48000.0, 256);
    announcedShort.prepareToPlay (48000.0, 256); // work buffers of 512 samples: nine slices a block
    announcedLong.setPlayConfigDetails (2, 2, 48000.0, longBlock);
    announcedLong.prepareToPlay (48000.0, longBlock);

    juce::AudioBuffer<float> a (2, longBlock), b (2, longBlock);
    juce::MidiBuffer midi;

    // A first short block takes the spectrum over in both alike: a hand-over glides over the block it arrives in.
    for (auto* p : { &announcedShort, &announcedLong })
    {
        juce::AudioBuffer<float> first (2, 256);
        first.clear();
        p->processBlock (first, midi);
    }

    juce::Random random (11);
    std::size_t allocations = 0;

    for (int block = 0; block < 6; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < longBlock; ++i)
                a.setSample (ch, i, block < 3 ? 0.5f * (random.nextFloat() - 0.5f) : 0.0f);

        b.makeCopyOf (a, true);

        {
            const ScopedAllocationCounter counter;
            announcedShort.processBlock (a, midi);
            allocations += counter.count();
        }

        announcedLong.processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < longBlock; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "block " << block << ", channel " << ch << ", sample " << i;
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (a.getMagnitude (0, longBlock), 0.0f) << "the tail rings on";
}
