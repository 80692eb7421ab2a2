#pragma once

#include "framework/state/PresetStateManager.h"

namespace skelda
{
    /** Per-instance settings that travel with the host state as "instancePrefs"; keys ignore case. Message thread. */
    class PreferencesStateManager : public PresetStateManager
    {
    public:
        PreferencesStateManager();

        juce::String getValue (const juce::String& key, const juce::String& defaultValue = {}) const;
        /** Stores the pair and tells the state listeners, even when the value is unchanged. */
        void setValue (const juce::String& key, const juce::String& value);

        /** Writes the pairs in the order their keys were first stored. */
        void writeState (juce::XmlElement& element) override;
        /** Merges the element's attributes into the pairs; keys it does not name keep their values. */
        void readState (const juce::XmlElement& element) override;

        /** True until a state has been restored into this instance. */
        bool isFreshInstance() const noexcept { return isFresh; }

    private:
        juce::StringPairArray pairs { true };
        /** No state restored yet. */
        bool isFresh = true;

        JUCE_DECLARE_NON_COPYABLE (PreferencesStateManager)
    };
} // namespace skelda
