/*
 * Tests chord tuning: in poly mode the held and pedal-sustained MIDI notes form a chord of up to
 * eight notes, its lowest note sets the base frequency, and the spectrum builder places resonators
 * on the union of the notes' series. ChordFixture prepares a processor with note tuning on in poly
 * mode and feeds MIDI through silent blocks. ChordReference recomputes, from the builder's own
 * settings and placement uniforms, where each resonator slot must land, so builder frequencies can
 * be compared exactly. The other tests cover ChordNotes' text form, state save and restore, poly
 * with one note matching mono, and rendered peaks sitting on the chord's partials.
 */
#include "processor/CorvelProcessor.h"
#include "support/ImpulseSeconds.h"
#include "support/MidiBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace nv::corvel;

using juce::MidiMessage;
using skelda::Param;
using Mode = CorvelProcessor::NoteTuningMode;

namespace
{
    // MIDI note to Hz with note 69 at 440 Hz; note 48 gives 440·2^(-21/12) ≈ 130.81 Hz.
    double equalTempered (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

    // Interval from reference up to f in cents: 0 when equal, 100 for a semitone, negative below.
    double cents (double f, double reference) { return 1200.0 * std::log2 (f / reference); }

    // Copies the notes in index order, the order toText prints, oldest first.
    std::vector<int> notesOf (ChordNotes chord)
    {
        std::vector<int> notes;

        for (int i = 0; i < chord.size(); ++i)
            notes.push_back (chord[i]);

        return notes;
    }

    struct ChordFixture : testing::Test
    {
        ChordFixture()
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, 64);
            processor.prepareToPlay (48000.0, 64);
            processor.setNoteTuningEnabled (true);
            processor.setNoteTuningMode (Mode::poly);
        }

        void play (std::initializer_list<MidiMessage> messages) { testing_support::playSilentBlock (processor, messages); }

        // Declared before the processor, so JUCE's GUI support is set up before the processor is
        // built and torn down after it is destroyed.
        const juce::ScopedJuceInitialiser_GUI gui;
        CorvelProcessor processor;
        const CorvelParameters& params = processor.getParams();
    };

    /** Where the resonators of a chord belong, worked out from the notes alone: each note's series (ratio to the
        lowest in equal temperament) marks its partials' bands; a flat density then places slot k by its uniform. */
    struct ChordReference
    {
        // Each note's series appended in the order the notes are given; the builder's partial list
        // must match it element by element.
        std::vector<float> partials;
        // Expected frequency for each slot, in slot order.
        std::vector<float> frequencies;

        ChordReference (CorvelSpectrumBuilder& builder, const std::vector<int>& notes, int count)
        {
            using Builder = CorvelSpectrumBuilder;
            const auto lowest = *std::min_element (notes.begin(), notes.end());
            // The base frequency belongs to the lowest note, whose shift below is 2^0.
            const auto base = builder.getBaseFrequency(), relaxation = builder.getRelaxation();
            // Inharmonicity is cubed into a stretch coefficient: partial n sits at n·f0·sqrt(1 +
            // b(n-1)²), so partial 1 stays at f0. With inharmonicity 0.4, b = 0.064 and partial 3
            // lies at 3·f0·sqrt(1.256) ≈ 3.36·f0.
            const auto b = std::pow (builder.getInharmonicity(), 3.0f);
            std::vector<float> mask (Builder::densityBins, 0.0f);

            for (const auto note : notes)
            {
                // Each note's fundamental is the base raised by its semitones above the lowest, so
                // moving the base moves the whole chord; for notes 45 and 52 the upper one sits at
                // base·2^(7/12) ≈ 1.498·base.
                const auto f0 = base * static_cast<float> (std::exp2 ((note - lowest) / 12.0));
                std::vector<float> series;

                // At most 1000 partials, and no more than the harmonic count under the upper
                // frequency limit; the stretch can still carry a partial past maximumFrequency
                // sooner, which the break catches.
                for (int n = 1; n <= std::min (1000, int (std::floor (builder.getUpperFrequencyLimit() / f0))); ++n)
                {
                    const auto f = float (n) * f0 * std::sqrt (1.0f + b * float (n - 1) * float (n - 1));

                    if (f >= Builder::maximumFrequency)
                        break;

                    series.push_back (f);
                }

                for (size_t i = 0; i < series.size(); ++i)
                {
                    // The last partial has no successor, so its band reaches toward
                    // maximumFrequency.
                    const auto next = i + 1 < series.size() ? series[i + 1] : Builder::maximumFrequency;

                    // Each partial marks the bins from its own up to the point relaxation of the
                    // way to the next partial. With relaxation 0 only its own bin is marked; with
                    // 0.25, a partial at 100 Hz whose next is at 200 Hz marks bins up to 125 Hz.
                    for (int bin = Builder::binOf (series[i], 5000); bin <= Builder::binOf (series[i] + relaxation * (next - series[i]), 5000); ++bin)
                        mask[size_t (bin)] = 1.0f;
                }

                partials.insert (partials.end(), series.begin(), series.end());
            }

            float sum = 0.0f;

            for (const auto m : mask)
                sum += m;

            // Running sum of the mask normalised by its count, so every allowed bin takes an equal
            // share of the range 0 to 1.
            std::vector<float> cumulative (mask.size());
            cumulative[0] = mask[0] / sum;

            for (size_t j = 1; j < mask.size(); ++j)
                cumulative[j] = cumulative[j - 1] + mask[j] / sum;

            for (int k = 0; k < count; ++k)
            {
                const auto u = builder.getPlacementUniform (k);
                // lower_bound returns the first bin whose running sum reaches u. The search stops
                // one short of the end, so a u above a total that rounding left just under 1 still
                // lands on the last bin.
                const auto bin = int (std::lower_bound (cumulative.begin(), cumulative.end() - 1, u) - cumulative.begin());
                EXPECT_EQ (mask[size_t (bin)], 1.0f) << "slot " << k << " is placed on an allowed bin";
                // A slot sits at its bin's lower edge plus u when relaxation is non-zero, and
                // exactly on the edge when it is zero.
                frequencies.push_back (Builder::binLowerEdge (bin, 5000) + (relaxation != 0.0f ? u : 0.0f));
            }
        }
    };
}

// Names run from the lowest note up, toText keeps press order, and fromText reads it back. A ninth
// note drops the oldest, so after 55 48 52 and six more, 55 is gone. fromText turns letters,
// repeats, notes outside 0 to 127, more than eight notes, doubled spaces and decimals into an
// empty chord.
TEST (ChordNotes, NamesTextAndStealing)
{
    ChordNotes chord;

    for (const auto note : { 55, 48, 52 })
        chord.add (note);

    EXPECT_EQ (chord.getNames(), "C3 E3 G3") << "from the lowest up, whatever the order played";
    EXPECT_EQ (chord.toText(), "55 48 52") << "oldest first";
    EXPECT_EQ (ChordNotes::fromText (chord.toText()), chord);

    for (const auto note : { 60, 61, 62, 63, 64, 65 })
        chord.add (note);

    EXPECT_EQ (chord.toText(), "48 52 60 61 62 63 64 65") << "a ninth takes the oldest one's place";
    chord.remove (61);
    EXPECT_EQ (chord.toText(), "48 52 60 62 63 64 65");

    for (const auto* bad : { "48 x", "48 48", "128", "-1", "1 2 3 4 5 6 7 8 9", "48  52", "4.5" })
        EXPECT_TRUE (ChordNotes::fromText (bad).isEmpty()) << bad;
}

// Each step: one event in its own block, then the chord in press order and the base frequency its lowest note gives.
TEST_F (ChordFixture, HeldNotesPedalAndAllNotesOff)
{
    struct Step
    {
        const char* what;
        MidiMessage event;
        std::vector<int> chord;
    };

    // Controller 64 on channel 1; the steps treat 100 and 64 as pedal down and 10 and 0 as pedal
    // up.
    const auto pedal = [] (int value) { return MidiMessage::controllerEvent (1, 64, value); };

    const Step steps[] = {
        { "C3", MidiMessage::noteOn (1, 48, 0.8f), { 48 } },
        { "E3", MidiMessage::noteOn (1, 52, 0.8f), { 48, 52 } },
        { "G3", MidiMessage::noteOn (1, 55, 0.8f), { 48, 52, 55 } },
        { "release E3: its series goes", MidiMessage::noteOff (1, 52), { 48, 55 } },
        { "pedal down", pedal (100), { 48, 55 } },
        { "release G3: the pedal holds it", MidiMessage::noteOff (1, 55), { 48, 55 } },
        { "A3 joins", MidiMessage::noteOn (1, 57, 0.8f), { 48, 55, 57 } },
        { "pedal up: G3 goes", pedal (10), { 48, 57 } },
        { "release C3: A3 is lowest", MidiMessage::noteOff (1, 48), { 57 } },
        { "release A3: it rings on", MidiMessage::noteOff (1, 57), { 57 } },
        { "a note after all released starts a new chord", MidiMessage::noteOn (1, 50, 0.8f), { 50 } },
        { "pedal down", pedal (64), { 50 } },
        { "F3", MidiMessage::noteOn (1, 53, 0.8f), { 50, 53 } },
        { "release both under the pedal", MidiMessage::noteOff (1, 50), { 50, 53 } },
        { "", MidiMessage::noteOff (1, 53), { 50, 53 } },
        { "pedal up with nothing held: the chord rings on", pedal (0), { 50, 53 } },
        { "and the next note starts anew", MidiMessage::noteOn (1, 45, 0.8f), { 45 } },
        { "E3", MidiMessage::noteOn (1, 52, 0.8f), { 45, 52 } },
        { "all notes off forgets the chord", MidiMessage::allNotesOff (1), {} },
        { "a note-off after it changes nothing", MidiMessage::noteOff (1, 52), {} },
        { "D3", MidiMessage::noteOn (1, 50, 0.8f), { 50 } },
        { "all sound off forgets it too", MidiMessage::allSoundOff (1), {} },
    };

    // Holds the base expected from the last non-empty chord, because forgetting the chord leaves
    // the base frequency where it was.
    double lastBase = 0.0;

    for (const auto& step : steps)
    {
        play ({ step.event });
        SCOPED_TRACE (step.what + juce::String (": ") + step.event.getDescription());
        EXPECT_EQ (notesOf (processor.getTuningChord()), step.chord);

        if (! step.chord.empty())
            lastBase = equalTempered (*std::min_element (step.chord.begin(), step.chord.end()));

        EXPECT_NEAR (cents (params.baseFreq->getValue(), lastBase), 0.0, 0.01) << "a forgotten chord leaves the base frequency";
    }

    EXPECT_EQ (processor.getSpectrumBuilder().getChordSize(), 1) << "back on the single series";
}

// A bend moves every note: the base frequency follows the lowest, the intervals above it stay.
TEST_F (ChordFixture, BendsAndTheBaseFrequencyMoveTheWholeChord)
{
    // 300 modes with relaxation 0, so each slot lies exactly on a bin edge. Pitch wheel 12288 is
    // 4096 above centre, and the base must then read note 46, one semitone above the lowest note,
    // 45.
    params.numModes->setValue (Param::fromEditor, nullptr, 300.0);
    params.relaxation->setValue (Param::fromEditor, nullptr, 0.0);
    play ({ MidiMessage::noteOn (1, 45, 0.8f), MidiMessage::noteOn (1, 52, 0.8f), MidiMessage::pitchWheel (1, 12288) });
    EXPECT_NEAR (cents (params.baseFreq->getValue(), equalTempered (46)), 0.0, 0.01);

    // Checked first at the base the bend left, then with the knob at 150 Hz; the reference is
    // always built from the builder's current base, so all 300 slots must still match exactly.
    for (const auto base : { 0.0, 150.0 })
    {
        if (base > 0.0)
            params.baseFreq->setValue (Param::fromHost, nullptr, base);

        auto& builder = processor.getSpectrumBuilder();
        const ChordReference reference (builder, { 45, 52 }, 300);
        const auto spectrum = builder.getSpectrum();

        for (int k = 0; k < 300; ++k)
            ASSERT_EQ (spectrum.frequencies[size_t (k)], reference.frequencies[size_t (k)]) << "base " << builder.getBaseFrequency() << ", slot " << k;
    }
}

// Two instances play the same single notes, one in Mono and one in Poly: their resonators and their sound agree bit for
// bit, through note changes, bends and releases.
TEST (ChordTuning, PolyWithOneNoteIsMono)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelProcessor mono, poly;
    poly.setNoteTuningMode (Mode::poly);
    juce::Random random (30);

    for (auto* p : { &mono, &poly })
    {
        p->setPlayConfigDetails (2, 2, 48000.0, 256);
        p->prepareToPlay (48000.0, 256);
        p->getParams().numModes->setValue (Param::fromEditor, nullptr, 1000.0);
        p->getParams().inharmonicity->setValue (Param::fromEditor, nullptr, 0.2);
        p->getParams().relaxation->setValue (Param::fromEditor, nullptr, 0.3);
        p->setNoteTuningEnabled (true);
    }

    // A note-off comes before any note-on in the same block, so the poly chord never holds more
    // than one note. Pitch wheel 8192 returns the bend to centre.
    const std::vector<std::vector<MidiMessage>> blocks = {
        { MidiMessage::noteOn (1, 45, 0.8f) },
        { MidiMessage::pitchWheel (1, 3000) },
        { MidiMessage::noteOff (1, 45) },
        { MidiMessage::noteOn (1, 62, 0.8f) },
        { MidiMessage::noteOff (1, 62), MidiMessage::noteOn (1, 38, 0.8f) },
        { MidiMessage::pitchWheel (1, 8192) },
        { MidiMessage::noteOff (1, 38), MidiMessage::noteOn (1, 81, 0.8f) },
    };

    for (size_t step = 0; step < blocks.size(); ++step)
    {
        juce::AudioBuffer<float> input (2, 256);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                input.setSample (ch, i, random.nextFloat() - 0.5f);

        std::array<juce::AudioBuffer<float>, 2> outputs;

        for (size_t which = 0; which < 2; ++which)
        {
            auto& p = which == 0 ? mono : poly;
            juce::MidiBuffer midi;

            for (const auto& m : blocks[step])
                midi.addEvent (m, 0);

            // Each processor gets its own copy of the same noise, since processBlock writes its
            // output into the buffer.
            outputs[which].makeCopyOf (input);
            p.processBlock (outputs[which], midi);
        }

        SCOPED_TRACE ("block " + std::to_string (step));
        // The base frequency is compared exactly, then the frequency, gain and decay time of all
        // 1000 slots, then every output sample.
        ASSERT_EQ (mono.getParams().baseFreq->getValue(), poly.getParams().baseFreq->getValue());
        const auto a = mono.getSpectrumBuilder().getSpectrum(), b = poly.getSpectrumBuilder().getSpectrum();

        for (size_t k = 0; k < 1000; ++k)
        {
            ASSERT_EQ (a.frequencies[k], b.frequencies[k]) << k;
            ASSERT_EQ (a.gains[k], b.gains[k]) << k;
            ASSERT_EQ (a.decayTimes[k], b.decayTimes[k]) << k;
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (outputs[0].getSample (ch, i), outputs[1].getSample (ch, i)) << ch << ", " << i;
    }
}

// Chords played into a fresh instance, under two constraints: every resonator sits where the union of the notes'
// series, worked out in the test, puts it, and the partial list holds each note's series.
TEST (ChordTuning, ChordsRingOnTheUnionOfTheirNotesSeries)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* what;
        std::vector<int> played, chord;
    };

    // chord is the expected result in press order; in the last case the ninth note, 59, drops the
    // oldest, 60, and becomes the lowest.
    const Case cases[] = {
        { "major triad", { 48, 52, 55 }, { 48, 52, 55 } },
        { "minor seventh, lowest not first", { 64, 57, 67, 60 }, { 64, 57, 67, 60 } },
        { "cluster of eight", { 60, 61, 62, 63, 64, 65, 66, 67 }, { 60, 61, 62, 63, 64, 65, 66, 67 } },
        { "a ninth takes the oldest's place", { 60, 61, 62, 63, 64, 65, 66, 67, 59 }, { 61, 62, 63, 64, 65, 66, 67, 59 } },
    };

    // Run first with no inharmonicity or relaxation, where partials are exact multiples and slots
    // sit on bin edges, then with 0.4 and 0.25, which stretch the series and widen each partial's
    // band.
    for (const auto& [inharmonicity, relaxation] : { std::pair { 0.0, 0.0 }, std::pair { 0.4, 0.25 } })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + ", inharmonicity " + juce::String (inharmonicity) + ", relaxation " + juce::String (relaxation));
            CorvelProcessor processor;
            const auto& params = processor.getParams();
            processor.setPlayConfigDetails (2, 2, 48000.0, 64);
            processor.prepareToPlay (48000.0, 64);
            params.numModes->setValue (Param::fromEditor, nullptr, 1000.0);
            params.inharmonicity->setValue (Param::fromEditor, nullptr, inharmonicity);
            params.relaxation->setValue (Param::fromEditor, nullptr, relaxation);
            processor.setNoteTuningEnabled (true);
            processor.setNoteTuningMode (Mode::poly);

            std::vector<MidiMessage> notes;

            for (const auto note : c.played)
                notes.push_back (MidiMessage::noteOn (1, note, 0.8f));

            testing_support::playSilentBlock (processor, notes);
            ASSERT_EQ (notesOf (processor.getTuningChord()), c.chord);
            EXPECT_NEAR (cents (params.baseFreq->getValue(), equalTempered (*std::min_element (c.chord.begin(), c.chord.end()))), 0.0, 0.01);

            auto& builder = processor.getSpectrumBuilder();
            const ChordReference reference (builder, c.chord, 1000);
            const auto spectrum = builder.getSpectrum();

            for (int k = 0; k < 1000; ++k)
                ASSERT_EQ (spectrum.frequencies[size_t (k)], reference.frequencies[size_t (k)]) << "slot " << k;

            const auto partials = builder.getPartials();
            ASSERT_EQ (partials.size(), reference.partials.size());

            for (size_t i = 0; i < partials.size(); ++i)
                ASSERT_NEAR (partials[i], reference.partials[i], reference.partials[i] * 1.0e-6f) << "partial " << i;
        }
    }
}

TEST_F (ChordFixture, TheChordAndModeAreSavedAndOlderStatesPlayMono)
{
    // 500 modes. Saving must write the mode as poly and the chord as press-order text, and
    // restoring must reproduce the mode, the chord and all 500 slot frequencies, even though the
    // knob moved after the chord was played.
    params.numModes->setValue (Param::fromEditor, nullptr, 500.0);
    play ({ MidiMessage::noteOn (1, 57, 0.8f), MidiMessage::noteOn (1, 60, 0.8f), MidiMessage::noteOn (1, 64, 0.8f) });
    params.baseFreq->setValue (Param::fromHost, nullptr, 200.0); // the knob moves the chord after it was played
    EXPECT_EQ (processor.getTuningChordNames(), "A3 C4 E4");

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), int (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("noteTuningMode"), "poly");
    EXPECT_EQ (xml->getStringAttribute ("noteTuningChord"), "57 60 64");

    const auto restoreInto = [] (CorvelProcessor& p, const juce::XmlElement& state) {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        p.setStateInformation (block.getData(), int (block.getSize()));
    };

    {
        CorvelProcessor restored;
        restoreInto (restored, *xml);
        EXPECT_EQ (restored.getNoteTuningMode(), Mode::poly);
        EXPECT_EQ (restored.getTuningChord(), processor.getTuningChord());
        const auto a = processor.getSpectrumBuilder().getSpectrum(), b = restored.getSpectrumBuilder().getSpectrum();

        for (size_t k = 0; k < 500; ++k)
            ASSERT_EQ (a.frequencies[k], b.frequencies[k]) << "it reopens ringing as it was left, slot " << k;

        // Notes released before the save: the next note starts a new chord.
        restored.setPlayConfigDetails (2, 2, 48000.0, 64);
        restored.prepareToPlay (48000.0, 64);
        // The restored chord holds no pressed notes, so this note replaces it instead of joining
        // it.
        testing_support::playSilentBlock (restored, std::vector { MidiMessage::noteOn (1, 50, 0.8f) });
        EXPECT_EQ (notesOf (restored.getTuningChord()), std::vector { 50 });
    }

    // A damaged chord is left out; the mode stands.
    auto damaged = *xml;
    damaged.setAttribute ("noteTuningChord", "57 sixty 64");
    CorvelProcessor restored;
    restoreInto (restored, damaged);
    EXPECT_EQ (restored.getNoteTuningMode(), Mode::poly);
    EXPECT_TRUE (restored.getTuningChord().isEmpty());
    // With the chord dropped, the builder is back on a single series.
    EXPECT_EQ (restored.getSpectrumBuilder().getChordSize(), 1);

    // A state from before the mode existed plays Mono, and a chord in it is not taken.
    auto older = *xml;
    older.removeAttribute ("noteTuningMode");
    // The full state is restored first so that the three-note chord is present; the next restore
    // shows that the older state removes it.
    restoreInto (restored, *xml);
    ASSERT_EQ (restored.getSpectrumBuilder().getChordSize(), 3);
    restoreInto (restored, older);
    EXPECT_EQ (restored.getNoteTuningMode(), Mode::mono);
    EXPECT_TRUE (restored.getTuningChord().isEmpty());
    EXPECT_EQ (restored.getSpectrumBuilder().getChordSize(), 1);
}

// An impulse with each chord into constrained resonators under a flat density curve, one chord a second: the
// strongest peaks of each second lie on partials of that chord's notes, and every note owns one of the ten strongest.
using ChordTuningRender = testing_support::ImpulseSecondsFixture;

TEST_F (ChordTuningRender, TheStrongestPeaksLieOnTheChordsPartials)
{
    // 1000 modes with relaxation and inharmonicity at 0, so resonators sit on harmonic partials; a
    // decay of 2 s, a 2 kHz lowpass, and the dry signal bypassed so only the ringing is measured.
    set ({
        { params.numModes, 1000.0 },
        { params.relaxation, 0.0 },
        { params.inharmonicity, 0.0 },
        { params.masterDecay, 2.0 },
        { params.lowpassFreq, 2000.0 },
        { params.bypassDrySignal, 1.0 },
    });
    processor.setNoteTuningEnabled (true);
    processor.setNoteTuningMode (Mode::poly);

    const std::vector<std::vector<int>> chords = { { 48, 52, 55 }, { 45, 50, 54, 57 } };
    const std::vector<int>* previous = nullptr;

    for (const auto& chord : chords)
    {
        juce::MidiBuffer events;

        // The previous chord's notes are released at sample 3 and the new chord is struck at
        // impulseSample, so the chord changes within the second that is rendered.
        if (previous != nullptr)
            for (const auto note : *previous)
                events.addEvent (MidiMessage::noteOff (1, note), 3);

        for (const auto note : chord)
            events.addEvent (MidiMessage::noteOn (1, note, 0.8f), impulseSample);

        const auto output = renderSecond (events);
        previous = &chord;
        ASSERT_EQ (notesOf (processor.getTuningChord()), chord);

        // Peaks are local maxima of the ringing's spectrum, read between bins.
        const auto data = spectrumOfRinging (output);
        std::vector<std::pair<float, double>> peaks; // magnitude, Hz

        // Searches 60 to 1800 Hz, below the 2 kHz lowpass. A peak must exceed the two bins on its
        // left and be at least as high as the two on its right, so a flat top counts once.
        for (auto i = static_cast<int> (60.0 / binHz); i < static_cast<int> (1800.0 / binHz); ++i)
        {
            const auto m = data[size_t (i)];

            if (m > data[size_t (i - 1)] && m >= data[size_t (i + 1)] && m > data[size_t (i - 2)] && m >= data[size_t (i + 2)])
                peaks.emplace_back (m, peakHz (data, i));
        }

        std::sort (peaks.begin(), peaks.end(), [] (auto& x, auto& y) { return x.first > y.first; });
        ASSERT_GE (peaks.size(), 10u);

        // Within a density bin (2.4 cents) of a partial, and the reading between FFT bins.
        const auto onSeries = [] (double hz, int note) {
            const auto f0 = equalTempered (note);
            // Takes the nearest harmonic number, at least 1, and measures the distance in cents.
            // For note 48 at 130.81 Hz, a peak at 393 Hz rounds to harmonic 3 at 392.4 Hz and is
            // about 2.5 cents away.
            return std::abs (cents (hz, f0 * std::max (1.0, std::round (hz / f0)))) < 4.0;
        };

        std::vector<bool> owns (chord.size(), false);

        for (size_t p = 0; p < 10; ++p)
        {
            const auto hz = peaks[p].second;
            bool onAny = false;

            // A peak can lie on more than one series and then counts for every such note: 392 Hz
            // is harmonic 3 of note 48 (392.4 Hz) and harmonic 2 of note 55 (392.0 Hz), about 2
            // cents apart.
            for (size_t n = 0; n < chord.size(); ++n)
                if (onSeries (hz, chord[n]))
                    owns[n] = onAny = true;

            EXPECT_TRUE (onAny) << "peak " << p << " at " << hz << " Hz lies on no note's partial";
        }

        for (size_t n = 0; n < chord.size(); ++n)
            EXPECT_TRUE (owns[n]) << "note " << chord[n] << " owns none of the ten strongest peaks";
    }
}
