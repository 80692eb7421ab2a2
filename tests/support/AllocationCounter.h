#pragma once

#include <atomic>
#include <cstddef>

namespace testing_support
{
    /** Counts global heap allocations made on the calling thread while alive. */
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter();
        ~ScopedAllocationCounter();

        std::size_t count() const;

    private:
        std::size_t startCount;
    };
}
