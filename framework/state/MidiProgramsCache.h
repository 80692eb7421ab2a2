#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace skelda
{
    class PresetFileManager;

    /** The presets that program changes load: the valid presets of the user bank "MIDI Programs" in natural path
        order, read once per process and shared by every instance through a juce::SharedResourcePointer. */
    class MidiProgramsCache
    {
    public:
        /** The last program change, handed from the audio thread to the message thread as a cache index. */
        class PendingProgram
        {
        public:
            /** Audio thread; replaces any program not taken yet. */
            void post (int program) noexcept { index.store (program, std::memory_order_release); }
            /** Message thread: the program posted since the last take, or -1. */
            int take() noexcept { return index.exchange (-1, std::memory_order_acq_rel); }

        private:
            std::atomic<int> index { -1 };
            static_assert (std::atomic<int>::is_always_lock_free);
        };

        MidiProgramsCache() = default;

        static juce::File getFolder (const PresetFileManager& presets);

        /** Message thread, at start-up: scans and parses the bank, creating it if missing. Only the first call reads. */
        void fill (const PresetFileManager& presets);

        // Any thread, the audio thread included: no lock, no allocation. Empty until the first fill has completed.
        int size() const noexcept;
        /** False for programs out of range; the document stays owned by the cache. */
        bool getProgram (int program, juce::String& pathOut, const juce::XmlElement*& documentOut) const noexcept;

        /** Null for paths that are not cached. */
        const juce::XmlElement* findDocument (const juce::String& path) const;

    private:
        juce::CriticalSection lock;
        std::atomic<bool> loaded { false };
        juce::OwnedArray<juce::XmlElement> documents;
        juce::HashMap<juce::String, juce::XmlElement*> documentsByPath { 101 };
        juce::StringArray paths;

        static_assert (std::atomic<bool>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE (MidiProgramsCache)
    };
} // namespace skelda
