#pragma once

#include <thread>

namespace skelda
{
    /** Tells, without a lock, whether the caller runs on the thread that built the owner. Hosts build plug-ins on the
        message thread, so this is the message-thread test the audio thread may use: JUCE's own locks a mutex. */
    class ConstructionThread
    {
    public:
        bool isCurrent() const noexcept { return std::this_thread::get_id() == id; }

    private:
        std::thread::id id = std::this_thread::get_id();
    };
}
