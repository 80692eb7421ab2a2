/*
 * Runs the command-line tool once per mistaken command line, each in a fresh workspace holding a
 * few deliberately awkward files. Every run must fail in the same way: the expected status,
 * exactly one stderr line that starts with "corvel: " and contains the expected text, empty
 * stdout, and the same workspace listing as before the run.
 */
#include "tool/ToolRunner.h"

#include <gtest/gtest.h>

using namespace tool_tests;

// Each mistake gets one clear line on standard error, a non-zero status, and nothing written.
TEST (ToolErrors, OneLineNonZeroStatusAndNothingWritten)
{
    struct Case
    {
        juce::StringArray args;
        // Matched as a substring, since several messages go on with a path or a longer hint.
        const char* message;
        // The status is 2 in the cases here where the command line's shape is wrong: an unknown
        // command or option, a missing OUTPUT, or --note-tuning without --midi. Every other case
        // expects 1.
        int status;
    };

    const Case cases[] = {
        { { "render", "missing.wav", "out.wav" }, "no such input file: ", 1 },
        { { "render", "notes.txt", "out.wav" }, "cannot read audio from ", 1 },
        { { "render", "in.wav", "out.mp3" }, "unsupported output format .mp3; use .wav, .aiff or .flac", 1 },
        { { "render", "in.wav", "out.flac", "--bits", "32f" }, "32-bit float output needs a .wav file", 1 },
        { { "render", "in.wav", "out.wav", "--set", "masterDecy=2" }, "unknown parameter id masterDecy (did you mean masterDecay?)", 1 },
        { { "render", "in.wav", "out.wav", "--set", "masterDecay=20" }, "masterDecay = 20 is out of range: 0.1 to 10 sec", 1 },
        { { "render", "in.wav", "out.wav", "--set", "numModes=lots" }, "the value of numModes must be a number, not lots", 1 },
        { { "render", "in.wav", "out.wav", "--preset", "Church Bel" }, "no preset named Church Bel (did you mean Church Bell", 1 },
        { { "render", "in.wav", "out.wav", "--preset", "gone.nvpreset" }, "no such preset file: ", 1 },
        { { "render", "in.wav", "out.wav", "--state", "notes.txt" }, "is not a Corvel state or clipboard text", 1 },
        { { "render", "in.wav", "out.wav", "--curve", "decay=notes.txt" }, "holds no curve", 1 },
        { { "render", "in.wav", "in.wav" }, "is an input", 1 },
        { { "render", "in.wav", "./sub/../in.wav" }, "is an input", 1 },
        { { "render", "in.wav", "nowhere/out.wav" }, "the output folder ", 1 },
        { { "render", "in.wav", "in2.wav", "--out-dir", "nowhere" }, "the output folder ", 1 },
        { { "render", "in.wav", "out.wav", "--tail", "121" }, "--tail takes auto or seconds from 0 to 120, not 121", 1 },
        { { "render", "in.wav", "out.wav", "--block", "0" }, "--block takes a whole number of samples from 1 to 65536", 1 },
        { { "render", "hiss.wav", "out.wav" }, "has a sample rate of 4000 Hz; supported are 8000 to 384000 Hz", 1 },
        { { "render", "sine:30000:1", "out.wav" }, "the frequency of sine:30000:1 must be above 0 and below 24000 Hz", 1 },
        { { "render", "in.wav", "out.wav", "--midi", "gone.mid" }, "the MIDI file ", 1 },
        { { "render", "in.wav", "out.wav", "--midi", "notes.txt" }, "is not a standard MIDI file", 1 },
        { { "render", "in.wav", "out.wav", "--note-tuning", "poly" }, "--note-tuning chooses how the notes of --midi FILE tune", 2 },
        { { "render", "in.wav", "out.wav", "--presett", "x" }, "unknown option --presett (did you mean --preset?)", 2 },
        { { "render", "in.wav" }, "render takes INPUT OUTPUT", 2 },
        { { "spectrum", "--csv", "nowhere/s.csv" }, "the output folder ", 1 },
        { { "info", "notes.txt" }, "is not a Corvel preset, curve, state or clipboard file", 1 },
        { { "frobnicate" }, "unknown command frobnicate", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        Workspace ws;
        // A valid stereo input, a mono file at 4000 Hz (below the supported 8000 Hz), a text file
        // that is neither audio, MIDI, state nor curve, and a sub folder so that ./sub/../in.wav
        // resolves back to in.wav.
        ASSERT_TRUE (writeAudio (ws / "in.wav", noise (2, 480, 1), 48000.0, 24));
        ASSERT_TRUE (writeAudio (ws / "hiss.wav", noise (1, 400, 2), 4000.0, 16));
        ASSERT_TRUE ((ws / "notes.txt").replaceWithText ("not audio"));
        (ws / "sub").createDirectory();
        // Taken after the fixtures are in place, so any file the failed run leaves behind, a
        // temporary one included, shows up as a difference.
        const auto before = ws.entries();

        const auto run = runTool (c.args, ws.folder);
        EXPECT_EQ (run.status, c.status);
        EXPECT_TRUE (run.err.startsWith ("corvel: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.message)) << run.err;
        // Trimming drops the final newline, so a single terminated line counts as one.
        EXPECT_EQ (juce::StringArray::fromLines (run.err.trim()).size(), 1) << "one line";
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_EQ (ws.entries(), before) << "nothing written";
    }
}
