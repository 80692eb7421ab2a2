/*
 * Keeps at most ten preset paths, newest first, and one default path, both stored as child
 * elements of a single element under the key in the global preferences. The list lives in memory
 * between restore and save, and only save writes it back; setDefault writes at once.
 */
#include "framework/state/RecentPresets.h"

namespace skelda
{
    RecentPresets::RecentPresets (GlobalPreferences& prefs, const juce::String& k)
        : preferences (prefs), key (k)
    {
    }

    std::unique_ptr<juce::XmlElement> RecentPresets::getStoredValue() const
    {
        return preferences.getFile().getXmlValue (key);
    }

    // The key holds one element with a child for each kind of entry; each write replaces one child and keeps the rest.
    void RecentPresets::replaceStoredChild (const juce::String& tag, const juce::Identifier& attribute, const juce::String& value)
    {
        auto stored = getStoredValue();

        // When nothing is stored yet, a fresh element named after the key is started.
        if (stored == nullptr)
            stored = std::make_unique<juce::XmlElement> (key);

        stored->deleteAllChildElementsWithTagName (tag);
        stored->createNewChildElement (tag)->setAttribute (attribute, value);
        preferences.getFile().setValue (key, stored.get());
    }

    bool RecentPresets::restore()
    {
        const auto stored = getStoredValue();
        const auto* recent = stored != nullptr ? stored->getChildByName ("RECENT") : nullptr;

        if (recent == nullptr)
            return false;

        auto paths = juce::StringArray::fromLines (recent->getStringAttribute ("recentFiles"));
        paths.removeEmptyStrings();
        // Removal is case-sensitive and keeps the first occurrence, so the newer position
        // survives.
        paths.removeDuplicates (false);

        if (paths.isEmpty())
            return false;

        // Twelve stored paths keep the first ten; a shorter list is untouched.
        paths.removeRange (maxEntries, paths.size());
        list = paths;
        return true;
    }

    void RecentPresets::add (const juce::String& path)
    {
        // Removing first keeps the path once: a path at position 4 moves to 0 rather than
        // appearing twice.
        list.removeString (path);
        list.insert (0, path);
        list.removeRange (maxEntries, list.size());
    }

    void RecentPresets::remove (const juce::String& path)
    {
        list.removeString (path);
    }

    void RecentPresets::save()
    {
        // One path per line, the form that restore splits with fromLines.
        replaceStoredChild ("RECENT", "recentFiles", list.joinIntoString ("\n"));
    }

    juce::String RecentPresets::getDefault() const
    {
        if (const auto stored = getStoredValue())
            if (const auto* child = stored->getChildByName ("DEFAULT"))
                return child->getStringAttribute ("defaultPreset");

        return {};
    }

    void RecentPresets::setDefault (const juce::File& file)
    {
        replaceStoredChild ("DEFAULT", "defaultPreset", file.getFullPathName());
    }
} // namespace skelda
