/*
 * Packs up to eight MIDI notes into one 64-bit word, one byte per note stored as note + 1, so that
 * a zero byte marks the end and the size is the count of non-zero bytes from the bottom. Adding
 * writes the first free byte or, when all eight are taken, shifts the oldest out. Removing closes
 * the gap, so notes stay contiguous and in age order. Text comes in two forms: names sorted by
 * pitch for display, and note numbers in age order for saving.
 */
#include "processor/ChordNotes.h"

#include <array>

namespace nv::corvel
{
    int ChordNotes::size() const noexcept
    {
        int n = 0;

        // Counting stops at the first zero byte; add and remove never leave a zero below a note.
        while (n < maxNotes && ((packed >> (8 * n)) & 0xff) != 0)
            ++n;

        return n;
    }

    int ChordNotes::indexOf (int note) const noexcept
    {
        for (int i = 0; i < size(); ++i)
            if ((*this)[i] == note)
                return i;

        return -1;
    }

    int ChordNotes::lowest() const noexcept
    {
        int low = -1;

        // An empty chord keeps -1.
        for (int i = 0; i < size(); ++i)
            low = low < 0 ? (*this)[i] : std::min (low, (*this)[i]);

        return low;
    }

    void ChordNotes::add (int note) noexcept
    {
        if (note < 0 || note > 127 || contains (note))
            return;

        const auto n = size();

        if (n == maxNotes)
        {
            // With eight notes, for example 60 to 67, shifting right by 8 drops byte 0 (60, the
            // oldest), and the new note fills byte 7.
            packed = (packed >> 8) | (static_cast<std::uint64_t> (note + 1) << (8 * (maxNotes - 1)));
            return;
        }

        packed |= static_cast<std::uint64_t> (note + 1) << (8 * n);
    }

    void ChordNotes::remove (int note) noexcept
    {
        const auto index = indexOf (note);

        if (index < 0)
            return;

        // For index 2: below keeps bytes 0 and 1, above moves bytes 3 and up down into 2 and up,
        // and the top byte turns zero. Index 7 is special-cased because a shift by 64 bits is
        // undefined.
        const auto below = index == 0 ? std::uint64_t (0) : packed & ((std::uint64_t (1) << (8 * index)) - 1);
        const auto above = index == maxNotes - 1 ? std::uint64_t (0) : (packed >> (8 * (index + 1))) << (8 * index);
        packed = below | above;
    }

    juce::String ChordNotes::getNames() const
    {
        std::array<int, maxNotes> notes {};
        size_t n = 0;

        // Insertion in order: eight notes at most.
        for (int i = 0; i < size(); ++i, ++n)
        {
            auto place = n;

            for (; place > 0 && notes[place - 1] > (*this)[i]; --place)
                notes[place] = notes[place - 1];

            notes[place] = (*this)[i];
        }

        juce::StringArray names;

        for (size_t i = 0; i < n; ++i)
            names.add (juce::MidiMessage::getMidiNoteName (notes[i], true, true, 4));

        return names.joinIntoString (" ");
    }

    juce::String ChordNotes::toText() const
    {
        juce::StringArray numbers;

        for (int i = 0; i < size(); ++i)
            numbers.add (juce::String ((*this)[i]));

        return numbers.joinIntoString (" ");
    }

    ChordNotes ChordNotes::fromText (const juce::String& text)
    {
        const auto words = juce::StringArray::fromTokens (text, " ", "");
        ChordNotes chord;

        // More than eight numbers is refused rather than letting add drop the oldest.
        if (words.size() > maxNotes)
            return {};

        for (const auto& word : words)
        {
            // Each word must be one to three digits, at most 127 and not repeated. Any failure
            // gives the empty chord, not a partial one.
            if (word.isEmpty() || ! word.containsOnly ("0123456789") || word.length() > 3 || word.getIntValue() > 127 || chord.contains (word.getIntValue()))
                return {};

            chord.add (word.getIntValue());
        }

        return chord;
    }
}
