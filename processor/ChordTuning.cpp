/*
 * Tracks the chord that tunes the resonators from MIDI events. A ChordNotes list keeps the notes
 * in age order, and a byte's bit i marks notes[i]'s key as down, so the two must shift together
 * whenever a note leaves. Notes whose keys are up stay while the pedal is down, or once every key
 * is released; ringingOn then makes the next note-on start afresh. Each event method reports
 * whether a retune is due, and getFrequency and getRatios give the lowest note's bent frequency
 * and each note's ratio to it.
 */
#include "processor/ChordTuning.h"
#include "processor/NoteTuning.h"

#include <algorithm>
#include <cmath>

namespace nv::corvel
{
    namespace
    {
        // Removes bit i and moves the bits above it down one place, as ChordNotes::remove moves the notes.
        std::uint8_t withoutBit (std::uint8_t bits, int i) noexcept
        {
            const auto all = static_cast<unsigned> (bits);
            // Example: bits 0b1011 with i = 1 keep 0b1 below and move 0b10 down to 0b100, giving
            // 0b101.
            const auto below = all & ((1u << i) - 1u);
            return static_cast<std::uint8_t> (below | ((all >> (i + 1)) << i));
        }
    }

    bool ChordTuning::noteOn (int note) noexcept
    {
        if (note < 0 || note > 127)
            return false;

        if (ringingOn)
        {
            // Once the whole chord was released, a note-on clears it instead of adding to it.
            notes = {};
            keysDown = 0;
            ringingOn = false;
        }

        // A note pressed again (held, or kept by the pedal) becomes the newest.
        if (const auto index = notes.indexOf (note); index >= 0)
        {
            notes.remove (note);
            keysDown = withoutBit (keysDown, index);
        }

        // add will drop the oldest note, so its key bit goes first to keep bits aligned with
        // notes.
        if (notes.size() == ChordNotes::maxNotes)
            keysDown = withoutBit (keysDown, 0);

        notes.add (note);
        // The new note sits at the last index.
        keysDown = static_cast<std::uint8_t> (keysDown | (1u << (notes.size() - 1)));
        return true;
    }

    bool ChordTuning::noteOff (int note) noexcept
    {
        const auto index = notes.indexOf (note);

        // Notes not in the chord, or whose key is already up (held only by the pedal), change
        // nothing, so a repeated note-off is ignored.
        if (index < 0 || (keysDown & (1u << index)) == 0)
            return false;

        keysDown = static_cast<std::uint8_t> (keysDown & ~(1u << index));

        // The pedal keeps the note; releasing the last one keeps the whole chord ringing.
        if (pedalDown)
            return false;

        // Releasing the last key keeps the chord as it sounds, so no retune is due.
        if (keysDown == 0)
        {
            ringingOn = true;
            return false;
        }

        notes.remove (note);
        keysDown = withoutBit (keysDown, index);
        return true;
    }

    bool ChordTuning::sustainPedal (bool down) noexcept
    {
        if (down == pedalDown)
            return false;

        pedalDown = down;

        // Pressing the pedal changes nothing. Lifting it drops released notes unless the chord is
        // empty or already ringing on.
        if (down || notes.isEmpty() || ringingOn)
            return false;

        // If no key is down when the pedal lifts, the whole chord rings on instead of emptying.
        if (keysDown == 0)
        {
            ringingOn = true;
            return false;
        }

        const auto before = notes;
        dropReleased();
        return ! (notes == before);
    }

    void ChordTuning::dropReleased() noexcept
    {
        ChordNotes kept;

        for (int i = 0; i < notes.size(); ++i)
            if ((keysDown & (1u << i)) != 0)
                kept.add (notes[i]);

        notes = kept;
        // Only down keys were kept, so every remaining bit is set: three notes give 0b111.
        keysDown = static_cast<std::uint8_t> ((1u << notes.size()) - 1u);
    }

    bool ChordTuning::pitchWheel (int position) noexcept
    {
        // bendRangeSemitones times (position - 8192) / 8192: 0 gives the full range down, 12288
        // half of it up, 16383 just under the full range up.
        const auto semitones = NoteTuning::bendRangeSemitones * (std::clamp (position, 0, 16383) - 8192) / 8192.0;
        const bool changed = semitones != bend;
        bend = semitones;
        // A bend with no chord is kept for the next one but asks for no retune.
        return changed && ! notes.isEmpty();
    }

    bool ChordTuning::allNotesOff() noexcept
    {
        const bool had = ! notes.isEmpty();
        notes = {};
        keysDown = 0;
        ringingOn = false;
        return had;
    }

    void ChordTuning::restore (ChordNotes chord) noexcept
    {
        notes = chord;
        keysDown = 0;
        // Restored notes count as released, so the next note-on starts a new chord.
        ringingOn = ! chord.isEmpty();
    }

    double ChordTuning::getFrequency() const noexcept
    {
        return notes.isEmpty() ? 0.0 : NoteTuning::frequencyOf (notes.lowest() + bend);
    }

    int ChordTuning::getRatios (float* ratios) const noexcept
    {
        const auto lowest = notes.lowest();

        // For 48 52 55 the ratios are 1, 2^(4/12) ≈ 1.26 and 2^(7/12) ≈ 1.50. The caller's array
        // needs room for maxNotes values.
        for (int i = 0; i < notes.size(); ++i)
            ratios[i] = static_cast<float> (std::exp2 ((notes[i] - lowest) / 12.0));

        return notes.size();
    }
}
