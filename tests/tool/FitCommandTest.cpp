/*
 * Runs the command-line tool's fit command on recordings made here and checks what it writes and
 * what it refuses. pluck synthesises a decaying harmonic tone for the fits that should succeed.
 * The first test reads back the preset XML, the modes CSV and the JSON report. The second feeds a
 * table of bad inputs and arguments, each of which must fail with one line on standard error and
 * leave the workspace as it was. runTool, Workspace, writeAudio and noise are used from
 * tool_tests.
 */
#include "tool/ToolRunner.h"

#include "framework/utils/SafeXml.h"
#include "processor/RecordingFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tool_tests;

namespace
{
    /** A struck string: twelve harmonics of 196 Hz ringing from one to three seconds, over a little noise. */
    juce::AudioBuffer<float> pluck (int channels, double rate, double seconds)
    {
        // Noise lies underneath the partials; each harmonic is then added on top, sample by
        // sample.
        auto audio = noise (channels, (int) (seconds * rate), 5, 1.0e-4f);

        for (int ch = 0; ch < channels; ++ch)
            for (int n = 1; n <= 12; ++n)
            {
                // Phase step per sample of harmonic n: at 44100 Hz, n = 1 gives 2π × 196 / 44100 ≈
                // 0.0279 radians.
                const auto w = juce::MathConstants<double>::twoPi * 196.0 * n / rate;
                // Per-sample factor for a ring of T = 3/√n seconds: over T × rate samples the
                // envelope is multiplied by exp of the constant. n = 1 rings 3 s, n = 4 rings 1.5
                // s and n = 9 rings 1 s.
                const auto r = std::exp (-6.907755278982137 / ((3.0 / std::sqrt ((double) n)) * rate));
                // Starting levels fall as 1/n: 0.25 for the fundamental, about 0.021 for the
                // twelfth.
                auto envelope = 0.25 / n;

                // The phase offset n + ch starts each harmonic and each channel at a different
                // phase.
                for (int i = 0; i < audio.getNumSamples(); ++i, envelope *= r)
                    audio.setSample (ch, i, audio.getSample (ch, i) + (float) (envelope * std::sin (w * i + n + ch)));
            }

        return audio;
    }
}

TEST (FitCommand, WritesAPresetThatLoadsWithTheFittedSettingsAndTheModes)
{
    Workspace ws;
    ASSERT_TRUE (writeAudio (ws / "G string.wav", pluck (2, 44100.0, 2.0), 44100.0, 24));
    (ws / "presets").createDirectory();

    // Paths are relative to the workspace folder the tool runs in. The output is a folder, so the
    // preset takes its name from the recording.
    const auto run = runTool ({ "fit", "G string.wav", "presets", "--modes-csv", "modes.csv" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("constraint on (base 196.")) << run.out;
    EXPECT_TRUE (run.out.contains ("median difference")) << run.out;

    // Named after the recording, in the folder given; the modes one a line after the heading.
    const auto preset = ws / "presets/G string.nvpreset";
    const auto xml = skelda::parseXmlFile (preset);
    ASSERT_NE (xml, nullptr) << run.out;
    const auto* params = xml->getChildByName ("PARAMS");
    ASSERT_NE (params, nullptr);
    EXPECT_EQ (params->getDoubleAttribute ("constraintActive"), 1.0);
    // Within 5 cents of 196 Hz: a fitted 196.5 Hz gives 1200 × log2(196.5 / 196) ≈ 4.4 cents and
    // passes.
    EXPECT_NEAR (1200.0 * std::log2 (params->getDoubleAttribute ("baseFreq") / 196.0), 0.0, 5.0);
    EXPECT_EQ (params->getDoubleAttribute ("dry"), 0.0) << "the other parameters as the init preset has them";
    EXPECT_EQ (params->getDoubleAttribute ("width"), 0.0);

    for (const auto* curve : { "densityFunction", "decayFunction", "amplitudeFunction" })
        EXPECT_NE (xml->getChildByName (curve), nullptr) << curve;

    // trim drops the final newline, so the line count is the heading plus one line per mode: 1 +
    // 12 = 13.
    const auto lines = juce::StringArray::fromLines ((ws / "modes.csv").loadFileAsString().trim());
    EXPECT_EQ (lines[0], "frequency_hz,decay_s,level_db");
    EXPECT_EQ (lines.size(), 13);

    // --name names the file in a folder; --count sets the resonators; --json is one document.
    const auto json = runTool ({ "fit", "G string.wav", "presets", "--name", "Pluck", "--count", "300", "--json" }, ws.folder);
    ASSERT_EQ (json.status, 0) << json.err;
    const auto parsed = juce::JSON::parse (json.out);
    // The count comes back as asked, while the modes still number twelve, one per harmonic of the
    // pluck.
    EXPECT_EQ ((int) parsed["resonatorCount"], 300);
    EXPECT_EQ (parsed["modes"].size(), 12);
    EXPECT_TRUE ((bool) parsed["constraintActive"]);
    EXPECT_TRUE ((ws / "presets/Pluck.nvpreset").existsAsFile());
}

TEST (FitCommand, RefusesWithOneLineAndWritesNothing)
{
    struct Case
    {
        juce::StringArray args;
        const char* message;
        int status;
    };

    // Each message is a fragment that must appear within the error. The missing output argument
    // exits with 2; every other case exits with 1.
    const Case cases[] = {
        { { "fit", "missing.wav", "out.nvpreset" }, "no such input file: ", 1 },
        { { "fit", "notes.txt", "out.nvpreset" }, "cannot read audio from ", 1 },
        { { "fit", "silence.wav", "out.nvpreset" }, "the recording is silent", 1 },
        { { "fit", "click.wav", "out.nvpreset" }, "no ringing modes found", 1 },
        { { "fit", "dc.wav", "out.nvpreset" }, "(DC)", 1 },
        { { "fit", "nan.wav", "out.nvpreset" }, "the recording holds samples that are not numbers", 1 },
        { { "fit", "clipped.wav", "out.nvpreset" }, "no ringing modes found", 1 },
        { { "fit", "one.wav", "out.nvpreset" }, "too short", 1 },
        { { "fit", "long.flac", "out.nvpreset" }, "too long to fit (61.0 s; at most 60 s)", 1 },
        { { "fit", "pluck.wav", "out.wav" }, "must end in .nvpreset", 1 },
        { { "fit", "pluck.wav", "nowhere/out.nvpreset" }, "the output folder ", 1 },
        { { "fit", "pluck.wav", "out.nvpreset", "--count", "5" }, "--count takes a whole number of resonators from 10 to 1000, not 5", 1 },
        { { "fit", "pluck.wav", "out.nvpreset", "--modes-csv", "nowhere/m.csv" }, "cannot write the modes to ", 1 },
        { { "fit", "impulse", "out.nvpreset" }, "not a generated signal", 1 },
        { { "fit", "pluck.wav" }, "fit takes RECORDING OUT.nvpreset", 2 },
    };

    Workspace ws;
    ASSERT_TRUE ((ws / "notes.txt").replaceWithText ("not audio"));
    // long.flac is 61 × 8000 samples written at 8000 Hz, which is 61.0 s; one.wav holds a single
    // sample.
    juce::AudioBuffer<float> silence (2, 4800), click (1, 4800), dc (1, 4800), clipped (2, 48000), one (1, 1), longFile (1, 61 * 8000);
    silence.clear();
    click.clear();
    // A lone spike at sample 100 in silence: there is sound, but nothing that rings.
    click.setSample (0, 100, 0.9f);
    longFile.clear();
    one.setSample (0, 0, 0.5f);

    for (int i = 0; i < dc.getNumSamples(); ++i)
        dc.setSample (0, i, 0.5f);

    // A float recording that rings, with a few samples that are not numbers.
    auto nan = pluck (1, 48000.0, 1.0);

    // NaN at samples 1000, 11000, 21000, 31000 and 41000, five in a 48000-sample recording.
    for (int i = 1000; i < nan.getNumSamples(); i += 10000)
        nan.setSample (0, i, std::numeric_limits<float>::quiet_NaN());

    const auto hiss = noise (2, 48000, 3, 4.0f);

    // Noise clamped to -1..1 goes into clipped.wav, in which the fit is expected to find no
    // ringing modes.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; ++i)
            clipped.setSample (ch, i, juce::jlimit (-1.0f, 1.0f, hiss.getSample (ch, i)));

    ASSERT_TRUE (writeAudio (ws / "silence.wav", silence, 48000.0, 16));
    ASSERT_TRUE (writeAudio (ws / "click.wav", click, 48000.0, 16));
    ASSERT_TRUE (writeAudio (ws / "dc.wav", dc, 48000.0, 16));
    // The NaN file is the only one written at 32 bits; every other file is written at 16.
    ASSERT_TRUE (writeAudio (ws / "nan.wav", nan, 48000.0, 32));
    ASSERT_TRUE (writeAudio (ws / "clipped.wav", clipped, 48000.0, 16));
    ASSERT_TRUE (writeAudio (ws / "one.wav", one, 48000.0, 16));
    ASSERT_TRUE (writeAudio (ws / "long.flac", longFile, 8000.0, 16));
    ASSERT_TRUE (writeAudio (ws / "pluck.wav", pluck (1, 48000.0, 1.0), 48000.0, 16));
    // A snapshot of the workspace once the inputs exist. Every refusal must leave it exactly so,
    // with neither a preset nor a modes file written.
    const auto before = ws.entries();

    for (const auto& c : cases)
    {
        // SCOPED_TRACE prints the command with any failure inside this pass.
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto run = runTool (c.args, ws.folder);
        EXPECT_EQ (run.status, c.status);
        EXPECT_TRUE (run.err.startsWith ("corvel: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        // After the final newline is trimmed, no newline remains, so the refusal is one line.
        EXPECT_EQ (run.err.trim().indexOfChar ('\n'), -1) << run.err;
        EXPECT_EQ (ws.entries(), before);
    }
}
