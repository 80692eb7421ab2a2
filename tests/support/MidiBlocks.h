#pragma once

#include "processor/CorvelProcessor.h"

namespace testing_support
{
    /** One silent 64-sample block through the processor, with the messages at its first sample. */
    template <typename Messages>
    void playSilentBlock (nv::corvel::CorvelProcessor& processor, const Messages& messages)
    {
        juce::MidiBuffer midi;

        for (const auto& m : messages)
            midi.addEvent (m, 0);

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }
}
