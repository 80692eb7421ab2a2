/*
 * Defines the pthread mutex, read-write lock, spin lock and semaphore entry points in the test
 * binary itself, so that each call bumps a per-thread tally, optionally prints a back trace, then
 * forwards to the next definition found by dlsym. ScopedLockCounter records the tally at
 * construction and reports the growth. Under ThreadSanitizer the replacements are compiled out,
 * the tally stays at zero and isCounting says so.
 */
#include "support/LockCounter.h"

#if defined(__SANITIZE_THREAD__)
    // GCC announces ThreadSanitizer with this macro, Clang through __has_feature.
    #define CORVEL_COUNT_LOCKS 0
#elif defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define CORVEL_COUNT_LOCKS 0
    #endif
#endif
#ifndef CORVEL_COUNT_LOCKS
    // Counting is on unless a sanitizer switched it off above.
    #define CORVEL_COUNT_LOCKS 1
#endif

#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace
{
    thread_local std::size_t locksOnThisThread = 0;
    thread_local int countersOnThisThread = 0;
    // Set while printing, so a lock taken by backtrace does not trace again.
    thread_local bool tracing = false;

    // With CORVEL_LOCK_TRACE set, each lock taken under a counter prints where it was taken, to find the culprit.
    void traceLock()
    {
        static const bool wanted = std::getenv ("CORVEL_LOCK_TRACE") != nullptr;

        // Only locks taken while a counter lives on this thread are traced.
        if (! wanted || countersOnThisThread == 0 || tracing)
            return;

        tracing = true;
        void* frames[24];
        // Written straight to descriptor 2, standard error.
        backtrace_symbols_fd (frames, backtrace (frames, 24), 2);
        ::write (2, "--\n", 3);
        tracing = false;
    }
}

#if CORVEL_COUNT_LOCKS
// The test binary's definitions win over the C library's; each counts, then calls the next definition.
namespace
{
    template <typename Function>
    Function next (const char* name)
    {
        // RTLD_NEXT finds the definition after this binary's, the C library's one.
        return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }

    template <typename Function, typename... Args>
    int counted (Function& real, const char* name, Args... args)
    {
        // Looked up on first use and kept in the pointer passed by reference.
        if (real == nullptr)
            real = next<Function> (name);

        // Counted before the call, so a failed try still counts.
        ++locksOnThisThread;
        traceLock();
        return real (args...);
    }

    using MutexFn = int (*) (pthread_mutex_t*);
    using RwFn = int (*) (pthread_rwlock_t*);
    using SpinFn = int (*) (pthread_spinlock_t*);
    using SemFn = int (*) (sem_t*);
    using SemTimedFn = int (*) (sem_t*, const timespec*);
    using MutexTimedFn = int (*) (pthread_mutex_t*, const timespec*);

    // Namespace-scope pointers start as nullptr, which triggers the first lookup.
    MutexFn realMutexLock, realMutexTryLock;
    MutexTimedFn realMutexTimedLock;
    RwFn realRdLock, realWrLock, realTryRdLock, realTryWrLock;
    SpinFn realSpinLock, realSpinTryLock;
    SemFn realSemWait, realSemTryWait;
    SemTimedFn realSemTimedWait;
}

// C linkage so these names replace the C library's symbols.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m) { return counted (realMutexLock, "pthread_mutex_lock", m); }
    int pthread_mutex_trylock (pthread_mutex_t* m) { return counted (realMutexTryLock, "pthread_mutex_trylock", m); }
    int pthread_mutex_timedlock (pthread_mutex_t* m, const timespec* t) { return counted (realMutexTimedLock, "pthread_mutex_timedlock", m, t); }
    int pthread_rwlock_rdlock (pthread_rwlock_t* l) { return counted (realRdLock, "pthread_rwlock_rdlock", l); }
    int pthread_rwlock_wrlock (pthread_rwlock_t* l) { return counted (realWrLock, "pthread_rwlock_wrlock", l); }
    int pthread_rwlock_tryrdlock (pthread_rwlock_t* l) { return counted (realTryRdLock, "pthread_rwlock_tryrdlock", l); }
    int pthread_rwlock_trywrlock (pthread_rwlock_t* l) { return counted (realTryWrLock, "pthread_rwlock_trywrlock", l); }
    int pthread_spin_lock (pthread_spinlock_t* l) { return counted (realSpinLock, "pthread_spin_lock", l); }
    int pthread_spin_trylock (pthread_spinlock_t* l) { return counted (realSpinTryLock, "pthread_spin_trylock", l); }
    int sem_wait (sem_t* s) { return counted (realSemWait, "sem_wait", s); }
    int sem_trywait (sem_t* s) { return counted (realSemTryWait, "sem_trywait", s); }
    int sem_timedwait (sem_t* s, const timespec* t) { return counted (realSemTimedWait, "sem_timedwait", s, t); }
}
#endif

namespace testing_support
{
    ScopedLockCounter::ScopedLockCounter() : startCount (locksOnThisThread) { ++countersOnThisThread; }
    ScopedLockCounter::~ScopedLockCounter() { --countersOnThisThread; }
    // Growth since construction.
    std::size_t ScopedLockCounter::count() const { return locksOnThisThread - startCount; }
    // Fixed at build time by the sanitizer check above.
    bool ScopedLockCounter::isCounting() { return CORVEL_COUNT_LOCKS != 0; }
}
