#pragma once

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <atomic>
#include <functional>
#include <thread>

namespace testing_support
{
    /** Heap allocations and locks taken on an audio thread. */
    struct AudioThreadCounts
    {
        std::size_t allocations = 0, locks = 0;
    };

    /** Runs processBlock (0) to processBlock (blocks - 1) on a thread of its own, as a host's audio thread is, and
        counts that thread's allocations and locks alone. Meanwhile the calling thread runs meanwhile (0),
        meanwhile (1)... until the blocks are done, or, without it, just waits for them. */
    inline AudioThreadCounts countOnAudioThread (int blocks, const std::function<void (int block)>& processBlock,
                                                 const std::function<void (int round)>& meanwhile = {})
    {
        AudioThreadCounts counts;
        std::atomic<bool> done { false };

        std::thread audio ([&] {
            const ScopedAllocationCounter allocations;
            const ScopedLockCounter locks;

            for (int block = 0; block < blocks; ++block)
                processBlock (block);

            counts.allocations = allocations.count();
            counts.locks = locks.count();
            done.store (true);
        });

        if (meanwhile)
            for (int round = 0; ! done.load(); ++round)
                meanwhile (round);

        audio.join();
        return counts;
    }
}
