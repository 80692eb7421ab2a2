#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace nv::corvel::cli
{
    /** A standard MIDI file's channel events, every track merged, timed in seconds. */
    struct MidiEvents
    {
        juce::MidiMessageSequence sequence;

        /** Fails with a one-line reason for a missing, unreadable or non-MIDI file. */
        static juce::Result read (const juce::File& file, MidiEvents& events);

        /** Adds the events that fall in [start, start + length) samples at the rate, each at its offset in the block.
            Blocks come in order: next is the first event not yet handed over, moved on past those added. */
        void addToBlock (juce::MidiBuffer& block, juce::int64 start, int length, double sampleRate, int& next) const;
    };
}
