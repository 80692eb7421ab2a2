/*
 * Reads a standard MIDI file into one merged, time-sorted sequence of channel events timed in
 * seconds. The events are then handed out block by block through a cursor that the caller keeps
 * between calls.
 */
#include "corvel/MidiEvents.h"

#include <cmath>

namespace nv::corvel::cli
{
    juce::Result MidiEvents::read (const juce::File& file, MidiEvents& events)
    {
        if (! file.existsAsFile())
            return juce::Result::fail ("the MIDI file " + file.getFullPathName() + " does not exist");

        juce::FileInputStream stream (file);
        juce::MidiFile midiFile;

        if (! stream.openedOk())
            return juce::Result::fail ("the MIDI file " + file.getFullPathName() + " cannot be read");

        if (! midiFile.readFrom (stream, false))
            return juce::Result::fail (file.getFullPathName() + " is not a standard MIDI file");

        midiFile.convertTimestampTicksToSeconds();
        // The caller's events are cleared only after the file has parsed, so a failure leaves them
        // untouched.
        events = {};

        for (int t = 0; t < midiFile.getNumTracks(); ++t)
        {
            const auto& track = *midiFile.getTrack (t);

            // Tempo, text and other meta events mean nothing to the plug-in, and system exclusive messages nothing to
            // it either.
            for (const auto* holder : track)
                if (const auto& m = holder->message; ! m.isMetaEvent() && ! m.isSysEx())
                    events.sequence.addEvent (m);
        }

        // Tracks are appended one after another, so the merged sequence is sorted into time order.
        events.sequence.sort();
        return juce::Result::ok();
    }

    void MidiEvents::addToBlock (juce::MidiBuffer& block, juce::int64 start, int length, double sampleRate, int& next) const
    {
        for (; next < sequence.getNumEvents(); ++next)
        {
            const auto& m = sequence.getEventPointer (next)->message;
            // Seconds become samples by rounding: 1.5 s at 48000 Hz is sample 72000.
            const auto sample = static_cast<juce::int64> (std::llround (m.getTimeStamp() * sampleRate));

            if (sample >= start + length)
                break;

            // An event earlier than start is placed at offset 0 rather than at a negative offset.
            block.addEvent (m, static_cast<int> (juce::jmax<juce::int64> (0, sample - start)));
        }
    }
}
