#pragma once

#include <cstddef>

namespace testing_support
{
    /** Counts mutex, read-write lock, spin lock and semaphore acquisitions (tries included) made through pthreads on
        the calling thread while alive. Under ThreadSanitizer, which owns those functions, it counts nothing.
        Set CORVEL_LOCK_TRACE to print a back trace of each lock taken under a counter. */
    class ScopedLockCounter
    {
    public:
        ScopedLockCounter();
        ~ScopedLockCounter();
        ScopedLockCounter (const ScopedLockCounter&) = delete;
        ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;

        std::size_t count() const;
        /** False when the build cannot see lock calls (ThreadSanitizer). */
        static bool isCounting();

    private:
        std::size_t startCount;
    };
}
