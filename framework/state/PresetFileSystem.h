#pragma once

#include <juce_core/juce_core.h>

namespace skelda
{
    /** Where preset files meet the disk: paths spelled one way, names every file system takes, reads only of what
        can be a preset, writes that never leave half a file. */
    class PresetFileSystem
    {
    public:
        PresetFileSystem() = delete;

        /** Lexically normal; juce::File() stays itself. Paths compare as text, so lists, the current preset and the
            roots must all be spelled alike. */
        static juce::File normalised (const juce::File& file);
        /** Lexical, so that "Bank/../../x" counts as outside however the folders exist. Nothing is under juce::File(). */
        static bool isUnder (const juce::File& file, const juce::File& root);
        /** A regular file no larger than a preset could be. */
        static bool isRegularFileOfPresetSize (const juce::File& file);
        /** Writes the text as UTF-8 to a hidden sibling renamed over the target, creating its folder if need be. */
        static juce::Result replaceAtomically (const juce::File& target, const juce::String& text);

        /** Longest preset name, in UTF-8 bytes. */
        static constexpr size_t maxNameBytes = 200;
        /** Preset, bank and rename names: refuses blank names, "." and "..", path separators, a leading dot (hidden),
            control characters, and names whose file name with extension would not fit the file system. The message
            says which rule failed. */
        static juce::Result checkName (const juce::String& name, const juce::String& extension = {});
    };
} // namespace skelda
