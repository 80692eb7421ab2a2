/*
 * Drives a CorvelProcessor with MIDI and checks how controllers, MIDI learn and program changes
 * reach its parameters, presets and the host. The fixture owns one processor and a reference to
 * its parameters, and play runs one silent block that carries the given messages. Some effects do
 * not appear inside the block, so the tests do the message-thread work by hand before checking:
 * handlePendingLearns, handleAsyncUpdate, flushDeferredRelays or the dispatch loop. One test runs
 * a second thread as the audio thread, so that processing and state saving overlap.
 */
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelProcessor.h"
#include "support/MidiBlocks.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    struct MidiInput : testing::Test
    {
        void play (std::initializer_list<juce::MidiMessage> messages) { testing_support::playSilentBlock (processor, messages); }

        // Declared before the processor, so JUCE is initialised before the processor is built and
        // shut down only after it is destroyed.
        const juce::ScopedJuceInitialiser_GUI gui;
        CorvelProcessor processor;
        const nv::corvel::CorvelParameters& params = processor.getParams();
    };
}

TEST_F (MidiInput, MappedControllersMoveParametersOnlyWhileMidiIsOn)
{
    processor.prepareToPlay (48000.0, 64);
    // Controller 7 is mapped twice, and the loop below expects it to drive both width and wet.
    processor.getMidiMapper().setMapping (7, "width");
    processor.getMidiMapper().setMapping (7, "wet");

    play ({ juce::MidiMessage::controllerEvent (1, 7, 127) });
    // Width stays at its default of 0: the mapping exists, but controllers are ignored while MIDI
    // is off.
    EXPECT_EQ (params.width->getValue(), 0.0) << "MIDI is off";

    processor.setMidiEnabled (true);

    // The controller value is scaled over width's 0 to 100 range: 64 gives 100 × 64 / 127 ≈ 50.39.
    // Wet is checked through fromNormalised because its range is in dB.
    for (const auto& [value, width] : { std::pair { 127, 100.0 }, std::pair { 0, 0.0 }, std::pair { 64, 100.0 * 64 / 127 } })
    {
        play ({ juce::MidiMessage::controllerEvent (1, 7, value) });
        EXPECT_NEAR (params.width->getValue(), width, 0.05) << value;
        EXPECT_NEAR (params.wet->getValue(), params.wet->fromNormalised (value / 127.0), 0.05) << "one controller drives both";
    }

    processor.setMidiChannel (3);
    play ({ juce::MidiMessage::controllerEvent (4, 7, 127) });
    // The channel 4 message is dropped, so width keeps the ≈ 50.39 left by the value 64 in the
    // loop.
    EXPECT_NEAR (params.width->getValue(), 100.0 * 64 / 127, 0.05) << "channel 4 is filtered out";
    play ({ juce::MidiMessage::controllerEvent (3, 7, 127) });
    EXPECT_EQ (params.width->getValue(), 100.0);
}

TEST_F (MidiInput, LearnMapsTheLastControllerMovedOnTheMessageThread)
{
    processor.prepareToPlay (48000.0, 64);
    processor.setMidiEnabled (true);
    processor.getMidiMapper().setMapping (1, "width");

    // Controller 1 is still mapped to width while learn runs.
    processor.startMidiLearn (params.width);
    play ({ juce::MidiMessage::controllerEvent (1, 2, 127) });
    // Learn moves the parameter at once, but the new mapping waits for the message thread.
    EXPECT_EQ (params.width->getValue(), 100.0) << "the parameter follows at once";
    processor.endMidiLearn();

    // The dispatch loop runs in 10 ms steps, for up to 30 s, until the pending learn maps
    // controller 2.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (processor.getMidiMapper().getMappedController ("width") != 2 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (processor.getMidiMapper().getMappedController ("width"), 2);
    // If controller 1 still drove width, this would set it to 0. The learn has replaced that
    // mapping.
    play ({ juce::MidiMessage::controllerEvent (1, 1, 0) });
    EXPECT_EQ (params.width->getValue(), 100.0) << "controller 1 no longer drives width";
}

TEST (ProgramChange, LoadsTheMidiProgramsBankInNaturalOrder)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto bank = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel/presets/MIDI Programs");
    ASSERT_TRUE (bank.createDirectory());
    const auto init = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/init.nvpreset").loadFileAsString();

    // Prog 1, Prog 10 and Prog 2 differ only in numModes (11, 13 and 12). The replace needs
    // init.nvpreset to hold numModes written exactly as "200.0".
    for (const auto& [name, modes] : { std::pair { "Prog 1", 11 }, std::pair { "Prog 10", 13 }, std::pair { "Prog 2", 12 } })
        ASSERT_TRUE (bank.getChildFile (juce::String (name) + ".nvpreset").replaceWithText (init.replace ("numModes=\"200.0\"", "numModes=\"" + juce::String (modes) + ".0\"")));

    {
        // Scoped so that the processor is destroyed before the bank folder is deleted.
        CorvelProcessor processor;
        processor.setMidiEnabled (true);
        processor.setMidiProgramChangeEnabled (true);
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);

        // Programs count from 0 in natural order: Prog 1, Prog 2, Prog 10. So program 1 loads 12
        // modes, where plain text order would put Prog 10 second and give 13. Program 3 is past
        // the end and leaves the last load in place: 11 modes from program 0.
        for (const auto& [program, modes] : { std::pair { 1, 12.0 }, std::pair { 2, 13.0 }, std::pair { 0, 11.0 }, std::pair { 3, 11.0 } })
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::programChange (5, program), 0);
            processor.processBlock (buffer, midi);
            // The preset is loaded here, on this thread, after processBlock has taken in the
            // program change.
            processor.handleAsyncUpdate();
            EXPECT_EQ (processor.getParams().numModes->getValue(), modes) << program;
        }

        EXPECT_TRUE (processor.getPresetManager().getCurrentPreset().endsWith ("Prog 1.nvpreset"));
    }

    bank.deleteRecursively();
}

TEST_F (MidiInput, ControllersLearnAndStateSavingRunSideBySide)
{
    processor.prepareToPlay (48000.0, 64);
    processor.setMidiEnabled (true);
    processor.getMidiMapper().setMapping (7, "width");
    processor.startMidiLearn (params.masterDecay);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        int value = 0;

        // blocks counts the finished blocks, so the main thread can wait for at least 50 of them.
        for (; ! stop.load(); ++blocks)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, value % 128), 0);
            // Controllers 9, 10 and 11 take turns at sample 1. Any controller moved can be the one
            // learned, so the result must lie between 7 and 11.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 9 + value % 3, value % 128), 1);
            buffer.clear();
            processor.processBlock (buffer, midi);
            ++value;
        }
    });

    // Side by side for at least 200 saves and 50 blocks, however the two threads are scheduled.
    for (int i = 0; i < 200 || blocks.load() < 50; ++i)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.getMidiMapper().handlePendingLearns();
        ASSERT_GT (state.getSize(), 8u);
    }

    stop.store (true);
    audio.join();
    // Learn ends after the audio thread has stopped; the last pending learn is then applied on
    // this thread.
    processor.endMidiLearn();
    processor.getMidiMapper().handlePendingLearns();

    const auto learned = processor.getMidiMapper().getMappedController ("masterDecay");
    EXPECT_TRUE (learned >= 7 && learned <= 11) << learned;
}

TEST_F (MidiInput, ControllerMovesReachTheHostFromTheMessageThread)
{
    struct HostRecorder : juce::AudioProcessorListener
    {
        // Each report the listener receives is kept in order, so the test can count them.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { reports.emplace_back (index, value); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> reports;
    } host;

    processor.addListener (&host);
    processor.prepareToPlay (48000.0, 64);
    processor.setMidiEnabled (true);
    processor.getMidiMapper().setMapping (7, "width");

    // Two values of the same controller arrive in one block, and only the last one should reach
    // the host.
    play ({ juce::MidiMessage::controllerEvent (1, 7, 100), juce::MidiMessage::controllerEvent (1, 7, 127) });
    EXPECT_TRUE (host.reports.empty()) << "the audio thread does not call the host";

    processor.flushDeferredRelays();
    ASSERT_EQ (host.reports.size(), 1u) << "the last value, once";
    // Index 9 is width in host order, and 127 is its top: normalised 1.0.
    EXPECT_EQ (host.reports[0].first, 9);
    EXPECT_FLOAT_EQ (host.reports[0].second, 1.0f);
    EXPECT_EQ (params.width->getValue(), 100.0) << "the echo is not applied again";

    // A second flush with nothing new sends nothing more.
    processor.flushDeferredRelays();
    EXPECT_EQ (host.reports.size(), 1u);
    processor.removeListener (&host);
}
