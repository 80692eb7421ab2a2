#pragma once

#include "framework/params/SkeldaFunction.h"
#include "framework/state/PresetFileManager.h"

#include <vector>

namespace nv::corvel
{
    /** Curve files: preset files of one curve, with their folders, the listing behind the curve button's menu and the
        checked load into a curve. Headless. */
    class CurveFiles
    {
    public:
        static constexpr const char* extension = ".curv";
        /** More points than anyone draws by hand; each loaded point rebuilds the resonators once. */
        static constexpr int maxPoints = 1000;

        /** Curves below the user, factory and designers' bases, in the layout of the presets. */
        static skelda::PresetFileManager::Options makeManagerOptions (const juce::String& pluginName, const juce::String& version);

        /** The folder of the save window's mode switches, "forceWindows1.txt" and "forceWindows0.txt". */
        static juce::File getWindowSwitchesFolder();
        /** True only when "forceWindows1.txt" exists and "forceWindows0.txt" does not. */
        static bool wantsSeparateSaveWindow (const juce::File& switchesFolder);

        /** A curve file, or a folder holding some, as the menu lists it. */
        struct Entry
        {
            juce::String name;
            /** Menu id of a file; 0 for a folder. */
            int id = 0;
            std::vector<Entry> children;
        };

        /** The curve files of a folder tree, sorted by name at each level, with ids counting up from nextId across the
            whole tree; each file's path is appended to paths. Folders without a curve, hidden entries and folders seen
            before on the way down (symbolic links in a loop) are left out. */
        static std::vector<Entry> list (const juce::File& folder, const juce::String& extension, int& nextId, juce::StringArray& paths);

        /** Loads a curve file into the function, as one undo step when an undo manager is given. Anything but a file the
            manager accepts, holding exactly one curve with sound points, is refused with a message for the user, and the
            function stays as it was. */
        static juce::Result load (const skelda::PresetFileManager& manager, const juce::File& file, skelda::SkeldaFunction& function,
                                  juce::UndoManager* undoManager);
    };
} // namespace nv::corvel
