#pragma once

#include "framework/state/PresetFileManager.h"

namespace skelda
{
    /** Copies the presets' state to and from clipboard text. Message thread. */
    class StateClipboard
    {
    public:
        /** Where the text goes: the interface gives the system clipboard, tests a string. Without one, copy and paste do nothing. */
        struct Access
        {
            virtual ~Access() = default;
            virtual void put (const juce::String& text) = 0;
            virtual juce::String get() = 0;
        };

        StateClipboard (PresetFileManager& presets, const juce::String& rootTag, std::unique_ptr<Access> access = nullptr);

        /** The root's attribute that carries the name of the settings copied. */
        static constexpr const char* nameAttribute = "presetName";

        /** The state as one line of XML without header, with author, description and the settings' name, and no
            preset reference. */
        juce::String createCopyText() const;
        void copy();
        /** False (nothing changes) when the clipboard holds no parsable XML. */
        bool paste();
        bool pasteText (const juce::String& text);

    private:
        PresetFileManager& presets;
        const juce::String rootTag;
        std::unique_ptr<Access> access;
    };
}
