/*
 * Holds the tool's error printer and the one process-wide cancellation flag that long-running
 * commands poll.
 */
#include "corvel/Commands.h"

#include <iostream>

namespace nv::corvel::cli
{
    int fail (const juce::String& message, int status)
    {
        std::cerr << "corvel: " << message << std::endl;
        return status;
    }

    std::atomic<bool>& cancellationFlag()
    {
        static std::atomic<bool> cancelled { false };
        static_assert (std::atomic<bool>::is_always_lock_free);
        return cancelled;
    }
}
