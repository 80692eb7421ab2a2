/*
 * Stores the current preset in a saved state as a root word plus a slash-separated path below that
 * root, and turns such a reference back into a file under the local roots. find first reads the
 * "lastPreset" element that follows this manager's own elements. Failing that, it reads the older
 * legacy element, whose full path is re-based onto the company folders when it names a known
 * Windows location. A path that resolves outside its root gives juce::File().
 */
#include "framework/state/PresetReference.h"
#include "framework/state/PresetFileSystem.h"

namespace skelda
{
    PresetReference::PresetReference (const PresetFileOptions& options, const juce::String& legacy)
        : factoryRoot (options.factoryRoot), designerRoot (options.designerRoot), userRoot (options.userRoot),
          company (options.company), systemCompanyFolder (options.systemCompanyFolder),
          userCompanyFolder (options.userCompanyFolder), legacyTag (legacy)
    {
    }

    void PresetReference::write (juce::XmlElement& parent, const juce::File& currentFile, bool dirty) const
    {
        const auto current = PresetFileSystem::normalised (currentFile);
        auto* reference = parent.createNewChildElement ("lastPreset");

        // The roots are tried in this order, and the first one containing the file wins.
        for (const auto& [word, root] : { std::pair { "FACTORY", factoryRoot },
                                          std::pair { "USER", userRoot },
                                          std::pair { "DESIGNER", designerRoot } })
            if (PresetFileSystem::isUnder (current, root))
            {
                reference->setAttribute ("root", word);
                // Backslashes become slashes, so a reference written on Windows resolves on other
                // systems.
                reference->setAttribute ("path", current.getRelativePathFrom (root).replaceCharacter ('\\', '/'));
                break;
            }

        // The path attribute is always written; an empty path means no root holds the preset, and
        // find then returns juce::File().
        if (! reference->hasAttribute ("path"))
            reference->setAttribute ("path", juce::String());

        reference->setAttribute ("dirty", dirty ? 1 : 0);
    }

    const juce::XmlElement* PresetReference::findOwn (const juce::XmlElement& state, const juce::StringArray& ownTags) const
    {
        // Both file managers of a processor write a "lastPreset" into one state: each owns the one right after its
        // managers' elements, so that neither resolves the other's reference against its own folders.
        const juce::XmlElement* lastOwn = nullptr;

        for (auto* child : state.getChildIterator())
            for (const auto& tag : ownTags)
                if (child->hasTagName (tag))
                    lastOwn = child;

        if (lastOwn == nullptr)
            return state.getChildByName ("lastPreset");

        const auto* next = lastOwn->getNextElement();
        // Only an element directly after the last own element counts; anything else there means
        // this manager wrote no reference.
        return next != nullptr && next->hasTagName ("lastPreset") ? next : nullptr;
    }

    juce::File PresetReference::find (const juce::XmlElement& state, const juce::StringArray& ownTags,
                                      const juce::String& currentPath, bool& storedDirty) const
    {
        if (const auto* reference = findOwn (state, ownTags))
        {
            storedDirty = reference->getBoolAttribute ("dirty", false);
            const auto word = reference->getStringAttribute ("root");
            const auto root = word == "FACTORY"    ? factoryRoot
                              : word == "USER"     ? userRoot
                              : word == "DESIGNER" ? designerRoot
                                                   : juce::File();

            const auto path = reference->getStringAttribute ("path");

            // An absolute path or an unknown root word is refused rather than read as a location
            // outside the roots.
            if (root == juce::File() || path.isEmpty() || juce::File::isAbsolutePath (path))
                return {};

            const auto file = PresetFileSystem::normalised (root.getChildFile (path));
            // Normalising resolves ".." parts, so a path such as "../x" that climbs out of the
            // root is caught here.
            return PresetFileSystem::isUnder (file, root) ? file : juce::File();
        }

        if (const auto* legacy = state.getChildByName (legacyTag))
        {
            storedDirty = legacy->getBoolAttribute ("dirty", false);
            // A legacy element without a "preset" attribute stands for the current preset.
            const auto path = legacy->getStringAttribute ("preset", currentPath);
            return path.isEmpty() ? juce::File() : PresetFileSystem::normalised (mapLegacyPath (path));
        }

        return {};
    }

    juce::File PresetReference::mapLegacyPath (juce::String path) const
    {
        path = path.replaceCharacter ('\\', '/');

        for (const auto& [marker, folder] : { std::pair { ":/ProgramData/" + company + "/", systemCompanyFolder },
                                              std::pair { "/AppData/Roaming/" + company + "/", userCompanyFolder } })
            if (path.contains (marker))
                return folder.getChildFile (path.fromFirstOccurrenceOf (marker, false, false));

        // Other absolute paths are kept as written; relative ones name nothing.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
} // namespace skelda
