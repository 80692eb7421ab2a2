#pragma once

#include "framework/state/GlobalPreferences.h"

namespace skelda
{
    /** One manager's recent presets, newest first, and its default preset, kept in the global preferences under
        the manager's key so that every instance shares them. Message thread. */
    class RecentPresets
    {
    public:
        RecentPresets (GlobalPreferences& preferences, const juce::String& key);

        /** Takes the stored list, without blank or repeated entries; false when none was stored. */
        bool restore();
        /** Puts the path first, once; the oldest fall off. */
        void add (const juce::String& path);
        void remove (const juce::String& path);
        /** Writes the list to the preferences. */
        void save();
        const juce::StringArray& getList() const noexcept { return list; }

        /** Full path; empty when none. */
        juce::String getDefault() const;
        void setDefault (const juce::File& file);

    private:
        std::unique_ptr<juce::XmlElement> getStoredValue() const;
        void replaceStoredChild (const juce::String& tag, const juce::Identifier& attribute, const juce::String& value);

        static constexpr int maxEntries = 10;

        GlobalPreferences& preferences;
        const juce::String key;
        juce::StringArray list;
    };
} // namespace skelda
