#pragma once

#include <juce_core/juce_core.h>

namespace corvel_bench
{
    /** A private folder tree standing for the user's and the system's folders: the factory content installed as
        `make install-content` does, plus userPresets generated presets in 20 banks. Removed when the process ends. */
    juce::File makeRoots (int userPresets);

    /** The factory presets of the source tree. */
    juce::Array<juce::File> factoryPresetSources();

    /** Resident set of this process in bytes, from /proc/self/statm. */
    double residentBytes();
}
