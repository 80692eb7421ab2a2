/*
 * Checks that RecordingFit turns a recording into a FittedSound and that applying it to a
 * CorvelProcessor reproduces the sound. The helpers build test recordings from decaying cosine
 * modes over faint noise, either as a partial series placed by partialFrequency or as random
 * modes. They also measure how many of the strongest modes get a sounding resonator in the
 * processor's spectrum. The tests cover: the constraint decision, curve limits, refusal messages
 * that leave the result unwritten, a single undo step for apply, and factory presets that ring
 * alike once fitted.
 */
#include "processor/RecordingFit.h"
#include "framework/utils/SafeXml.h"
#include "processor/CorvelProcessor.h"
#include "processor/FitFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nv::corvel::CorvelProcessor;
using nv::corvel::FitFigures;
using nv::corvel::FittedSound;
using nv::corvel::Mode;
using nv::corvel::RecordingFit;

namespace
{
    constexpr double rate = 48000.0;

    // Each mode is a cosine at a random phase whose envelope starts at the mode's level and is
    // multiplied by r every sample. After decayTime * rate samples it has therefore been scaled by
    // exp(-6.907755278982137). Noise of at most 1e-4 lies underneath, and the seed makes the whole
    // buffer repeatable.
    juce::AudioBuffer<float> ringing (const std::vector<Mode>& modes, double seconds, int seed)
    {
        // The length is truncated to whole samples, e.g. 3.0 s gives 144000.
        juce::AudioBuffer<float> audio (1, (int) (seconds * rate));
        juce::Random random (seed);
        auto* x = audio.getWritePointer (0);

        for (int n = 0; n < audio.getNumSamples(); ++n)
            x[n] = 1.0e-4f * (2.0f * random.nextFloat() - 1.0f);

        for (const auto& m : modes)
        {
            // The phases come from the same generator as the noise, so the draw order ties every
            // sample to the seed.
            const auto phase = juce::MathConstants<double>::twoPi * random.nextDouble();
            // This is the angle per sample in radians, e.g. 110 Hz gives 2π·110/48000 ≈ 0.0144.
            const auto w = juce::MathConstants<double>::twoPi * m.frequency / rate;
            const auto r = std::exp (-6.907755278982137 / (m.decayTime * rate));
            auto envelope = m.level;

            for (int n = 0; n < audio.getNumSamples(); ++n, envelope *= r)
                x[n] += (float) (envelope * std::cos (w * n + phase));
        }

        return audio;
    }

    // Partial n gets its frequency from partialFrequency. The second value falls as 1/√n and the
    // third as 1/n, e.g. n = 4 gives 1.0 and 0.075.
    std::vector<Mode> series (double f0, double inharmonicity, int partials)
    {
        std::vector<Mode> modes;

        for (int n = 1; n <= partials; ++n)
            modes.push_back ({ RecordingFit::partialFrequency (f0, inharmonicity, n), 2.0 / std::sqrt ((double) n), 0.3 / n });

        return modes;
    }

    // Frequencies spread log-uniformly over 80 to 8000 Hz (80·100^u for u in [0, 1)), so they
    // follow no series.
    std::vector<Mode> irregular (int count, int seed)
    {
        std::vector<Mode> modes;
        juce::Random random (seed);

        for (int i = 0; i < count; ++i)
            modes.push_back ({ 80.0 * std::pow (100.0, random.nextDouble()), 0.3 + 2.0 * random.nextDouble(), 0.01 + 0.2 * random.nextDouble() });

        return modes;
    }

    // A signed interval, e.g. cents (220, 110) = 1200 and cents (110, 220) = -1200.
    double cents (double a, double b) { return 1200.0 * std::log2 (a / b); }

    /** The share of the strongest modes that some resonator of the processor sits within 10 cents of. */
    double recovered (CorvelProcessor& processor, std::vector<Mode> modes, size_t strongest)
    {
        // The modes are taken by value, so this sort by descending energy and the resize below
        // leave the caller's vector alone.
        std::sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.energy() > b.energy(); });
        modes.resize (juce::jmin (strongest, modes.size()));
        const auto spectrum = processor.getSpectrumBuilder().getSpectrum();
        int found = 0;

        for (const auto& m : modes)
            for (int k = 0; k < spectrum.resonatorCount; ++k)
                if (std::abs (cents (spectrum.frequencies[(size_t) k], m.frequency)) < 10.0 && spectrum.gains[(size_t) k] > 0.0f)
                {
                    ++found;
                    break;
                }

        // For example, 18 of the 20 strongest modes found gives 0.9.
        return (double) found / (double) modes.size();
    }

    juce::File factoryPreset (const juce::String& path)
    {
        // The path comes from a compile definition, so the test reads the presets from the source
        // tree.
        return juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets").getChildFile (path);
    }
}

// Three stretched or plain series must switch the constraint on and recover their base and
// inharmonicity; random modes must leave it off.
TEST (RecordingFit, SeriesTurnTheConstraintOnAtTheirBaseAndInharmonicityAndOthersLeaveItOff)
{
    struct Case
    {
        const char* name;
        std::vector<Mode> modes;
        bool constraint;
        double f0, inharmonicity;
    };

    const Case cases[] = {
        { "harmonic", series (110.0, 0.0, 14), true, 110.0, 0.0 },
        { "stretched", series (65.0, 0.3, 18), true, 65.0, 0.3 },
        { "high and slightly stretched", series (523.0, 0.12, 10), true, 523.0, 0.12 },
        { "irregular", irregular (24, 5), false, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FittedSound fit;
        // Three seconds of ringing with seed 11.
        ASSERT_TRUE (RecordingFit::analyse (ringing (c.modes, 3.0, 11), rate, fit).wasOk());
        EXPECT_EQ (fit.constraintOn, c.constraint);

        if (c.constraint)
        {
            // The base must be within 5 cents and the inharmonicity within 0.02 of what built the
            // series.
            EXPECT_LT (std::abs (cents (fit.baseFrequency, c.f0)), 5.0);
            EXPECT_NEAR (fit.inharmonicity, c.inharmonicity, 0.02);
        }

        // What the editor would be given: at most 64 points a curve, each with its hidden ends level.
        for (const auto* curve : { fit.densityCurve.get(), fit.decayCurve.get(), fit.amplitudeCurve.get() })
        {
            ASSERT_NE (curve, nullptr);
            juce::Array<double> y;

            for (const auto* p : curve->getChildWithTagNameIterator ("point"))
                y.add (p->getDoubleAttribute ("y"));

            // At least two points are needed, because y[1] and y[size - 2] are read below.
            ASSERT_GE (y.size(), 2);
            EXPECT_LE (y.size(), RecordingFit::maximumCurvePoints);
            EXPECT_EQ (y.getFirst(), y[1]) << curve->getTagName();
            EXPECT_EQ (y.getLast(), y[y.size() - 2]) << curve->getTagName();
        }

        // The fitted settings put a sounding resonator on nearly every strong mode.
        CorvelProcessor processor;
        RecordingFit::apply (fit, processor);
        // At least 18 of the 20 strongest modes must be matched.
        EXPECT_GE (recovered (processor, c.modes, 20), 0.9);
    }
}

// Every bad input must fail with a one-line message naming the problem and must write nothing into
// the FittedSound.
TEST (RecordingFit, RefusesWhatDoesNotRingWithAMessageAndLeavesTheResultAlone)
{
    juce::Random random (9);
    // Every channel gets the same fill (n), so the stereo cases hold two identical channels.
    const auto make = [] (int channels, int length, auto fill) {
        juce::AudioBuffer<float> b (channels, length);
        b.clear();

        for (int ch = 0; ch < channels; ++ch)
            for (int n = 0; n < length; ++n)
                b.setSample (ch, n, fill (n));

        return b;
    };

    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        double sampleRate;
        const char* says;
    };

    // A ringing tone spoiled by a few samples that are not numbers, which a peak taken by comparisons passes over.
    const auto spoiled = [] (float bad) { return [bad] (int n) { return n % 9000 == 4321 ? bad : 0.3f * std::sin (0.05f * (float) n); }; };

    // The spoiled cases carry five bad samples, at 4321, 13321, 22321, 31321 and 40321. The "too
    // long" case is 61 s at 8000 Hz and rings only in its first second.
    const Case cases[] = {
        { "silence", make (2, 48000, [] (int) { return 0.0f; }), rate, "silent" },
        { "a few NaN", make (2, 48000, spoiled (std::numeric_limits<float>::quiet_NaN())), rate, "samples that are not numbers" },
        { "a few infinities", make (1, 48000, spoiled (-std::numeric_limits<float>::infinity())), rate, "samples that are not numbers" },
        { "a click", make (1, 48000, [] (int n) { return n == 100 ? 1.0f : 0.0f; }), rate, "no ringing modes" },
        { "DC", make (1, 48000, [] (int) { return 0.5f; }), rate, "DC" },
        { "clipped noise", make (2, 48000, [&random] (int) { return juce::jlimit (-1.0f, 1.0f, 4.0f * (random.nextFloat() - 0.5f)); }), rate, "no ringing modes" },
        { "one sample", make (1, 1, [] (int) { return 0.5f; }), rate, "too short" },
        { "too long", make (1, (int) (61 * 8000), [] (int n) { return n < 8000 ? 0.1f * std::sin (0.3f * n) : 0.0f; }), 8000.0, "too long" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FittedSound fit;
        // These sentinel values reveal any write made before the refusal.
        fit.name = "untouched";
        fit.resonatorCount = 123;
        const auto result = RecordingFit::analyse (c.audio, c.sampleRate, fit);
        ASSERT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.says)) << result.getErrorMessage();
        // The message must stay on one line.
        EXPECT_FALSE (result.getErrorMessage().containsChar ('\n'));
        EXPECT_EQ (fit.name, "untouched");
        EXPECT_EQ (fit.resonatorCount, 123);
        EXPECT_EQ (fit.densityCurve, nullptr);
    }

    // A file that is not audio, whatever its name says.
    const auto notAudio = juce::File::createTempFile (".wav");
    // The file has a .wav name but text content, so only the file's contents can reveal what it
    // is.
    notAudio.replaceWithText ("RIFF? no, words");
    FittedSound fit;
    const auto result = RecordingFit::analyse (notAudio, fit);
    // The file is deleted only after analyse has read it.
    notAudio.deleteFile();
    EXPECT_TRUE (result.getErrorMessage().contains ("not a WAV, AIFF or FLAC")) << result.getErrorMessage();
    EXPECT_EQ (fit.densityCurve, nullptr);
}

// Applying a fit must form one undoable step labelled "fit to recording", and undoing it must
// bring back the exact saved state.
TEST (RecordingFit, ApplyIsOneUndoStepAndUndoRestoresEverything)
{
    FittedSound fit;
    ASSERT_TRUE (RecordingFit::analyse (ringing (series (220.0, 0.1, 8), 2.0, 4), rate, fit).wasOk());

    CorvelProcessor processor;
    auto& builder = processor.getSpectrumBuilder();
    // Serialises the whole preset state to a string, so equal strings mean nothing changed.
    const auto snapshot = [&processor] {
        juce::XmlElement state ("state");
        processor.getPresetManager().saveStateToXml (state);
        return state.toString();
    };

    // Clearing the history first means canUndo after one undo can only be false if apply made
    // exactly one step.
    processor.getUndoManager().clearUndoHistory();
    const auto before = snapshot();
    RecordingFit::apply (fit, processor);

    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "fit to recording");
    EXPECT_EQ (builder.getResonatorCount(), fit.resonatorCount);
    EXPECT_FALSE (builder.isConstraintOff());
    EXPECT_FLOAT_EQ (builder.getBaseFrequency(), fit.baseFrequency);
    EXPECT_NE (snapshot(), before);

    ASSERT_TRUE (processor.getUndoManager().undo());
    EXPECT_EQ (snapshot(), before);
    EXPECT_FALSE (processor.getUndoManager().canUndo()) << "everything came back in one step";

    // Redo must reapply the fit.
    ASSERT_TRUE (processor.getUndoManager().redo());
    EXPECT_EQ (builder.getResonatorCount(), fit.resonatorCount);
}

// Renders 2 s impulse responses of each preset and of its fitted copy, then compares their band
// levels and decays with FitFigures.
TEST (RecordingFit, FactoryPresetsFittedFromTheirImpulseResponsesRingAlike)
{
    for (const auto* path : { "Metals and Bells/Hand Bell.nvpreset", "Strings and Combs/Nylon D.nvpreset" })
    {
        SCOPED_TRACE (path);
        CorvelProcessor original;
        const auto xml = skelda::parseXmlFile (factoryPreset (path));
        ASSERT_NE (xml, nullptr);
        original.getPresetManager().loadFromXml (*xml, {});
        const auto length = (int) (2.0 * rate);
        const auto response = FitFigures::renderImpulseResponse (original, rate, length);

        FittedSound fit;
        ASSERT_TRUE (RecordingFit::analyse (response, rate, fit).wasOk());
        CorvelProcessor fitted;
        RecordingFit::apply (fit, fitted);
        const auto figures = FitFigures::compare (response, FitFigures::renderImpulseResponse (fitted, rate, length), rate);

        // Looser than the benchmark's goals (3 dB, 15 %): two presets, not a median over all.
        EXPECT_LT (figures.medianBandDifferenceDb, 6.0);
        EXPECT_LT (figures.medianDecayDifference, 0.3);
        EXPECT_FALSE (figures.bands.empty());
    }
}
