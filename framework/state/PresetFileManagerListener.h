#pragma once

#include <juce_core/juce_core.h>

namespace skelda
{
    class PresetFileManager;

    /** Follows one preset file manager; called on the thread that made the change, last added listener first.
        Names are file names without extension. */
    class PresetFileManagerListener
    {
    public:
        virtual ~PresetFileManagerListener() = default;

        virtual void presetSaved (PresetFileManager* manager, const juce::File& file, const juce::String& name) = 0;
        /** A preset became current, or a restored state named the current preset (then the file may be empty). */
        virtual void presetLoaded (PresetFileManager* manager, const juce::File& file, const juce::String& name) = 0;
        virtual void factoryRootChanged (PresetFileManager* manager, const juce::File& folder) = 0;
        virtual void designerRootChanged (PresetFileManager* manager, const juce::File& folder) = 0;
        virtual void userRootChanged (PresetFileManager* manager, const juce::File& folder) = 0;
        virtual void factoryPresetsChanged (PresetFileManager* manager) = 0;
        virtual void designerPresetsChanged (PresetFileManager* manager) = 0;
        virtual void userPresetsChanged (PresetFileManager* manager) = 0;
        virtual void presetRenamed (PresetFileManager* manager, const juce::File& oldFile, const juce::File& newFile) = 0;
        virtual void presetDeleted (PresetFileManager* manager, const juce::File& file, const juce::String& name) = 0;
        virtual void recentPresetsChanged (PresetFileManager* manager, const juce::StringArray& recentPresets) = 0;
        virtual void bankCreated (PresetFileManager* manager, const juce::File& folder) = 0;
        /** Always on the message thread, also when a parameter changed on the audio thread. */
        virtual void dirtyChanged (PresetFileManager* manager, const juce::File& currentFile, bool dirty) = 0;
    };
} // namespace skelda
