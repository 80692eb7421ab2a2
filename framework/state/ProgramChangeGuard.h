#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace skelda
{
    /** Which of the host's program changes may load. Hosts send a program of their own while they restore a project,
        which would throw the restored state away: changes in the first second after construction are refused, and
        so is the index set last, the host's echo of a restored one. Any thread. */
    class ProgramChangeGuard
    {
    public:
        /** Milliseconds, wrapping; construction starts the first second. */
        explicit ProgramChangeGuard (std::function<juce::uint32()> millisecondCounter);

        /** Latched, so that the wrapping counter cannot close it again. */
        bool isStartupOver();
        /** True when the index differs from the one set last, which it then becomes. */
        bool takeIndex (int index) noexcept;
        /** -1 at start. */
        int getLastIndex() const noexcept { return lastIndex.load(); }
        void setLastIndex (int index) noexcept { lastIndex.store (index); }

    private:
        const std::function<juce::uint32()> millisecondCounter;
        const juce::uint32 constructionTime;
        std::atomic<bool> startupOver { false };
        std::atomic<int> lastIndex { -1 };

        static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    };
} // namespace skelda
