#pragma once

#include <cstddef>

namespace testing_support
{
    /** Counts mutex, read-write lock, spin lock and semaphore acquisitions (tries included) made through pthreads on
        the calling thread while alive. Under ThreadSanitizer, which owns those functions, it counts nothing. */
    class ScopedLockCounter
    {
    public:
        ScopedLockCounter();

        std::size_t count() const;
        /** False when the build cannot see lock calls (ThreadSanitizer). */
        static bool isCounting();

    private:
        std::size_t startCount;
    };
}
