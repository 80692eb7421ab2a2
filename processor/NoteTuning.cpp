/*
 * Keeps a last-note-priority stack of held MIDI notes together with a pitch-bend offset, and turns
 * the sounding note into a frequency. Each event method updates this state and reports whether the
 * caller has to retune.
 */
#include "processor/NoteTuning.h"

#include <algorithm>
#include <cmath>

namespace nv::corvel
{
    // 69 gives 440 Hz, 81 gives 880 Hz, and a bent 69.5 gives about 452.9 Hz.
    double NoteTuning::frequencyOf (double note) noexcept
    {
        return 440.0 * std::exp2 ((note - 69.0) / 12.0);
    }

    bool NoteTuning::noteOn (int note) noexcept
    {
        if (note < 0 || note > 127)
            return false;

        // A repeated note-on without its note-off moves the note to the top instead of holding it twice.
        auto* end = held.data() + heldCount;
        // std::remove compacts the stack without the note, then the note goes on top. Since each
        // note 0 to 127 is held at most once, 128 slots never overflow.
        heldCount = static_cast<int> (std::remove (held.data(), end, static_cast<std::uint8_t> (note)) - held.data());
        held[static_cast<size_t> (heldCount++)] = static_cast<std::uint8_t> (note);

        lastNote = note;
        return true;
    }

    bool NoteTuning::noteOff (int note) noexcept
    {
        if (note < 0 || note > 127)
            return false;

        auto* end = held.data() + heldCount;
        const auto count = static_cast<int> (std::remove (held.data(), end, static_cast<std::uint8_t> (note)) - held.data());

        // An unchanged count means the note was not held, so there is nothing to do.
        if (count == heldCount)
            return false;

        heldCount = count;

        // There is no retune when nothing is left held (the last note keeps sounding) or when the
        // top of the stack is already the sounding note.
        if (heldCount == 0 || held[static_cast<size_t> (heldCount - 1)] == lastNote)
            return false;

        lastNote = held[static_cast<size_t> (heldCount - 1)];
        return true;
    }

    bool NoteTuning::pitchWheel (int position) noexcept
    {
        // 0 gives −2 semitones, 8192 gives 0, and 16383 gives just under +2.
        const auto semitones = bendRangeSemitones * (std::clamp (position, 0, 16383) - 8192) / 8192.0;
        const bool changed = semitones != bend;
        bend = semitones;
        return changed && lastNote != noNote;
    }

    bool NoteTuning::allNotesOff() noexcept
    {
        heldCount = 0;
        return false;
    }

    double NoteTuning::getFrequency() const noexcept
    {
        return lastNote == noNote ? 0.0 : frequencyOf (lastNote + bend);
    }
}
