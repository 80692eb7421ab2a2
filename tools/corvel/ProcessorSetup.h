#pragma once

#include "corvel/Arguments.h"
#include "processor/CorvelProcessor.h"

#include <vector>

namespace nv::corvel::cli
{
    /** What a command line asks of a fresh processor: a preset, a saved state, curve files and parameter values,
        applied in that order. Message thread. */
    struct ProcessorSetup
    {
        juce::String preset;
        juce::File state;
        std::vector<std::pair<juce::String, juce::File>> curves; // "density", "decay" or "amplitude", curve file
        juce::StringArray values; // "ID=VALUE", real units

        static const juce::StringArray valueOptions;

        /** Takes --preset, --state, --curve and --set; checks their syntax only. */
        static juce::Result fromArguments (const Arguments& args, const juce::File& workingDirectory, ProcessorSetup& setup);

        /** Loads and sets everything, or fails with a one-line reason at the first thing that does not fit. */
        juce::Result applyTo (CorvelProcessor& processor) const;
    };

    /** A preset by path, by name or by "Bank/Name" among the user, factory and designers' presets. */
    juce::Result findPreset (skelda::PresetFileManager& presets, const juce::String& nameOrPath, const juce::File& workingDirectory, juce::File& file);

    /** The bank (folder below its root) and the root's kind ("factory", "designers", "user") of a listed preset. */
    juce::String bankOf (skelda::PresetFileManager& presets, const juce::File& file, juce::String& kind);

    /** Sets one parameter from "ID=VALUE" text; refuses unknown ids and values outside the range. */
    juce::Result setParameter (CorvelProcessor& processor, const juce::String& assignment);

    /** The ids a command line may set: every parameter saved in states. */
    juce::StringArray settableParameterIds (CorvelProcessor& processor);
}
