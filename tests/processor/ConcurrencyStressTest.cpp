// Two instances at once, each with its own audio thread, host automation from a third thread, and the message thread
// loading presets and states, undoing, editing curves and learning, for a bounded time. Run it under
// ThreadSanitizer to see the races; in any build it checks that nothing breaks.
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelProcessor.h"
#include "support/MidiProgramsBank.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

using namespace nv::corvel;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    constexpr int blockSize = 128;
    // At least this long, and on until every thread has done enough rounds: a slow or busy machine takes longer, it
    // does not fail; only a thread stuck for the whole limit does.
    constexpr auto runTime = std::chrono::milliseconds (2500);
    constexpr auto giveUpAfter = std::chrono::seconds (120);

    /** Processes one instance until told to stop, with controllers and program changes; notes any non-finite output. */
    struct AudioThread
    {
        AudioThread (CorvelProcessor& p, std::atomic<bool>& s) : processor (p), stop (s) {}

        void run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (7);

            for (int block = 0; ! stop.load(); ++block)
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 7 + block % 4, block % 128), 0);
                midi.addEvent (juce::MidiMessage::programChange (1, block % 7), 1);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);

                processor.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (buffer.getSample (ch, i));

                ++blocks;
            }
        }

        CorvelProcessor& processor;
        std::atomic<bool>& stop;
        std::atomic<bool> finite { true };
        std::atomic<int> blocks { 0 };
    };

    juce::MemoryBlock stateOf (CorvelProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

TEST (ConcurrencyStress, TwoInstancesWithAudioAutomationAndMessageThreadWorkAtOnce)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    installMidiPrograms();
    std::array<std::unique_ptr<CorvelProcessor>, 2> instances { std::make_unique<CorvelProcessor>(), std::make_unique<CorvelProcessor>() };

    for (auto& p : instances)
    {
        p->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        p->prepareToPlay (48000.0, blockSize);
        p->setMidiEnabled (true);
        p->setMidiProgramChangeEnabled (true);
        p->getMidiMapper().setMapping (7, "width");
        p->getMidiMapper().setMapping (8, "numModes");
    }

    auto& presets = instances[0]->getPresetManager();
    const auto bank = presets.getUserRoot().getChildFile ("Stress");
    ASSERT_TRUE (presets.savePresetAs (bank, "One").wasOk());
    instances[0]->getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 500.0);
    ASSERT_TRUE (presets.savePresetAs (bank, "Two").wasOk());

    std::atomic<bool> stop { false };
    std::array<AudioThread, 2> audio { AudioThread (*instances[0], stop), AudioThread (*instances[1], stop) };
    std::thread audio0 ([&] { audio[0].run(); });
    std::thread audio1 ([&] { audio[1].run(); });
    std::atomic<int> automationRounds { 0 };

    std::thread automation ([&] {
        juce::Random random (5);

        while (! stop.load())
        {
            for (auto& p : instances)
                for (int index = 0; index < 15; ++index)
                    p->setParameter (index, random.nextFloat());

            ++automationRounds;
            std::this_thread::yield();
        }
    });

    // The message thread: everything a user and a host do there, both instances in turn, and a third instance
    // coming and going so that the shared objects are taken and released while the others run.
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    const auto enoughDone = [&] {
        return rounds > 50 && automationRounds.load() > 50 && audio[0].blocks.load() > 50 && audio[1].blocks.load() > 50;
    };

    for (; std::chrono::steady_clock::now() < start + giveUpAfter && (std::chrono::steady_clock::now() < start + runTime || ! enoughDone()); ++rounds)
    {
        auto& p = *instances[static_cast<size_t> (rounds % 2)];
        auto& other = *instances[static_cast<size_t> (1 - rounds % 2)];
        auto& undo = p.getUndoManager();
        auto& density = p.getSpectrumBuilder().getDensityFunction();

        undo.beginNewTransaction();
        density.setPointY (0, float (rounds % 10) / 10.0f, &undo);

        if (rounds % 3 == 0)
            density.addPoint (&undo, 0.1f + float (rounds % 80) / 100.0f, 0.7f);

        switch (rounds % 6)
        {
            case 0: p.getPresetManager().loadPresetFile (bank.getChildFile (rounds % 4 == 0 ? "One.nvpreset" : "Two.nvpreset"), &undo); break;
            case 1:
            {
                const auto state = stateOf (other);
                p.setStateInformation (state.getData(), int (state.getSize()));
                break;
            }
            case 2: undo.undo(); break;
            case 3: undo.redo(); break;
            case 4: p.startMidiLearn (p.getParams().masterDecay); break;
            case 5: p.endMidiLearn(); break;
            default: break;
        }

        if (rounds % 40 == 20)
        {
            CorvelProcessor visitor;
            const auto state = stateOf (p);
            visitor.setStateInformation (state.getData(), int (state.getSize()));
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop.store (true);
    audio0.join();
    audio1.join();
    automation.join();

    for (auto& p : instances)
        while (p->getLearningParam() != nullptr)
            p->endMidiLearn();

    EXPECT_GT (rounds, 50);
    EXPECT_GT (automationRounds.load(), 50);

    for (auto& a : audio)
    {
        EXPECT_GT (a.blocks.load(), 50);
        EXPECT_TRUE (a.finite.load());
    }

    // Whatever the race left, each instance still saves a state that a fresh instance takes and saves again.
    for (auto& p : instances)
    {
        CorvelProcessor fresh;
        const auto state = stateOf (*p);
        fresh.setStateInformation (state.getData(), int (state.getSize()));
        const auto again = stateOf (fresh);
        EXPECT_NE (skelda::PluginProcessor::parseStateBlock (again.getData(), int (again.getSize())), nullptr);
        EXPECT_EQ (fresh.getParams().numModes->getValue(), p->getParams().numModes->getValue());
    }

    presets.getUserRoot().getChildFile ("MIDI Programs").deleteRecursively();
}

// Chords, the pedal and bends on the audio thread while the message thread switches the mode and restores states with
// and without chords: once the audio thread has run a block after the last restore, the instance plays the restored
// chord and rings exactly as a fresh instance restored from the same state.
TEST (ConcurrencyStress, ChordsHandedOverWhileTheAudioThreadPlaysThem)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    using Mode = CorvelProcessor::NoteTuningMode;
    CorvelProcessor processor, source;

    for (auto* p : { &processor, &source })
    {
        p->setPlayConfigDetails (2, 2, 48000.0, blockSize);
        p->prepareToPlay (48000.0, blockSize);
        p->getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 300.0);
        p->setNoteTuningEnabled (true);
        p->setNoteTuningMode (Mode::poly);
    }

    std::vector<juce::MemoryBlock> states;

    for (const auto& chord : std::vector<std::vector<int>> { { 48, 52, 55 }, { 57, 60, 64, 67 }, {} })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        for (const auto note : chord)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 1);

        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        source.processBlock (buffer, midi);
        states.push_back (stateOf (source));
    }

    source.setNoteTuningMode (Mode::mono);
    states.push_back (stateOf (source));

    std::atomic<bool> stop { false }, quiet { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (512);

        // The block number wraps so that the note and bend patterns built from it never overflow, however fast the
        // loop spins.
        for (int block = 0; ! stop.load(); block = (block + 1) % 16384)
        {
            midi.clear();

            for (int i = 0; i < (quiet.load() ? 0 : 1 + block % 4); ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (block * 3 + i * 5) % 40, 0.8f), i);

            if (! quiet.load())
            {
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block * 3) % 40), 10);
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 5 < 2 ? 127 : 0), 20);
                midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 900 % 16384), 30);
            }

            buffer.clear();
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int round = 0; round < 120; ++round)
    {
        const auto& state = states[size_t (round % int (states.size()))];

        if (round % 5 == 4)
            processor.setNoteTuningMode (round % 2 == 0 ? Mode::mono : Mode::poly);
        else
            processor.setStateInformation (state.getData(), int (state.getSize()));

        EXPECT_LE (processor.getTuningChordNames().length(), 8 * 4 + 7);
    }

    // The last restore while the audio thread runs blocks without notes (a note would rightly start a new chord), and
    // until it has run one after the restore.
    const auto waitForBlocks = [&] {
        for (const auto before = blocks.load(); blocks.load() < before + 2;)
            std::this_thread::yield();
    };

    quiet.store (true);
    waitForBlocks();
    const auto& last = states[1];
    processor.setStateInformation (last.getData(), int (last.getSize()));
    waitForBlocks();

    stop.store (true);
    audio.join();

    CorvelProcessor fresh;
    fresh.setStateInformation (last.getData(), int (last.getSize()));
    EXPECT_EQ (processor.getTuningChord().toText(), "57 60 64 67");
    EXPECT_EQ (processor.getTuningChord(), fresh.getTuningChord());
    EXPECT_EQ (processor.getSpectrumBuilder().getChordSize(), 4);
    const auto a = processor.getSpectrumBuilder().getSpectrum(), b = fresh.getSpectrumBuilder().getSpectrum();

    for (size_t k = 0; k < 300; ++k)
        ASSERT_EQ (a.frequencies[k], b.frequencies[k]) << "slot " << k;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
