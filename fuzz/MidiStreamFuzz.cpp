#include "FuzzTargets.h"
#include "FuzzWorld.h"

namespace corvel_fuzz
{
    // Layout: one byte of switches (learn target, channel), then events, each a length byte (low two bits + 1
    // bytes, the rest the sample position) followed by that many raw MIDI bytes. Blocks of 64 samples.
    int midiStream (const std::uint8_t* data, std::size_t size)
    {
        if (size == 0)
            return 0;

        auto& processor = FuzzWorld::get().processor();
        auto& params = processor.getParamSet();
        processor.setMidiEnabled (true);
        processor.setMidiProgramChangeEnabled (true);
        processor.setNoteTuningEnabled (true);
        // Odd lengths play chords, even ones single notes: both modes meet every kind of stream, the layout unchanged.
        processor.setNoteTuningMode (size % 2 == 1 ? nv::corvel::CorvelProcessor::NoteTuningMode::poly : nv::corvel::CorvelProcessor::NoteTuningMode::mono);
        processor.setMidiChannel ((data[0] >> 4) & 0x0f);

        const auto learnIndex = data[0] & 0x0f;
        const bool learning = learnIndex < params.size();

        if (learning)
            processor.startMidiLearn (params.getParam (learnIndex));

        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        std::size_t pos = 1;

        while (pos < size)
        {
            midi.clear();

            for (int events = 0; events < 8 && pos < size; ++events)
            {
                const auto header = data[pos++];

                // A host never hands over an empty event; JUCE reads its first byte whatever the length.
                if (pos == size)
                    break;

                const auto length = juce::jmin<std::size_t> ((header & 3u) + 1u, size - pos);
                midi.addEvent (data + pos, static_cast<int> (length), (header >> 2) % 64);
                pos += length;
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (ch, i, std::sin (0.1f * float (i + ch)));

            processor.processBlock (buffer, midi);

            // What the message thread does between blocks: learns, host notices and program loads.
            processor.getMidiMapper().handlePendingLearns();
            processor.flushDeferredRelays();
            processor.handleAsyncUpdate();
        }

        if (learning)
            processor.endMidiLearn();

        return 0;
    }
}
