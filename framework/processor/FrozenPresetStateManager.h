#pragma once

#include "framework/state/PresetStateManager.h"
#include "framework/utils/ConstructionThread.h"

#include <juce_events/juce_events.h>

namespace skelda
{
    class PluginProcessor;

    /** Which parameters are frozen, i.e. left alone by every restore of a parameter set; saved as "frozenParams".
        Changed on the message thread, or by a state a host restores on its own thread: listeners then hear it on the
        message thread. */
    class FrozenPresetStateManager : public PresetStateManager,
                                     public juce::ChangeBroadcaster
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void frozenStateChanged (FrozenPresetStateManager* manager, const juce::String& id, bool frozen) = 0;
        };

        /** Reads the processor's parameter list at each call, so parameters may be added after construction. */
        explicit FrozenPresetStateManager (PluginProcessor& owner);

        /** False for ids never set. */
        bool isFrozen (const juce::String& id) const;
        /** Mirrors the state into a freezable parameter's own flag, then tells both kinds of listener; no-op if unchanged. */
        void setFrozen (const juce::String& id, bool shouldBeFrozen);
        void unfreezeAll();

        /** Stores the current set under "frozen" in the global preferences. */
        void saveFrozenAsDefault (juce::PropertiesFile& preferences);
        /** Applies the set stored under "frozen"; without a usable one, unfreezes everything. */
        void recallDefaultFrozen (juce::PropertiesFile& preferences);

        void writeState (juce::XmlElement& element) override;
        /** Parameters the element does not name keep their state. */
        void readState (const juce::XmlElement& element) override;

        void addListener (Listener* listener);
        void removeListener (Listener* listener);
        using PresetStateManager::addListener;
        using PresetStateManager::removeListener;

    private:
        juce::StringArray getParameterIds() const;

        juce::ListenerList<Listener> listeners;
        PluginProcessor& processor;
        juce::HashMap<juce::String, bool> frozenById { 101 };
        ConstructionThread messageThread;

        JUCE_DECLARE_WEAK_REFERENCEABLE (FrozenPresetStateManager)

        JUCE_DECLARE_NON_COPYABLE (FrozenPresetStateManager)
    };
} // namespace skelda
