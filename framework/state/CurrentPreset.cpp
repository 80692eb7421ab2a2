/*
 * Tracks the current preset path and a dirty flag, calling onDirtyChanged when the flag is set or
 * first turns on; an edit off the message thread leaves a pending notice that a 40 ms timer
 * delivers.
 */
#include "framework/state/CurrentPreset.h"

namespace skelda
{
    CurrentPreset::CurrentPreset (const juce::CriticalSection& lock, std::function<void (const juce::File&, bool)> onChange)
        : listLock (lock), onDirtyChanged (std::move (onChange))
    {
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            dirtyNoticeTimer.startTimer (40);
    }

    void CurrentPreset::setPath (const juce::String& newPath)
    {
        const juce::ScopedLock sl (listLock);
        path = newPath;
    }

    void CurrentPreset::setUnsaved (const juce::String& name)
    {
        setPath ({});
        unsavedName = name;
    }

    void CurrentPreset::setDirty (bool isNowDirty)
    {
        dirty.store (isNowDirty);
        noticePending.store (false);
        onDirtyChanged (juce::File (path), isNowDirty);
    }

    void CurrentPreset::markEdited()
    {
        // The exchange from false to true lets only the first edit after a clean state through;
        // later edits return here.
        if (bool expected = false; ! dirty.compare_exchange_strong (expected, true))
            return;

        // The audio thread may not read the path while the message thread replaces it.
        if (messageThread.isCurrent())
            onDirtyChanged (juce::File (path), true);
        else
            noticePending.store (true);
    }

    void CurrentPreset::deliverPendingNotice()
    {
        // setDirty in between clears the pending flag, and a clean state drops it, so a stale
        // notice is not told.
        if (noticePending.exchange (false) && dirty.load())
            onDirtyChanged (juce::File (path), true);
    }
} // namespace skelda
