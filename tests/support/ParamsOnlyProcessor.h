/*
 * Gives tests a concrete framework processor that has no buses, processes nothing, keeps no state
 * and has no editor, so that only the base class's parameter handling runs. Each override returns
 * a fixed value.
 */
#pragma once

#include "framework/processor/PluginProcessor.h"

namespace testing_support
{
    /** The smallest concrete framework processor: parameters only, no audio, no presets. */
    struct ParamsOnlyProcessor : skelda::PluginProcessor
    {
        /* An empty BusesProperties means no input or output buses. */
        ParamsOnlyProcessor() : skelda::PluginProcessor (BusesProperties(), identity()) {}

        /* A function-local static, so the identity passed to the base outlives every processor
           built from it. */
        static const skelda::ProductIdentity& identity()
        {
            static const skelda::ProductIdentity test { .maker = "Nuvara", .product = "test", .presetExtension = ".nvpreset" };
            return test;
        }

        void processAudio (juce::AudioBuffer<float>&) override {}
        /* Matches hasEditor returning false. */
        juce::AudioProcessorEditor* createEditorInstance() override { return nullptr; }
        void parameterChanged (skelda::Param*, skelda::Param::NotificationType, double, double) override {}
        const juce::String getName() const override { return "test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        double getTailLengthSeconds() const override { return 0.0; }
        bool hasEditor() const override { return false; }
        /* One program, always current; setting and renaming do nothing. */
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    };
}
