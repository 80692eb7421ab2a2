#pragma once

#include <array>
#include <cstdint>

namespace nv::corvel
{
    /** Which note tunes the resonators: the last one held wins, releasing it returns to the previous one still held,
        and releasing all keeps the last. Pitch bend moves the result by up to ±2 semitones. Audio thread; no
        allocation. */
    class NoteTuning
    {
    public:
        static constexpr int noNote = -1;
        static constexpr double bendRangeSemitones = 2.0;

        /** True when the frequency is to be applied again: on every note-on (the base frequency may have been moved
            since), and on a note-off that hands back to an earlier note. */
        bool noteOn (int note) noexcept;
        bool noteOff (int note) noexcept;
        /** A 14-bit pitch wheel position, 8192 at rest. True when a note is there to bend. */
        bool pitchWheel (int position) noexcept;
        /** The pedal holds nothing here: the last note tunes whatever is held. */
        bool sustainPedal (bool) noexcept { return false; }
        /** All notes off: forgets the held notes; the last note and the bend stay, so nothing is to be applied. */
        bool allNotesOff() noexcept;

        /** The note that tunes, or noNote before any. */
        int getNote() const noexcept { return lastNote; }
        /** Equal temperament, A4 (69) = 440 Hz, bent; 0 before any note. */
        double getFrequency() const noexcept;
        /** Equal temperament, A4 (69) = 440 Hz, of a note that may be bent between semitones. */
        static double frequencyOf (double note) noexcept;

    private:
        std::array<std::uint8_t, 128> held {}; // in press order, oldest first
        int heldCount = 0;
        int lastNote = noNote;
        double bend = 0.0; // semitones
    };
}
