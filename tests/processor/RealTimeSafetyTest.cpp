/*
 * Runs the processor's audio path through counters that tally heap allocations and lock
 * acquisitions on the audio thread. Meanwhile it is fed host automation, mapped and unmapped
 * controllers, learn, program changes, notes, chords, the pedal, bends and transport jumps.
 * countOnAudioThread runs the block callback a given number of times and returns both counts. In
 * the third test a second callback edits the processor from the message thread at the same time,
 * and only the audio thread is counted. A last test checks that the lock counter counts only its
 * own thread.
 */
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelProcessor.h"
#include "support/AudioThreadCounts.h"
#include "support/LockCounter.h"
#include "support/MidiProgramsBank.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace nv::corvel;

// setParameter is the deprecated index-based host call, used here as a host would.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// Host automation and MIDI arrive on the audio thread: processing, controllers, learn, program changes and every
// parameter-driven rebuild must neither allocate nor take a lock.
TEST (RealTimeSafety, ProcessingAndAutomationAllocateNothing)
{
    constexpr int blockSize = 480;
    CorvelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);

    const auto fill = [&] (bool silent) {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, silent ? 0.0f : random.nextFloat() - 0.5f);
    };

    processor.setMidiEnabled (true);
    processor.setMidiProgramChangeEnabled (true);
    processor.getMidiMapper().setMapping (7, "width");
    processor.getMidiMapper().setMapping (8, "numModes");
    processor.startMidiLearn (processor.getParams().masterDecay);
    processor.setNoteTuningEnabled (true);
    // Events are added inside the counted callback, so room is reserved first to keep the test's
    // own MidiBuffer from allocating there.
    midi.ensureSize (1024);

    fill (false);
    // A warm-up block before counting, so start-up work is not counted in this test.
    processor.processBlock (buffer, midi);

    const auto counts = testing_support::countOnAudioThread (40, [&] (int block) {
        // Indices 0 to 14 are every parameter except the internal one.
        for (int index = 0; index < 15; ++index)
            processor.setParameter (index, random.nextFloat());

        midi.clear();
        // Controllers 7 and 8 (width and numModes) take turns. Controller 20 on channel 2 is
        // mapped to nothing, but learn is still waiting for a controller.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7 + block % 2, block * 3 % 128), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 20, block % 128), 5);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 4), 9);
        // Notes retune the constraint (and turn it back on after the automation turned it off), bends move it.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + block % 24, 0.8f), 11);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 400 % 16384), 13);
        midi.addEvent (juce::MidiMessage::noteOff (1, 40 + (block + 12) % 24), 15);

        fill (block % 3 == 0);
        processor.processBlock (buffer, midi);
    });

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
}

// Chords on the audio thread: notes (eight and more), the pedal, bends, all-notes-off and host automation of the
// constraint in every block, each retuning the chord.
TEST (RealTimeSafety, ChordsBendsPedalAndAutomationAllocateNothing)
{
    constexpr int blockSize = 256;
    CorvelProcessor processor;
    const auto& params = processor.getParams();
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    // The largest mode count, so retuning every chord works at its biggest size.
    processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 1000.0);
    processor.setNoteTuningEnabled (true);
    processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    juce::Random random (64);
    processor.processBlock (buffer, midi);
    const auto indexOf = [&] (skelda::Param* p) { return processor.getParamSet().indexOf (p); };

    const auto counts = testing_support::countOnAudioThread (200, [&] (int block) {
        processor.setParameter (indexOf (params.baseFreq), random.nextFloat());
        processor.setParameter (indexOf (params.inharmonicity), random.nextFloat());
        processor.setParameter (indexOf (params.relaxation), random.nextFloat());

        midi.clear();

        // One to ten notes a block, at samples 0 to 9, between 36 and 83. Block 3 plays four: 51,
        // 58, 65 and 72.
        for (int i = 0; i < 1 + block % 10; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (block * 5 + i * 7) % 48, 0.8f), i);

        // The sustain pedal (controller 64) is down for three blocks, then up for three.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 6 < 3 ? 127 : 0), 20);
        // Releases the first note of this block's chord.
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block * 5) % 48), 30);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, block * 700 % 16384), 40);

        // All-notes-off in blocks 12, 37, 62 and so on.
        if (block % 25 == 12)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 50);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);
    });

    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    EXPECT_FALSE (processor.getTuningChord().isEmpty()) << "chords were played";
}

namespace
{
    /** A host transport that plays on, jumps ahead and back, loops, and changes tempo, as the test asks. */
    struct JumpingPlayHead : juce::AudioPlayHead
    {
        // Builds the position afresh from the atomics on each call, so edits between blocks show
        // at the next call.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setTimeInSamples (time.load());
            info.setBpm (bpm.load());
            info.setIsPlaying (playing.load());
            info.setIsLooping (looping.load());
            return info;
        }

        std::atomic<juce::int64> time { 0 };
        std::atomic<double> bpm { 120.0 };
        std::atomic<bool> playing { true }, looping { false };
    };
}

// The audio thread runs every stage while the message thread edits curves, loads presets and states, applies learns
// and program changes: the audio thread alone is counted, and it must neither allocate nor take a lock.
TEST (RealTimeSafety, EveryStageOfTheBlockAllocatesNothing)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    // The program changes below need a bank to load from.
    installMidiPrograms();
    constexpr int blockSize = 256;
    CorvelProcessor processor;
    const auto& params = processor.getParams();
    JumpingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    processor.setMidiEnabled (true);
    processor.setMidiProgramChangeEnabled (true);
    processor.getMidiMapper().setMapping (7, "width");
    processor.getMidiMapper().setMapping (8, "numModes");
    processor.getMidiMapper().setMapping (9, "bypassFilter");
    processor.startMidiLearn (params.masterDecay);

    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);
    // The state and the preset saved here are what the message thread restores and loads during
    // the run.
    ASSERT_TRUE (processor.getPresetManager().savePresetAs (processor.getPresetManager().getUserRoot().getChildFile ("Bank"), "Saved").wasOk());

    const auto indexOf = [&] (skelda::Param* p) { return processor.getParamSet().indexOf (p); };
    const skelda::PluginProcessor::HostKind hosts[] = { skelda::PluginProcessor::HostKind::other,
                                                        skelda::PluginProcessor::HostKind::logic,
                                                        skelda::PluginProcessor::HostKind::abletonLive };
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    juce::Random random (11);
    auto& density = processor.getSpectrumBuilder().getDensityFunction();

    // The first block takes the start-up spectrum; it is counted like every other.
    const auto processBlock = [&] (int block) {
        // The host kind changes every 100 blocks, so blocks 0 to 299 cover the three kinds in
        // turn.
        processor.setHostKind (hosts[block / 100]);
        // Playing on, a jump forward, a jump back, a loop back, and a tempo change with a jump.
        const auto phase = block % 10;
        playHead.time.store (phase == 3 ? playHead.time.load() + 480000 : phase == 6 ? 0
                                                                                     : playHead.time.load() + blockSize);
        playHead.looping.store (phase == 6 && block % 20 == 6);
        playHead.bpm.store (phase == 3 && block % 20 == 3 ? 90.0 : 120.0);
        playHead.playing.store (phase != 8);

        // Host automation on the audio thread: counts, the filter switch (its fade), levels, the link.
        processor.setParameter (indexOf (params.numModes), random.nextFloat());
        // The filter is bypassed for 3 of every 7 blocks, so its fade starts and ends again and
        // again.
        processor.setParameter (indexOf (params.bypassFilter), block % 7 < 3 ? 1.0f : 0.0f);
        processor.setParameter (indexOf (params.hipassFreq), random.nextFloat());
        // The dry/wet link switches every 25 blocks.
        processor.setParameter (indexOf (params.dryWetLink), block % 50 < 25 ? 1.0f : 0.0f);
        processor.setParameter (indexOf (params.wet), random.nextFloat());

        midi.clear();
        // Controllers 7, 8 and 9 are all mapped and take turns. Controllers 20 to 23 on channel 2
        // are left to learn, and programs 0 to 7 cycle.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7 + block % 3, block * 5 % 128), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 20 + block % 4, block % 128), 3);
        midi.addEvent (juce::MidiMessage::programChange (1, block % 8), 9);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, block % 5 == 0 ? 0.0f : random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);
    };

    // Each round edits one curve point with undo, applies pending learns, relays and program
    // changes, and at times undoes, restores the saved state or loads the saved preset. The 1 ms
    // sleep lets the audio thread get ahead between rounds.
    const auto editOnMessageThread = [&] (int round) {
        density.setPointY (0, float (round % 10) / 10.0f, &processor.getUndoManager());
        processor.getMidiMapper().handlePendingLearns();
        processor.flushDeferredRelays();
        processor.handleAsyncUpdate();

        if (round % 7 == 3)
            processor.getUndoManager().undo();

        if (round % 11 == 5)
            processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));

        if (round % 13 == 8)
            processor.getPresetManager().loadPresetFile (processor.getPresetManager().getUserRoot().getChildFile ("Bank/Saved.nvpreset"), &processor.getUndoManager());

        juce::Thread::sleep (1);
    };

    const auto counts = testing_support::countOnAudioThread (300, processBlock, editOnMessageThread);
    processor.endMidiLearn();
    processor.setPlayHead (nullptr);
    processor.getPresetManager().getUserRoot().getChildFile ("MIDI Programs").deleteRecursively();

    // The recent list fills only when presets are loaded, so this shows the loads took place.
    EXPECT_GT (processor.getPresetManager().getRecentPresets().size(), 0) << "program changes and loads ran";
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
}

TEST (RealTimeSafety, TheLockCounterSeesLocksOnItsOwnThreadOnly)
{
    // Skipped under ThreadSanitizer, which takes over the lock functions the counter relies on.
    if (! testing_support::ScopedLockCounter::isCounting())
        GTEST_SKIP() << "ThreadSanitizer owns the lock functions";

    const testing_support::ScopedLockCounter locks;
    std::mutex m;
    juce::CriticalSection cs;
    {
        const std::lock_guard g (m);
    }
    {
        const juce::ScopedLock g (cs);
    }
    std::thread ([&] { const std::lock_guard g (m); }).join();
    // Two: the mutex and the CriticalSection taken on this thread. The lock taken on the other
    // thread is not counted.
    EXPECT_EQ (locks.count(), 2u);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
