#pragma once

#include "framework/state/PresetStateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace skelda
{
    class PluginProcessor;

    /** "PARAMS" for products whose host parameters are the processor's own parameter objects; idle while the list is empty. */
    class ProcessorParamsSet : public PresetStateManager,
                               public juce::AudioProcessorListener
    {
    public:
        explicit ProcessorParamsSet (PluginProcessor& owner);
        ~ProcessorParamsSet() override;

        void writeState (juce::XmlElement& element) override;
        void readState (const juce::XmlElement& element) override;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { notifyStateChanged(); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    private:
        PluginProcessor& processor;
    };
}
