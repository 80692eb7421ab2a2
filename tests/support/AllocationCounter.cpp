/*
 * Replaces the global operator new and delete so that each counted allocation bumps a per-thread
 * tally before going to malloc or aligned_alloc. A ScopedAllocationCounter records the tally when
 * it is built and reports the growth since then. While at least one counter lives on a thread, the
 * trace switch prints a back trace per allocation.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace
{
    // Only the counting thread's allocations matter: JUCE's own threads may allocate meanwhile.
    thread_local std::size_t allocationsOnThisThread = 0;
    // Live counters on this thread; tracing runs only while one exists.
    thread_local int countersOnThisThread = 0;
    // Set while printing, so an allocation made by backtrace itself does not trace again.
    thread_local bool tracing = false;

    // CORVEL_ALLOC_TRACE prints where each allocation under a counter comes from.
    void traceAllocation()
    {
        // Read once, on the first allocation.
        static const bool enabled = std::getenv ("CORVEL_ALLOC_TRACE") != nullptr;

        if (! enabled || countersOnThisThread == 0 || tracing)
            return;

        tracing = true;
        void* frames[24];
        const auto n = backtrace (frames, 24);
        backtrace_symbols_fd (frames, n, STDERR_FILENO);
        const char separator[] = "----\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, separator, sizeof (separator) - 1);
        tracing = false;
    }

    void* allocate (std::size_t size)
    {
        ++allocationsOnThisThread;
        traceAllocation();
        // Size 0 still gets a distinct pointer.
        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        ++allocationsOnThisThread;
        traceAllocation();
        const auto a = static_cast<std::size_t> (alignment);
        // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at 64 rounds to
        // (10 + 63) / 64 * 64 = 64.
        if (auto* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms go straight to malloc, bypassing the tally.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form frees with free, since both malloc and aligned_alloc memory are released that
// way.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace testing_support
{
    // Counters may nest; each one measures from its own start.
    ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocationsOnThisThread) { ++countersOnThisThread; }
    ScopedAllocationCounter::~ScopedAllocationCounter() { --countersOnThisThread; }
    std::size_t ScopedAllocationCounter::count() const { return allocationsOnThisThread - startCount; }
}
