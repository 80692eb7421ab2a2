#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace nv::corvel
{
    /** Up to eight MIDI notes, oldest first, packed into one word so that threads hand a chord over whole through one
        atomic. */
    class ChordNotes
    {
    public:
        static constexpr int maxNotes = 8;

        ChordNotes() noexcept = default;
        explicit ChordNotes (std::uint64_t packedNotes) noexcept : packed (packedNotes) {}

        int size() const noexcept;
        bool isEmpty() const noexcept { return packed == 0; }
        /** The note at an index below size(). */
        int operator[] (int index) const noexcept { return static_cast<int> ((packed >> (8 * index)) & 0xff) - 1; }
        bool contains (int note) const noexcept { return indexOf (note) >= 0; }
        int indexOf (int note) const noexcept;
        int lowest() const noexcept;

        /** Appends a note 0..127 that is not in the chord yet, dropping the oldest when eight are there. */
        void add (int note) noexcept;
        void remove (int note) noexcept;

        std::uint64_t getPacked() const noexcept { return packed; }
        bool operator== (const ChordNotes&) const noexcept = default;

        /** Names from the lowest note up, as the editor names a single note ("C3 E3 G3"); empty for no note. */
        juce::String getNames() const;
        /** Note numbers oldest first, as saved ("48 52 55"); parsing refuses anything else, giving no chord. */
        juce::String toText() const;
        static ChordNotes fromText (const juce::String& text);

    private:
        std::uint64_t packed = 0; // byte i: note i + 1, 0 from the first free place on
    };
}
