/*
 * Checks note tuning. With it on, MIDI notes and pitch bend on the selected channel set baseFreq
 * to the equal-tempered frequency of the note, clamped to its 20 to 1000 Hz range. Tests cover
 * which held note wins, gating by the MIDI switch and channel, the constraint switch, relaying to
 * the host on the message thread, saving and restoring the setting, and rendered audio whose
 * spectral peak follows each note. The fixture prepares its processor at 48 kHz with 64-sample
 * blocks before each test, and play runs one silent block carrying the given messages.
 */
#include "processor/CorvelProcessor.h"
#include "support/ImpulseSeconds.h"
#include "support/MidiBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    using juce::MidiMessage;

    struct NoteTuningFixture : testing::Test
    {
        NoteTuningFixture()
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, 64);
            processor.prepareToPlay (48000.0, 64);
        }

        void play (std::initializer_list<MidiMessage> messages) { testing_support::playSilentBlock (processor, messages); }

        double baseFreq() const { return params.baseFreq->getValue(); }

        // Declared before the processor, so JUCE lives longer than the processor.
        const juce::ScopedJuceInitialiser_GUI gui;
        CorvelProcessor processor;
        const nv::corvel::CorvelParameters& params = processor.getParams();
    };

    // Interval in cents: 880 Hz against 440 Hz gives 1200, and a match gives 0.
    double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

    // A4 (note 69) is 440 Hz, and each semitone multiplies by 2^(1/12): note 57 gives 220 Hz and
    // note 45 gives 110 Hz.
    double equalTempered (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    juce::MemoryBlock stateOf (CorvelProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

// Each row: events played in one block (on channel 1 unless said), and the base frequency they leave.
TEST_F (NoteTuningFixture, NotesAndBendsSetTheBaseFrequency)
{
    struct Case
    {
        const char* what;
        std::vector<MidiMessage> events;
        double expected;
    };

    // The rows run in order on one processor, so the held note and the bend carry from one row to
    // the next. The wheel rows bend the A2 of the row before: 16383 is 8191 above the centre 8192,
    // which gives 45 + 2 × 8191/8192. Note 57 under a full-down wheel sounds as 55. Note 12
    // (≈16.35 Hz) clamps to 20, and note 96 (≈2093 Hz) clamps to 1000.
    const Case cases[] = {
        { "A4", { MidiMessage::noteOn (1, 69, 0.8f) }, 440.0 },
        { "middle C", { MidiMessage::noteOn (1, 60, 0.8f) }, equalTempered (60) },
        { "A2", { MidiMessage::noteOn (1, 45, 0.8f) }, 110.0 },
        { "wheel full up: +2 semitones (8191 of 8192)", { MidiMessage::pitchWheel (1, 16383) }, equalTempered (45 + 2.0 * 8191 / 8192) },
        { "wheel full down: -2 semitones", { MidiMessage::pitchWheel (1, 0) }, equalTempered (43) },
        { "a new note keeps the bend", { MidiMessage::noteOn (1, 57, 0.8f) }, equalTempered (55) },
        { "wheel at rest", { MidiMessage::pitchWheel (1, 8192) }, 220.0 },
        { "the last note of a block wins", { MidiMessage::noteOn (1, 48, 0.8f), MidiMessage::noteOn (1, 52, 0.8f) }, equalTempered (52) },
        { "below 20 Hz clamps", { MidiMessage::noteOn (1, 12, 0.8f) }, 20.0 },
        { "above 1000 Hz clamps", { MidiMessage::noteOn (1, 96, 0.8f) }, 1000.0 },
        { "velocity 0 is a note-off, not a note", { MidiMessage::noteOn (1, 69, 0.8f), MidiMessage::noteOn (1, 81, (juce::uint8) 0) }, 440.0 },
        { "controllers leave it", { MidiMessage::controllerEvent (1, 1, 100), MidiMessage::aftertouchChange (1, 69, 90) }, 440.0 },
    };

    processor.setNoteTuningEnabled (true);

    for (const auto& c : cases)
    {
        testing_support::playSilentBlock (processor, c.events);
        // A tolerance of 0.01 cents, so clamped and bent values must match almost exactly.
        EXPECT_NEAR (cents (baseFreq(), c.expected), 0.0, 0.01) << c.what << ": " << baseFreq();
    }

    // Neither the velocity-0 note 81 nor the controllers replaced note 69.
    EXPECT_EQ (processor.getTuningNote(), 69);
}

TEST_F (NoteTuningFixture, TheLastHeldNoteWinsAndReleasingAllKeepsIt)
{
    processor.setNoteTuningEnabled (true);

    struct Step
    {
        MidiMessage event;
        int note;
    };

    // Each step is one block, and the expected note is both getTuningNote and the base frequency.
    // When a note is released the tuning falls back to a note still held. When nothing is held,
    // the last note stays.
    const Step steps[] = {
        { MidiMessage::noteOn (1, 60, 0.8f), 60 }, // C
        { MidiMessage::noteOn (1, 64, 0.8f), 64 }, // E
        { MidiMessage::noteOn (1, 67, 0.8f), 67 }, // G
        { MidiMessage::noteOff (1, 67), 64 }, // release G: back to E
        { MidiMessage::noteOff (1, 64), 60 }, // release E: back to C
        { MidiMessage::noteOff (1, 60), 60 }, // release C: C stays
        { MidiMessage::noteOn (1, 62, 0.8f), 62 }, // D
        { MidiMessage::noteOn (1, 65, 0.8f), 65 }, // F
        { MidiMessage::noteOff (1, 62), 65 }, // releasing a note below the top changes nothing
        { MidiMessage::allNotesOff (1), 65 },
        { MidiMessage::noteOff (1, 65), 65 }, // nothing held any more
    };

    for (const auto& step : steps)
    {
        play ({ step.event });
        EXPECT_EQ (processor.getTuningNote(), step.note) << step.event.getDescription();
        EXPECT_NEAR (cents (baseFreq(), equalTempered (step.note)), 0.0, 0.01) << step.event.getDescription();
    }
}

TEST_F (NoteTuningFixture, FollowsTheMidiSwitchAndChannelAndTurnsTheConstraintOn)
{
    // The default base frequency, 50 Hz, is kept as the mark for "unchanged". The constraint is
    // turned off through the editor so that a note can be seen turning it back on.
    const auto start = baseFreq();
    params.constraintActive->setValue (Param::fromEditor, nullptr, 0.0);

    play ({ MidiMessage::noteOn (1, 69, 0.8f) });
    EXPECT_EQ (baseFreq(), start) << "off by default";
    EXPECT_FALSE (processor.isMidiEnabled());

    processor.setNoteTuningEnabled (true);
    EXPECT_TRUE (processor.isMidiEnabled()) << "note tuning turns MIDI on";

    processor.setMidiChannel (3);
    // The note on channel 4 and the bend on channel 2 are both dropped, so neither the frequency
    // nor the constraint moves.
    play ({ MidiMessage::noteOn (4, 69, 0.8f), MidiMessage::pitchWheel (2, 0) });
    EXPECT_EQ (baseFreq(), start) << "other channels are filtered out";
    EXPECT_LT (params.constraintActive->getValue(), 0.5);

    play ({ MidiMessage::noteOn (3, 69, 0.8f) });
    EXPECT_NEAR (baseFreq(), 440.0, 1e-3);
    EXPECT_GT (params.constraintActive->getValue(), 0.5) << "a note turns the constraint on";

    // The note tuning setting stays on; only the MIDI switch gates the note here.
    processor.setMidiEnabled (false);
    play ({ MidiMessage::noteOn (3, 57, 0.8f) });
    EXPECT_NEAR (baseFreq(), 440.0, 1e-3) << "MIDI off: notes are not heard";

    processor.setMidiEnabled (true);
    processor.setNoteTuningEnabled (false);
    play ({ MidiMessage::noteOn (3, 57, 0.8f) });
    EXPECT_NEAR (baseFreq(), 440.0, 1e-3) << "note tuning off";
    EXPECT_TRUE (processor.isMidiEnabled()) << "turning note tuning off leaves MIDI as it is";

    // Back on: notes held before it was off are forgotten, so releasing the new one keeps it.
    processor.setNoteTuningEnabled (true);
    // -1 means no tuning note. The held notes were cleared when the setting came back on.
    EXPECT_EQ (processor.getTuningNote(), -1);
    // With nothing else held, releasing 64 keeps it, as the held-C step shows in the test above.
    play ({ MidiMessage::noteOn (3, 64, 0.8f) });
    play ({ MidiMessage::noteOff (3, 64) });
    EXPECT_NEAR (cents (baseFreq(), equalTempered (64)), 0.0, 0.01);
}

TEST_F (NoteTuningFixture, NoteChangesReachTheHostFromTheMessageThread)
{
    struct HostSide : juce::AudioProcessorListener
    {
        // Only the last value per index is kept, which is enough to check what baseFreq received.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values[index] = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::map<int, float> values;
    } host;

    processor.addListener (&host);
    processor.setNoteTuningEnabled (true);
    play ({ MidiMessage::noteOn (1, 69, 0.8f) });

    const auto baseIndex = processor.getParamSet().indexOf (params.baseFreq);
    // Nothing is reported during processBlock; the change waits for flushDeferredRelays.
    EXPECT_EQ (host.values.count (baseIndex), 0u) << "not from inside the block";

    processor.flushDeferredRelays();
    ASSERT_EQ (host.values.count (baseIndex), 1u);
    // The host receives a normalised value, which is mapped back to Hz to compare with 440.
    EXPECT_NEAR (params.baseFreq->fromNormalised (host.values[baseIndex]), 440.0, 0.01);
    processor.removeListener (&host);
}

TEST_F (NoteTuningFixture, TheSettingIsSavedWithTheInstanceAndOlderStatesLoadAsOff)
{
    processor.setNoteTuningEnabled (true);
    // Both flags are saved as they are: note tuning on, MIDI off.
    processor.setMidiEnabled (false); // the user may turn MIDI off afterwards: the state keeps both as they are
    const auto saved = stateOf (processor);

    {
        CorvelProcessor restored;
        restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_TRUE (restored.isNoteTuningEnabled());
        EXPECT_FALSE (restored.isMidiEnabled());
    }

    // A state written before the setting existed has no attribute for it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    // Guards the attribute name; if it were wrong, removing it would test nothing.
    ASSERT_TRUE (xml->hasAttribute ("isNoteTuningEnabled"));
    xml->removeAttribute ("isNoteTuningEnabled");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);

    CorvelProcessor restored;
    restored.setNoteTuningEnabled (true);
    // Note tuning is turned on first, so the check shows that a missing attribute means off, not
    // "left as it was".
    restored.setStateInformation (older.getData(), static_cast<int> (older.getSize()));
    EXPECT_FALSE (restored.isNoteTuningEnabled());

    // Readers go by the attributes they know: one a later build adds changes nothing else of the restore.
    xml->setAttribute ("someLaterSetting", 1);
    // The unknown attribute must be ignored, while a known one such as isMidiEnabled still takes
    // effect.
    xml->setAttribute ("isMidiEnabled", 1);
    juce::MemoryBlock newer;
    juce::AudioProcessor::copyXmlToBinary (*xml, newer);
    restored.setStateInformation (newer.getData(), static_cast<int> (newer.getSize()));
    EXPECT_TRUE (restored.isMidiEnabled());
}

// An impulse with each note into a few constrained resonators, one note a second: the strongest peak of each second
// sits on a partial of the note played then, and not on one of the note before.
using NoteTuningRender = testing_support::ImpulseSecondsFixture;

TEST_F (NoteTuningRender, EachNoteMovesTheSpectralPeakToItsPartials)
{
    // Inharmonicity 0 puts the partials on whole multiples of the base frequency. Bypassing the
    // dry signal leaves only the ringing, and the 1 kHz lowpass keeps the lower partials
    // strongest. The constraint starts off, and each note turns it on.
    set ({
        { params.numModes, 40.0 },
        { params.constraintActive, 0.0 },
        { params.relaxation, 0.0 },
        { params.inharmonicity, 0.0 },
        { params.masterDecay, 1.0 },
        { params.lowpassFreq, 1000.0 },
        { params.bypassDrySignal, 1.0 },
    });
    processor.setNoteTuningEnabled (true);

    const int notes[] = { 45, 49, 53, 50 }; // A2, C#3, F3, D3
    double previous = 0.0;

    for (const auto note : notes)
    {
        juce::MidiBuffer events;
        // The note comes at the impulse's sample, so the retuning and the impulse land in the same
        // block.
        events.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), impulseSample);

        // The strongest peak of the ringing's spectrum, read between bins.
        const auto data = spectrumOfRinging (renderSecond (events));
        // The peak is searched only between 40 Hz and 2000 Hz, converted to FFT bins.
        const auto first = static_cast<int> (40.0 / binHz), last = static_cast<int> (2000.0 / binHz);
        const auto peak = static_cast<int> (std::max_element (data.begin() + first, data.begin() + last) - data.begin());
        const auto peakAt = peakHz (data, peak);

        const auto f0 = equalTempered (note);
        // Cents from the peak to the nearest whole multiple of the fundamental, at least the
        // first. For example, at 110 Hz a peak at 331 Hz falls nearest the third partial, 330 Hz,
        // about 5.2 cents away.
        const auto nearestPartialCents = [peakAt] (double fundamental) { return cents (peakAt, fundamental * std::max (1.0, std::round (peakAt / fundamental))); };

        SCOPED_TRACE ("note " + std::to_string (note) + ", peak " + std::to_string (peakAt) + " Hz");
        EXPECT_NEAR (processor.getParams().baseFreq->getValue(), f0, 0.01);
        // The constraint places resonators on density bins 2.4 cents wide; they were within 2.3 cents when written.
        EXPECT_LT (std::abs (nearestPartialCents (f0)), 4.0);

        // The first note has no note before it. After that, the peak must lie at least 10 cents
        // from every partial of the previous note, which shows the old tuning did not linger.
        if (previous > 0.0)
            EXPECT_GT (std::abs (nearestPartialCents (previous)), 10.0) << "the previous note's partials";

        previous = f0;
    }
}
