#pragma once

#include <cstdint>
#include <optional>

namespace nv::corvel
{
    /** A MIDI message that note tuning hears, decoded once from its raw bytes for whichever tuning mode is in use. */
    struct TuningEvent
    {
        enum class Kind
        {
            noteOn,
            noteOff,
            pitchWheel,
            sustainPedal,
            allNotesOff
        };

        Kind kind;
        /** The note; the 14-bit wheel position, 8192 at rest; or 1 for a pedal down, 0 up. */
        int value;

        /** The event a message carries on `channel` (1..16, or 0 for every channel), if note tuning hears it. Raw
            bytes, as a juce::MidiMessage copy of a long event would allocate on the audio thread. */
        static std::optional<TuningEvent> decode (const std::uint8_t* data, int numBytes, int channel) noexcept;

        /** Hands the event to a note-tuning mode (NoteTuning, ChordTuning); true when the resonators are to be
            retuned. */
        template <typename Mode>
        bool applyTo (Mode& mode) const noexcept
        {
            switch (kind)
            {
                case Kind::noteOn:
                    return mode.noteOn (value);
                case Kind::noteOff:
                    return mode.noteOff (value);
                case Kind::pitchWheel:
                    return mode.pitchWheel (value);
                case Kind::sustainPedal:
                    return mode.sustainPedal (value != 0);
                case Kind::allNotesOff:
                    return mode.allNotesOff();
            }

            return false;
        }
    };
} // namespace nv::corvel
