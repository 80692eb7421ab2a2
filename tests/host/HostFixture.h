// What every host-level check needs: loading the built bundles the way a host does, the plug-in's own parameters
// in its order, moving between a host's state block and the plug-in's own document, and a report of what was seen.
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace host
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* unit;
        double minimum, maximum, interval, defaultValue;
        double skewCentre; // 0: linear
        bool automatable;
    };

    inline const ExpectedParameter expectedParameters[] = {
        { "numModes", "Num Modes", "", 10, 1000, 1, 200, 0, true },
        { "constraintActive", "Constraint Active", "", 0, 1, 1, 0, 0, true },
        { "relaxation", "Relaxation", "%", 0, 100, 0.1, 0, 0, true },
        { "baseFreq", "Base Freq", "Hz", 20, 1000, 0.1, 50, 0, true },
        { "inharmonicity", "Inharmonicity", "", 0, 1, 0.001, 0, 0, true },
        { "masterDecay", "Master Decay", "sec", 0.1, 10, 0.01, 1, 2, true },
        { "hipassFreq", "Hipass Freq", "Hz", 20, 20000, 1, 20, 5000, true },
        { "lowpassFreq", "Lowpass Freq", "Hz", 20, 20000, 1, 20000, 5000, true },
        { "bypassFilter", "Bypass Filter", "", 0, 1, 1, 0, 0, true },
        { "width", "Width", "%", 0, 100, 0.1, 0, 0, true },
        { "dry", "Dry", "dB", -61, 18, 0.1, 0, 0, true },
        { "wet", "Wet", "dB", -61, 18, 0.1, 0, 0, true },
        { "bypassDrySignal", "Bypass Dry Signal", "", 0, 1, 1, 0, 0, true },
        { "bypassWetSignal", "Bypass Wet Signal", "", 0, 1, 1, 0, 0, true },
        { "dryWetLink", "Dry/Wet Link", "", 0, 1, 1, 0, 0, true },
        { "internal", "--", "", 0, 100, 0, 0, 0, false },
    };

    constexpr int numParameters = 16;

    /** Normalised position of a real value, with the skew set for a centre as the plug-in sets it. */
    inline double toNormalised (const ExpectedParameter& p, double value)
    {
        const auto range = p.maximum - p.minimum;
        const auto proportion = (value - p.minimum) / range;
        if (p.skewCentre == 0)
            return proportion;
        const auto skew = std::log (0.5) / std::log ((p.skewCentre - p.minimum) / range);
        return std::pow (proportion, skew);
    }

    inline const char* formats[] = { "VST3", "LV2" };

    struct LoadedPlugin
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
        juce::PluginDescription description;
    };

    LoadedPlugin load (const juce::String& formatName, double sampleRate = 48000.0, int blockSize = 512);

    /** The LV2 bundle under test: the built one, or the one CORVEL_TEST_LV2_BUNDLE names. */
    juce::File lv2Bundle();

    /** The plug-in's sixteen parameters in its own order, without the wrappers' "Bypass", "Program" and "MIDI CC"
        parameters (LV2 hosts list parameters in URI order, so they are put back in order by name). */
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin, const juce::String& formatName);

    /** The plug-in's own state document inside a host's state block, and a host block carrying a given document. */
    juce::MemoryBlock pluginDocument (const juce::String& formatName, const juce::MemoryBlock& hostState);
    juce::MemoryBlock hostStateWithDocument (const juce::String& formatName, juce::AudioPluginInstance& plugin, const juce::MemoryBlock& document);

    /** Appends a line to the run's report (build/tests/host/host-report.txt) and prints it. */
    void report (const juce::String& line);

    /** Stereo noise burst of `burstSamples` followed by silence, the same for every run. */
    juce::AudioBuffer<float> burst (int totalSamples, int burstSamples, double amplitude = 0.5);

    /** Runs `input` through the plug-in in blocks of `blockSize` (or of the sizes `nextBlock` gives) and returns the output. */
    juce::AudioBuffer<float> process (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, int blockSize,
                                      std::function<void (int position)> beforeBlock = {});

    bool allFinite (const juce::AudioBuffer<float>& buffer);

    /** This process's resident set in KiB. */
    long residentKiB();
    double rms (const juce::AudioBuffer<float>& buffer, int start, int length);

    class HostedPlugin : public testing::TestWithParam<const char*>
    {
    };
}
