#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace skelda
{
    /** What makes one kind of preset file: its names, extension and folders. */
    struct PresetFileOptions
    {
        /** The plug-in name without " _-:", root tag of preset files and states. */
        juce::String rootTag;
        juce::String company, version;
        /** With its leading ".". */
        juce::String extension;
        /** Any root may be juce::File() for "none". */
        juce::File factoryRoot, designerRoot, userRoot;
        /** Where the Windows folders named by legacy states map to: the company folder below each base. */
        juce::File systemCompanyFolder, userCompanyFolder;
        /** Milliseconds, wrapping; the host-program guard measures time since construction with it. */
        std::function<juce::uint32()> millisecondCounter = juce::Time::getMillisecondCounter;
    };
} // namespace skelda
