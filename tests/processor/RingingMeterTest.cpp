// The processor publishes each resonator's ringing while an editor looks, at most every 256 samples, without
// allocating or locking on the audio thread.
#include "processor/CorvelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nv::corvel;

using namespace testing_support;

namespace
{
    // A prepared stereo processor at 48 kHz whose buffer holds one block of the given size.
    struct Playing
    {
        explicit Playing (int blockSize) : buffer (2, blockSize)
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
            processor.prepareToPlay (48000.0, blockSize);
            meter().acquire(); // whatever preparing left
        }

        ~Playing() { processor.releaseResources(); }

        nv::corvel::RingingMeter& meter() { return processor.getRingingMeter(); }

        // Puts the impulse on the first sample of both channels and zeros elsewhere; the default
        // gives a silent block.
        void block (float impulse = 0.0f)
        {
            buffer.clear();
            buffer.setSample (0, 0, impulse);
            buffer.setSample (1, 0, impulse);
            processor.processBlock (buffer, midi);
        }

        CorvelProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
} // namespace

// With 64-sample blocks it takes four blocks to reach 256 samples: three blocks (192 samples) must
// not publish, and the fourth must.
TEST (RingingMeter, MeasuresOnlyWhileSomeoneLooksAndAtMostEvery256Samples)
{
    Playing p (64);
    p.block (1.0f);

    for (int b = 0; b < 8; ++b)
        p.block();

    // Nine blocks have run with no viewer, and none of them published.
    EXPECT_FALSE (p.meter().acquire()) << "nobody looks";

    p.meter().addViewer();
    p.meter().addViewer();
    p.meter().removeViewer();
    // Two viewers added and one removed leaves one viewer.
    ASSERT_TRUE (p.meter().isWanted()) << "one viewer is left";

    for (int b = 0; b < 3; ++b)
    {
        p.block();
        EXPECT_FALSE (p.meter().acquire()) << "after " << (b + 1) * 64 << " samples";
    }

    p.block();
    ASSERT_TRUE (p.meter().acquire()) << "after 256 samples";

    const auto& snapshot = p.meter().latest();
    // The snapshot holds one amplitude per mode that the numModes parameter asks for.
    const auto count = (int) p.processor.getParams().numModes->getValue();
    ASSERT_EQ (snapshot.count, count);

    int ringing = 0;

    for (int i = 0; i < snapshot.count; ++i)
    {
        EXPECT_TRUE (std::isfinite (snapshot.amplitudes[(size_t) i]) && snapshot.amplitudes[(size_t) i] >= 0.0f) << i;
        ringing += snapshot.amplitudes[(size_t) i] > 0.0f ? 1 : 0;
    }

    // After the impulse, more than half of the resonators must still ring.
    EXPECT_GT (ringing, count / 2);

    p.meter().removeViewer();
    p.meter().removeViewer(); // one too many: never below zero
    p.meter().addViewer();
    EXPECT_TRUE (p.meter().isWanted());
}

// Once both banks rest, one snapshot of zeros is published and then nothing more until input
// returns.
TEST (RingingMeter, ASilentPluginAtRestPublishesItsSilenceOnce)
{
    Playing p (256);
    p.meter().addViewer();
    p.block (1.0f);
    ASSERT_TRUE (p.meter().acquire());

    // Silence until the banks rest, then one more snapshot of zeros and no more.
    for (int b = 0; b < 48000 * 60 / 256 && ! (p.processor.getBank (0).isAtRest() && p.processor.getBank (1).isAtRest()); ++b)
    {
        p.block();
        p.meter().acquire();
    }

    ASSERT_TRUE (p.processor.getBank (0).isAtRest());
    p.block();
    p.meter().acquire();
    const auto& snapshot = p.meter().latest();

    for (int i = 0; i < snapshot.count; ++i)
        ASSERT_EQ (snapshot.amplitudes[(size_t) i], 0.0f) << i;

    // These two blocks total 512 samples, past the 256-sample interval, yet nothing may be
    // published.
    p.block();
    p.block();
    EXPECT_FALSE (p.meter().acquire());

    p.block (0.5f);
    EXPECT_TRUE (p.meter().acquire()) << "new input is shown again";
}

// A thousand modes and an impulse every eighth block: each of the 40 blocks of 256 samples must
// publish, and none may allocate or lock.
TEST (RingingMeter, MeasuringAllocatesNothingAndTakesNoLock)
{
    Playing p (256);
    p.meter().addViewer();
    // The mode change and the first impulse block run before the counters exist, so their work is
    // not counted.
    p.processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 1000.0);
    p.block (1.0f);

    const ScopedAllocationCounter allocations;
    const ScopedLockCounter locks;
    int published = 0;

    for (int b = 0; b < 40; ++b)
    {
        p.block (b % 8 == 0 ? 1.0f : 0.0f);
        published += p.meter().acquire() ? 1 : 0;
    }

    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (locks.count(), 0u);
    EXPECT_EQ (published, 40);
}
