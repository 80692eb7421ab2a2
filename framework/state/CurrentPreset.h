#pragma once

#include "framework/utils/ConstructionThread.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace skelda
{
    /** Which preset is current and whether the settings still match it. The path changes on the message thread,
        under the list lock, so that host threads may read it with the program list; the settings may change on any
        thread, the audio thread included, and the owner hears of it on the message thread. */
    class CurrentPreset
    {
    public:
        /** onDirtyChanged gets the current file and the new flag, on the message thread unless setDirty was called
            elsewhere. */
        CurrentPreset (const juce::CriticalSection& listLock, std::function<void (const juce::File&, bool)> onDirtyChanged);

        /** Full path; empty when none. */
        const juce::String& getPath() const noexcept { return path; }
        void setPath (const juce::String& newPath);
        /** Settings made rather than loaded: no preset is current, and they go by the name given. */
        void setUnsaved (const juce::String& name);
        /** What setUnsaved named the settings while no preset is current; empty otherwise. */
        juce::String getUnsavedName() const { return path.isEmpty() ? unsavedName : juce::String(); }

        /** Any thread. */
        bool isDirty() const noexcept { return dirty.load(); }
        /** Also withdraws a notice still on its way. */
        void setDirty (bool isNowDirty);
        /** Any thread. Only the first change after a clean state is told; off the message thread, the audio thread
            included, this only sets flags, and a timer tells it. */
        void markEdited();

    private:
        void deliverPendingNotice();

        const juce::CriticalSection& listLock;
        const std::function<void (const juce::File&, bool)> onDirtyChanged;
        ConstructionThread messageThread;
        juce::String path, unsavedName;
        std::atomic<bool> dirty { false }, noticePending { false };

        /** Brings notices raised on other threads to the message thread. */
        struct DirtyNoticeTimer : juce::Timer
        {
            explicit DirtyNoticeTimer (CurrentPreset& c) : current (c) {}
            void timerCallback() override { current.deliverPendingNotice(); }
            CurrentPreset& current;
        };

        DirtyNoticeTimer dirtyNoticeTimer { *this };

        static_assert (std::atomic<bool>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE (CurrentPreset)
    };
} // namespace skelda
