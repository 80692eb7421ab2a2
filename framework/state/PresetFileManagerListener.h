#pragma once

#include <juce_core/juce_core.h>

namespace skelda
{
    class PresetFileManager;

    /** Follows one preset file manager; called on the thread that made the change, last added listener first.
        Names are file names without extension. A listener overrides only what it follows. */
    class PresetFileManagerListener
    {
    public:
        virtual ~PresetFileManagerListener() = default;

        virtual void presetSaved (PresetFileManager*, const juce::File&, const juce::String& /*name*/) {}
        /** A preset became current, or a restored state named the current preset (then the file may be empty). */
        virtual void presetLoaded (PresetFileManager*, const juce::File&, const juce::String& /*name*/) {}
        virtual void factoryRootChanged (PresetFileManager*, const juce::File& /*folder*/) {}
        virtual void designerRootChanged (PresetFileManager*, const juce::File& /*folder*/) {}
        virtual void userRootChanged (PresetFileManager*, const juce::File& /*folder*/) {}
        virtual void factoryPresetsChanged (PresetFileManager*) {}
        virtual void designerPresetsChanged (PresetFileManager*) {}
        virtual void userPresetsChanged (PresetFileManager*) {}
        virtual void presetRenamed (PresetFileManager*, const juce::File& /*oldFile*/, const juce::File& /*newFile*/) {}
        virtual void presetDeleted (PresetFileManager*, const juce::File&, const juce::String& /*name*/) {}
        virtual void recentPresetsChanged (PresetFileManager*, const juce::StringArray& /*recentPresets*/) {}
        virtual void bankCreated (PresetFileManager*, const juce::File& /*folder*/) {}
        /** Always on the message thread, also when a parameter changed on the audio thread. */
        virtual void dirtyChanged (PresetFileManager*, const juce::File& /*currentFile*/, bool /*dirty*/) {}
    };
} // namespace skelda
