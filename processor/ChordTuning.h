#pragma once

#include "processor/ChordNotes.h"

namespace nv::corvel
{
    /** Which notes make the chord that tunes the resonators when notes play together. Every held note belongs to it,
        up to eight (a ninth takes the oldest one's place); the sustain pedal holds released notes until it is lifted;
        releasing the last note keeps the chord, and the next note-on then starts a new one. Audio thread; no
        allocation. */
    class ChordTuning
    {
    public:
        /** Each returns true when the chord or its bend changed, so the resonators are to be retuned. A note-on always
            does, as the base frequency may have been moved since. */
        bool noteOn (int note) noexcept;
        bool noteOff (int note) noexcept;
        /** Controller 64: down at 64 and above. */
        bool sustainPedal (bool down) noexcept;
        /** A 14-bit pitch wheel position, 8192 at rest; bends every note alike. */
        bool pitchWheel (int position) noexcept;
        /** All notes off or all sound off: forgets the chord; the bend and the pedal stay. */
        bool allNotesOff() noexcept;
        /** Takes a chord as ringing with every note released (a restored state). */
        void restore (ChordNotes notes) noexcept;

        ChordNotes getNotes() const noexcept { return notes; }
        /** The base frequency the lowest note gives, bent; 0 for no chord. */
        double getFrequency() const noexcept;
        /** Each note's frequency ratio to the lowest, in the chord's order; returns how many were written. */
        int getRatios (float* ratios) const noexcept;

    private:
        void dropReleased() noexcept;

        ChordNotes notes;
        std::uint8_t keysDown = 0; // bit i: notes[i]'s key is down; the others are held by the pedal or ring on
        bool pedalDown = false;
        bool ringingOn = false; // every note released: the next note-on starts a new chord
        double bend = 0.0; // semitones
    };
}
