#pragma once

#include <array>
#include <atomic>
#include <thread>

namespace skelda
{
    /** Listeners that any thread may call while the message thread adds and removes them: calling neither locks nor
        allocates, and remove returns only once no other thread can still be calling the removed listener, so its
        owner may delete it. Called from the last added to the first; a listener may remove itself while called. */
    template <typename ListenerType, int capacity = 64>
    class RealtimeListenerList
    {
    public:
        /** Message thread. False when the listener is already there or the list is full. */
        bool add (ListenerType* listener)
        {
            if (listener == nullptr || contains (listener))
                return false;

            if (used.load() == capacity)
                compact();

            const auto index = used.load();

            if (index == capacity)
                return false;

            slots[(size_t) index].store (listener);
            used.store (index + 1);
            return true;
        }

        /** Message thread. Waits for the calls that began before the removal and still run on other threads; calls
            that begin later never see the listener, so a thread that calls without pause cannot hold it up. */
        void remove (ListenerType* listener)
        {
            for (int i = used.load(); --i >= 0;)
                if (slots[(size_t) i].load() == listener)
                    slots[(size_t) i].store (nullptr);

            // Each half is drained after new calls were turned to the other one. Both halves, because a call may
            // count itself in a half it read before an earlier removal turned the epoch.
            for (int pass = 0; pass < 2; ++pass)
            {
                const auto old = epoch.fetch_add (1) & 1;
                const auto own = ownCallsInFlight (old);

                while (callsInFlight[(size_t) old].load() > own)
                    std::this_thread::yield();
            }
        }

        bool contains (ListenerType* listener) const
        {
            for (int i = used.load(); --i >= 0;)
                if (slots[(size_t) i].load() == listener)
                    return true;

            return false;
        }

        /** Any thread. Each listener present for the whole call is called at least once. */
        template <typename Callback>
        void call (Callback&& callback)
        {
            const CallScope scope (*this);

            for (int i = used.load(); --i >= 0;)
                if (auto* listener = slots[(size_t) i].load())
                    callback (*listener);
        }

    private:
        // Moves listeners down over the holes, each stored at its new place before its old one is cleared, so a call
        // running meanwhile still meets every listener.
        void compact()
        {
            int target = 0;

            for (int i = 0; i < used.load(); ++i)
            {
                auto* listener = slots[(size_t) i].load();

                if (listener == nullptr)
                    continue;

                if (target != i)
                {
                    slots[(size_t) target].store (listener);
                    slots[(size_t) i].store (nullptr);
                }

                ++target;
            }

            used.store (target);
        }

        // A call counts itself in the half of the epoch it began in, before it reads any slot.
        struct CallScope
        {
            explicit CallScope (RealtimeListenerList& l) : list (l), half (l.epoch.load() & 1)
            {
                list.callsInFlight[(size_t) half].fetch_add (1);

                if (activeCount < maxNesting)
                    active[activeCount] = { &list, half };

                ++activeCount;
            }

            ~CallScope()
            {
                --activeCount;
                list.callsInFlight[(size_t) half].fetch_sub (1);
            }

            RealtimeListenerList& list;
            const unsigned half;
        };

        // Calls of this thread (a listener removing itself while called) would otherwise be waited for forever.
        int ownCallsInFlight (unsigned half) const
        {
            int count = 0;

            for (int i = 0; i < std::min (activeCount, maxNesting); ++i)
                count += active[i].list == this && active[i].half == half ? 1 : 0;

            return count;
        }

        struct ActiveCall
        {
            const RealtimeListenerList* list;
            unsigned half;
        };

        static constexpr int maxNesting = 16;
        static inline thread_local ActiveCall active[maxNesting] {};
        static inline thread_local int activeCount = 0;

        std::array<std::atomic<ListenerType*>, (size_t) capacity> slots {};
        std::atomic<int> used { 0 };
        std::atomic<unsigned> epoch { 0 };
        std::array<std::atomic<int>, 2> callsInFlight {};

        static_assert (std::atomic<ListenerType*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    };
}
