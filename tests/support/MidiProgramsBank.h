#pragma once

#include "framework/utils/PlatformPaths.h"

// Copies the example "MIDI Programs" bank into the user presets of the test's private roots, so program changes
// have presets to load.
inline void installMidiPrograms()
{
    const auto bank = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel/presets/MIDI Programs");
    bank.createDirectory();

    for (const auto& f : juce::File (CORVEL_SOURCE_DIR "/resources/midi-programs").findChildFiles (juce::File::findFiles, false, "*.nvpreset"))
        f.copyFileTo (bank.getChildFile (f.getFileName()));
}
