#pragma once

#include "processor/CorvelProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tool_tests
{
    struct Outcome
    {
        int status = -1;
        juce::String out, err;
    };

    /** A private home for the tool: its own config, user data and system data with a copy of the factory presets. */
    juce::File privateRoot();

    /** Runs the built tool in a folder, with the private roots as its only home, and waits for it. */
    Outcome runTool (const juce::StringArray& args, const juce::File& workingDirectory);
    /** Starts the tool without waiting; returns its process id. */
    int startTool (const juce::StringArray& args, const juce::File& workingDirectory);

    /** A fresh temporary folder per test, removed afterwards. */
    struct Workspace
    {
        Workspace();
        ~Workspace();
        juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }
        /** Every entry, hidden ones too. */
        juce::StringArray entries() const;
        juce::File folder;
    };

    juce::AudioBuffer<float> noise (int channels, int length, int seed, float amplitude = 0.25f);
    bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits);
    /** The file's samples, and its rate through the pointer; empty when it does not decode. */
    juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr);

    /** What the plug-in's processor makes of an input, block by block, with tail samples of silence after it; the
        events are timed in samples from the start. */
    juce::AudioBuffer<float> renderInProcess (nv::corvel::CorvelProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                                              int tailSamples, int blockSize = 512, const juce::MidiBuffer& events = {});

    /** Largest absolute difference from a sample on; the buffers must match in shape. */
    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0);

    juce::File factoryPreset (const juce::String& bankAndName);
}
