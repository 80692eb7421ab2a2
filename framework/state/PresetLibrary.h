#pragma once

#include "framework/state/PresetFileOptions.h"

#include <functional>

namespace skelda
{
    /** The factory, designers' and user folder trees and the valid presets each holds, in natural path order. The
        lists change on the message thread; the host's program list, user then factory then designers' presets, may
        be read from any thread. */
    class PresetLibrary
    {
    public:
        /** The lock is the manager's: it also guards the current preset, so that a host asking for the current
            program sees the lists and the current preset of one moment. */
        PresetLibrary (const PresetFileOptions& options, const juce::CriticalSection& listLock,
                       std::function<bool (const juce::File&)> isValidPreset);

        /** Creates missing roots (which may fail, e.g. system folders for a normal user; the scans then find
            nothing), then scans the factory and designers' roots, which change only with an installation. */
        void createRootsAndScanReadOnlyOnes();
        void rescanUserPresets();
        /** Takes a deleted preset off the user list without scanning again. */
        void removeUserPreset (const juce::String& path);

        const juce::StringArray& getFactoryPresets() const noexcept { return factoryPresets; }
        const juce::StringArray& getDesignerPresets() const noexcept { return designerPresets; }
        const juce::StringArray& getUserPresets() const noexcept { return userPresets; }
        const juce::File& getFactoryRoot() const noexcept { return factoryRoot; }
        const juce::File& getDesignerRoot() const noexcept { return designerRoot; }
        const juce::File& getUserRoot() const noexcept { return userRoot; }
        /** Whether the file lies under the factory or the designers' root, which the user cannot write. */
        bool isFactoryOrDesignerPreset (const juce::File& file) const;
        /** "init" + extension directly in the factory root. */
        juce::File getInitPreset() const;

        /** The preset step (+1 or -1) away from the current one, through user, factory and designers' lists as one
            ring; with no current preset, the first of the factory, designers' or user list. Empty when all are empty. */
        juce::String getAdjacentPreset (const juce::String& currentPath, int step) const;

        // Any thread.
        int getNumPrograms() const;
        juce::StringArray getProgramList() const;
        /** -1 when the path is not in the list. */
        int getProgramIndex (const juce::String& path) const;
        /** Empty for an index out of range. */
        juce::String getProgramName (int index) const;
        /** Empty for an index out of range. */
        juce::String getFactoryPreset (int index) const;

    private:
        juce::StringArray scan (const juce::File& root) const;

        const juce::File factoryRoot, designerRoot, userRoot;
        const juce::String extension;
        const std::function<bool (const juce::File&)> isValidPreset;
        const juce::CriticalSection& listLock;
        juce::StringArray factoryPresets, designerPresets, userPresets;

        JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
    };
} // namespace skelda
