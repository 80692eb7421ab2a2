/*
 * Keeps three path lists, one per folder tree, each filled by a recursive scan that drops files
 * the supplied check rejects. The factory and designers' lists are scanned once at setup and the
 * user list again on request, always under the shared lock. Host-facing readers see the user,
 * factory and designers' lists joined in that order, so a program index counts the user presets
 * first.
 */
#include "framework/state/PresetLibrary.h"
#include "framework/state/PresetFileSystem.h"

namespace skelda
{
    PresetLibrary::PresetLibrary (const PresetFileOptions& options, const juce::CriticalSection& lock,
                                  std::function<bool (const juce::File&)> isValid)
        : factoryRoot (options.factoryRoot), designerRoot (options.designerRoot), userRoot (options.userRoot),
          extension (options.extension), isValidPreset (std::move (isValid)), listLock (lock)
    {
    }

    void PresetLibrary::createRootsAndScanReadOnlyOnes()
    {
        // Unset roots, equal to a default juce::File, are skipped here and in every scan.
        for (const auto& root : { factoryRoot, designerRoot, userRoot })
            if (root != juce::File())
                root.createDirectory();

        const juce::ScopedLock sl (listLock);
        factoryPresets = scan (factoryRoot);
        designerPresets = scan (designerRoot);
    }

    juce::StringArray PresetLibrary::scan (const juce::File& root) const
    {
        juce::StringArray found;

        if (root == juce::File() || ! root.isDirectory())
            return found;

        // The search is recursive and skips hidden files; symlinked folders are followed, but
        // never into a cycle.
        for (const auto& f : root.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*" + extension, juce::File::FollowSymlinks::noCycles))
            found.add (f.getFullPathName());

        // Sorting happens before filtering, so the kept paths stay in natural order ignoring case:
        // "Pad 2" comes before "Pad 10".
        std::sort (found.begin(), found.end(), [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });

        juce::StringArray valid;

        for (const auto& path : found)
            if (isValidPreset (juce::File (path)))
                valid.add (path);

        return valid;
    }

    void PresetLibrary::rescanUserPresets()
    {
        // The scan touches the disk, so it runs outside the lock; only the swap holds it, and host
        // threads wait briefly.
        auto scanned = scan (userRoot);

        const juce::ScopedLock sl (listLock);
        userPresets.swapWith (scanned);
    }

    void PresetLibrary::removeUserPreset (const juce::String& path)
    {
        const juce::ScopedLock sl (listLock);
        userPresets.removeString (path);
    }

    bool PresetLibrary::isFactoryOrDesignerPreset (const juce::File& file) const
    {
        return PresetFileSystem::isUnder (file, factoryRoot) || PresetFileSystem::isUnder (file, designerRoot);
    }

    juce::File PresetLibrary::getInitPreset() const
    {
        return factoryRoot == juce::File() ? juce::File() : factoryRoot.getChildFile ("init" + extension);
    }

    juce::String PresetLibrary::getAdjacentPreset (const juce::String& currentPath, int step) const
    {
        enum
        {
            user,
            factory,
            designers
        };

        const juce::StringArray* lists[] = { &userPresets, &factoryPresets, &designerPresets };

        // Past this point at least one list is non-empty, so the searches below always find a
        // preset and the ring walk ends.
        if (userPresets.isEmpty() && factoryPresets.isEmpty() && designerPresets.isEmpty())
            return {};

        if (currentPath.isEmpty())
        {
            for (const int i : { factory, designers, user })
                if (! lists[i]->isEmpty())
                    return (*lists[i])[0];
        }

        const juce::File current (currentPath);
        // The list is chosen by folder, not by searching; a path under no root is looked for in
        // the user list.
        int listIndex = PresetFileSystem::isUnder (current, factoryRoot)    ? factory
                        : PresetFileSystem::isUnder (current, designerRoot) ? designers
                                                                            : user;
        const auto& own = *lists[listIndex];
        const auto index = own.indexOf (currentPath);

        // A current path missing from its list, such as a deleted file, gives that list's first
        // entry.
        if (index < 0)
            return own.isEmpty() ? juce::String() : own[0];

        const auto next = index + step;

        if (juce::isPositiveAndBelow (next, own.size()))
            return own[next];

        // Forwards the ring runs user, factory, designers'; backwards the other way round.
        static constexpr int forwards[] = { factory, designers, user };
        static constexpr int backwards[] = { designers, user, factory };

        // Empty lists are skipped. For example, from the last factory preset with step +1, next
        // equals the factory size, so the walk goes to designers; if that is empty, it goes on to
        // user, whose first entry is returned.
        do
            listIndex = next < 0 ? backwards[listIndex] : forwards[listIndex];
        while (lists[listIndex]->isEmpty());

        const auto& other = *lists[listIndex];
        // Leaving backwards lands on the other list's last entry, and forwards on its first,
        // whatever the step's size.
        return next < 0 ? other[other.size() - 1] : other[0];
    }

    //==============================================================================
    int PresetLibrary::getNumPrograms() const
    {
        const juce::ScopedLock sl (listLock);
        return userPresets.size() + factoryPresets.size() + designerPresets.size();
    }

    juce::StringArray PresetLibrary::getProgramList() const
    {
        const juce::ScopedLock sl (listLock);
        juce::StringArray list (userPresets);
        list.addArray (factoryPresets);
        list.addArray (designerPresets);
        return list;
    }

    int PresetLibrary::getProgramIndex (const juce::String& path) const
    {
        // The search runs on a copy taken under the lock, so the index matches that moment's
        // order.
        return getProgramList().indexOf (path);
    }

    juce::String PresetLibrary::getProgramName (int index) const
    {
        const auto path = getProgramList()[index];
        // StringArray gives an empty string for an index out of range, which yields the empty
        // name.
        return path.isEmpty() ? juce::String() : juce::File (path).getFileNameWithoutExtension();
    }

    juce::String PresetLibrary::getFactoryPreset (int index) const
    {
        const juce::ScopedLock sl (listLock);
        return factoryPresets[index];
    }
} // namespace skelda
