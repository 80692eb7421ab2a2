#pragma once

#include "framework/state/PresetFileOptions.h"

namespace skelda
{
    /** How a saved state names its current preset: "lastPreset", a root's name and the path below it, so that a
        project finds its preset on a machine whose folders lie elsewhere; and, read only, the older full path, which
        may name Windows folders. */
    class PresetReference
    {
    public:
        /** The legacy tag names the older element. */
        PresetReference (const PresetFileOptions& options, const juce::String& legacyTag);

        /** Appends the reference to the current preset; its path is empty when the preset lies under no root. */
        void write (juce::XmlElement& parent, const juce::File& current, bool dirty) const;
        /** The preset the state refers to, within its root; juce::File() when it names none or one outside. Reads the
            reference that follows the elements named ownTags; a legacy reference without a path names the current
            preset. storedDirty is set whenever a reference is found. */
        juce::File find (const juce::XmlElement& state, const juce::StringArray& ownTags, const juce::String& currentPath,
                         bool& storedDirty) const;

    private:
        const juce::XmlElement* findOwn (const juce::XmlElement& state, const juce::StringArray& ownTags) const;
        juce::File mapLegacyPath (juce::String path) const;

        const juce::File factoryRoot, designerRoot, userRoot;
        const juce::String company;
        const juce::File systemCompanyFolder, userCompanyFolder;
        const juce::String legacyTag;
    };
} // namespace skelda
