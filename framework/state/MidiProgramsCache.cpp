/*
 * Builds, once per process, the list of preset documents that program changes select. fill scans
 * the bank folder under the preset manager's user root, sorts the paths in natural order, keeps
 * the parsed XML of each valid preset and then publishes the result through an atomic flag. Once
 * the flag is set, size, getProgram and findDocument read the arrays without the lock; fill never
 * touches them again after that. Calls made before the first fill see an empty cache.
 */
#include "framework/state/MidiProgramsCache.h"
#include "framework/utils/SafeXml.h"

#include "framework/state/PresetFileManager.h"

#include <algorithm>

namespace skelda
{
    // An unset user root (the default File) gives the default File, which fill reads as no bank.
    juce::File MidiProgramsCache::getFolder (const PresetFileManager& presets)
    {
        const auto& root = presets.getUserRoot();
        return root == juce::File() ? juce::File() : root.getChildFile ("MIDI Programs");
    }

    void MidiProgramsCache::fill (const PresetFileManager& presets)
    {
        const juce::ScopedLock sl (lock);

        // Relaxed is enough here: the store below is also made under this lock, so the lock orders
        // the two.
        if (loaded.load (std::memory_order_relaxed))
            return;

        // If the folder cannot be created, nothing is read, but the cache is still marked loaded
        // below, so later calls do not try again.
        if (const auto folder = getFolder (presets); folder != juce::File() && folder.createDirectory().wasOk())
        {
            juce::StringArray found;

            // The search is recursive, so presets in subfolders count too; symlink cycles are not
            // followed.
            for (const auto& f : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*" + presets.getExtension(), juce::File::FollowSymlinks::noCycles))
                found.add (f.getFullPathName());

            // The comparison is natural and ignores case, so "Preset 2" sorts before "Preset 10"
            // and program numbers follow that order.
            std::sort (found.begin(), found.end(), [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });

            for (const auto& path : found)
            {
                const juce::File file (path);

                if (! presets.isValidPresetFile (file))
                    continue;

                // A file that passes the check but fails to parse here is skipped, so paths and
                // documents stay aligned index for index.
                if (auto document = parseXmlFile (file))
                {
                    // The map keeps a non-owning pointer; the OwnedArray takes ownership on the
                    // next line and both live as long as the cache.
                    documentsByPath.set (path, document.get());
                    documents.add (document.release());
                    paths.add (path);
                }
            }
        }

        // Readers skip the lock: everything above must be visible before they see the flag.
        loaded.store (true, std::memory_order_release);
    }

    int MidiProgramsCache::size() const noexcept
    {
        // The acquire pairs with the release store in fill; until then zero keeps readers away
        // from arrays that may still be growing.
        return loaded.load (std::memory_order_acquire) ? paths.size() : 0;
    }

    bool MidiProgramsCache::getProgram (int program, juce::String& pathOut, const juce::XmlElement*& documentOut) const noexcept
    {
        // Going through size() supplies the acquire load, so nothing is read before fill has
        // published; negative numbers fail too.
        if (! juce::isPositiveAndBelow (program, size()))
            return false;

        pathOut = paths.getReference (program);
        documentOut = documents.getUnchecked (program);
        return true;
    }

    const juce::XmlElement* MidiProgramsCache::findDocument (const juce::String& path) const
    {
        // HashMap's operator[] yields a null pointer for a key it does not hold.
        return loaded.load (std::memory_order_acquire) ? documentsByPath[path] : nullptr;
    }
} // namespace skelda
