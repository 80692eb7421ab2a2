#pragma once

#include <array>
#include <atomic>

namespace skelda
{
    /** Hands whole values from one writer to one reader without locks: the reader always sees a complete, most recent write. */
    template <typename T>
    class TripleBuffer
    {
    public:
        /** Writer side: fill this, then publish. */
        T& writeBuffer() noexcept { return buffers[static_cast<size_t> (back)]; }

        void publish() noexcept { back = middle.exchange (back | dirtyBit) & indexMask; }

        /** Reader side: true when a newer value was taken; readBuffer() then holds it. */
        bool acquire() noexcept
        {
            if ((middle.load() & dirtyBit) == 0)
                return false;

            front = middle.exchange (front) & indexMask;
            return true;
        }

        const T& readBuffer() const noexcept { return buffers[static_cast<size_t> (front)]; }

    private:
        static constexpr int dirtyBit = 4, indexMask = 3;

        std::array<T, 3> buffers {};
        std::atomic<int> middle { 1 };
        int front = 0, back = 2;

        static_assert (std::atomic<int>::is_always_lock_free);
    };
}
