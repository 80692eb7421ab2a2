/*
 * Renders through the real command-line tool in a workspace and checks the written files against
 * CorvelProcessor run directly through renderInProcess, which feeds the same audio block by block
 * with the tool's tail appended. The tests cover input and output formats and depths, mono and
 * stereo layouts, --set, --preset and --state, block size, automatic tail length, batch output
 * folders and clean-up on interrupt. Most outputs are written as 32-bit float so comparisons can
 * hold to 1e-7; the integer outputs allow one quantisation step.
 */
#include "tool/ToolRunner.h"

#include "corvel/SignalSource.h"
#include "framework/state/StateClipboard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace nv::corvel;

using namespace tool_tests;

namespace
{
    // At 48 kHz, a tail of 0.1 s is 4800 samples and 0.5 s is 24000.
    constexpr double rate = 48000.0;

    // Sum of squares over every channel from sample from up to to, with to clamped to the buffer's
    // length; from is not clamped.
    float energy (const juce::AudioBuffer<float>& b, int from, int to)
    {
        float sum = 0.0f;

        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = from; i < juce::jmin (to, b.getNumSamples()); ++i)
                sum += b.getSample (ch, i) * b.getSample (ch, i);

        return sum;
    }
}

// Every input format decodes, every output format and depth writes, and the result is the processor's own output
// to within the output's quantisation step.
TEST (ToolRender, FormatsAndBitDepthsRoundTrip)
{
    struct Case
    {
        const char* input;
        int inputBits;
        const char* output;
        const char* bits;
        // Allowed difference: 1/32768 and 1/8388608 are one 16-bit and one 24-bit step at full
        // scale, and 1e-7 leaves float output only rounding.
        float step;
    };

    const Case cases[] = {
        { "in.wav", 24, "out.wav", "16", 1.0f / 32768.0f },
        { "in.wav", 16, "out.wav", "24", 1.0f / 8388608.0f },
        { "in.wav", 32, "out.wav", "32f", 1.0e-7f },
        { "in.aiff", 24, "out.aiff", "16", 1.0f / 32768.0f },
        { "in.aiff", 16, "out.aiff", "24", 1.0f / 8388608.0f },
        { "in.flac", 16, "out.flac", "16", 1.0f / 32768.0f },
        { "in.flac", 24, "out.flac", "24", 1.0f / 8388608.0f },
        { "in.ogg", 16, "out.wav", "32f", 1.0e-7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " -> " + c.output + " " + c.bits);
        Workspace ws;
        // Written at 44.1 kHz to check that the output keeps the input's rate. The Ogg input is
        // lossy, but the expected render decodes the same file, so only output quantisation
        // separates the two.
        ASSERT_TRUE (writeAudio (ws / c.input, noise (2, 2400, 3), 44100.0, c.inputBits));

        const auto run = runTool ({ "render", c.input, c.output, "--bits", c.bits, "--tail", "0.05" }, ws.folder);
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_TRUE (run.out.startsWith ("wrote " + (ws / c.output).getFullPathName() + " (")) << run.out;
        EXPECT_EQ (juce::StringArray::fromLines (run.out.trim()).size(), 1) << "one result line";
        // runTool sends stderr to a file, so the tool sees no terminal.
        EXPECT_TRUE (run.err.isEmpty()) << "no progress bar when not on a terminal";

        double outputRate = 0.0;
        const auto written = readAudio (ws / c.output, &outputRate);
        EXPECT_EQ (outputRate, 44100.0);

        CorvelProcessor processor;
        // 2205 samples is the 0.05 s tail at 44.1 kHz.
        const auto expected = renderInProcess (processor, readAudio (ws / c.input), 44100.0, 2205);
        EXPECT_LE (maxDifference (written, expected), c.step) << "one quantisation step";
    }
}

// A mono file stays mono through the plug-in's mono-input layout; --mono-to-stereo feeds both inputs instead, and
// generated signals always do.
TEST (ToolRender, ChannelLayouts)
{
    Workspace ws;
    ASSERT_TRUE (writeAudio (ws / "mono.wav", noise (1, 4800, 5), rate, 24));
    // Appended after each case's own arguments, so args[2] stays the output file name. width=100
    // is set for the later check that the two channels of b.wav differ.
    const juce::StringArray common { "--tail", "0.1", "--set", "width=100", "--bits", "32f" };

    struct Case
    {
        juce::StringArray args;
        int channels;
    };

    const Case cases[] = { { { "render", "mono.wav", "a.wav" }, 1 },
                           { { "render", "mono.wav", "b.wav", "--mono-to-stereo" }, 2 },
                           { { "render", "sine:440:0.1", "c.wav" }, 2 } };

    for (const auto& c : cases)
    {
        auto args = c.args;
        args.addArray (common);
        const auto run = runTool (args, ws.folder);
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_EQ (readAudio (ws / args[2]).getNumChannels(), c.channels) << args[2];
    }

    // Mono in, mono out: the processor's two equal outputs, one of them kept.
    CorvelProcessor processor;
    processor.getParamSet().getParam ("width")->setValue (skelda::Param::fromHost, nullptr, 100.0);
    auto expected = renderInProcess (processor, readAudio (ws / "mono.wav"), rate, 4800);
    const auto mono = readAudio (ws / "a.wav");
    ASSERT_EQ (mono.getNumSamples(), expected.getNumSamples());
    // The one-channel buffer wraps channel 0 of the stereo render without copying, so only the
    // kept channel is compared.
    EXPECT_LE (maxDifference (mono, juce::AudioBuffer<float> (expected.getArrayOfWritePointers(), 1, expected.getNumSamples())), 1.0e-7f);

    auto stereo = readAudio (ws / "b.wav");
    EXPECT_GT (maxDifference (juce::AudioBuffer<float> (stereo.getArrayOfWritePointers(), 1, stereo.getNumSamples()),
                              juce::AudioBuffer<float> (stereo.getArrayOfWritePointers() + 1, 1, stereo.getNumSamples())),
               1.0e-3f)
        << "both banks ring, so full width gives two different channels";
}

// --set reaches the processor: an impulse rings much longer with a 10 s master decay than with 0.1 s.
TEST (ToolRender, SetReachesTheProcessor)
{
    Workspace ws;
    const juce::StringArray wetOnly { "--set", "bypassDrySignal=on", "--tail", "1", "--bits", "32f" };

    auto shortArgs = juce::StringArray { "render", "impulse", "short.wav", "--set", "masterDecay=0.1" };
    auto longArgs = juce::StringArray { "render", "impulse", "long.wav", "--set", "masterDecay=10" };
    shortArgs.addArray (wetOnly);
    longArgs.addArray (wetOnly);
    ASSERT_EQ (runTool (shortArgs, ws.folder).status, 0);
    ASSERT_EQ (runTool (longArgs, ws.folder).status, 0);

    const auto shortRing = readAudio (ws / "short.wav"), longRing = readAudio (ws / "long.wav");
    // The impulse input with a 1 s tail yields 1 + 48000 samples.
    ASSERT_EQ (shortRing.getNumSamples(), 48001);
    // Energy from 0.5 s to the end; a ratio of 1e-9 in summed squares is 90 dB.
    const auto lateShort = energy (shortRing, 24000, 48001), lateLong = energy (longRing, 24000, 48001);
    EXPECT_GT (lateLong, 0.0f);
    // At most 0.2 s decay times fall by 60 dB every 0.2 s: after 0.5 s they are more than 120 dB below a 10 s ring.
    EXPECT_LT (lateShort, lateLong * 1.0e-9f);
}

// --preset by name and --state (a host state block or clipboard text) give what the processor gives with the same preset.
TEST (ToolRender, PresetAndStateMatchTheProcessor)
{
    Workspace ws;
    const auto input = noise (2, 2400, 9);
    ASSERT_TRUE (writeAudio (ws / "in.wav", input, rate, 32));
    const auto preset = factoryPreset ("Metals and Bells/Church Bell");

    CorvelProcessor reference;
    ASSERT_TRUE (reference.getPresetManager().loadPresetFile (preset, nullptr));
    reference.getParamSet().getParam ("masterDecay")->setValue (skelda::Param::fromHost, nullptr, 1.7);
    // Moving masterDecay and adding an amplitude curve point make the reference's state differ
    // from the bare preset, which the last check confirms.
    reference.getSpectrumBuilder().getAmplitudeFunction().addPoint (nullptr, 0.4f, 0.9f);

    juce::MemoryBlock block;
    reference.getStateInformation (block);
    ASSERT_TRUE ((ws / "state.bin").replaceWithData (block.getData(), block.getSize()));
    // Clipboard text of the same state, the second form that --state accepts.
    ASSERT_TRUE ((ws / "clip.txt").replaceWithText (skelda::StateClipboard (reference.getPresetManager(), reference.getStateRootTag()).createCopyText()));

    CorvelProcessor presetOnly;
    ASSERT_TRUE (presetOnly.getPresetManager().loadPresetFile (preset, nullptr));
    const auto expectedPreset = renderInProcess (presetOnly, input, rate, 4800);
    const auto expectedState = renderInProcess (reference, input, rate, 4800);

    struct Case
    {
        juce::StringArray args;
        const juce::AudioBuffer<float>* expected;
    };

    // The preset is found by bare name, by bank and name, and by full path, and all three must
    // match the same render.
    const Case cases[] = { { { "--preset", "Church Bell" }, &expectedPreset },
                           { { "--preset", "Metals and Bells/Church Bell" }, &expectedPreset },
                           { { "--preset", preset.getFullPathName() }, &expectedPreset },
                           { { "--state", "state.bin" }, &expectedState },
                           { { "--state", "clip.txt" }, &expectedState } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::StringArray args { "render", "in.wav", "out.wav", "--bits", "32f", "--tail", "0.1" };
        args.addArray (c.args);
        const auto run = runTool (args, ws.folder);
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_LE (maxDifference (readAudio (ws / "out.wav"), *c.expected), 1.0e-7f);
    }

    EXPECT_GT (maxDifference (expectedPreset, expectedState), 1.0e-3f) << "the state differs from the bare preset";
}

// The block size changes only the start-up ramps: from 0.1 s on, every size gives the same output.
TEST (ToolRender, BlockSizesAgreeOnceTheRampsHaveSettled)
{
    Workspace ws;
    ASSERT_TRUE (writeAudio (ws / "in.wav", noise (2, 9600, 13), rate, 32));
    // Of the 19200 samples, sizes 17, 512 and 4096 all end on a short last block, while size 1
    // tests per-sample processing.
    const int sizes[] = { 1, 17, 512, 4096 };

    for (const auto size : sizes)
    {
        const auto run = runTool ({ "render", "in.wav", "out" + juce::String (size) + ".wav", "--block", juce::String (size), "--bits", "32f",
                                    "--tail", "0.2", "--set", "width=60", "--set", "hipassFreq=200" },
                                  ws.folder);
        ASSERT_EQ (run.status, 0) << run.err;
    }

    const auto reference = readAudio (ws / "out512.wav");
    // 9600 samples of input plus the 0.2 s tail.
    ASSERT_EQ (reference.getNumSamples(), 9600 + 9600);
    const auto peak = reference.getMagnitude (0, reference.getNumSamples());

    for (const auto size : sizes)
        EXPECT_LE (maxDifference (readAudio (ws / ("out" + juce::String (size) + ".wav")), reference, 4800), 1.0e-5f * peak) << size;
}

// An automatic tail ends once the output has stayed below -90 dBFS for half a second: an impulse response ready
// for a convolution reverb, no longer than it rings.
TEST (ToolRender, AutomaticTailStopsWhenQuiet)
{
    Workspace ws;
    const auto run = runTool ({ "render", "impulse", "ir.wav", "--preset", "Small Room", "--set", "masterDecay=0.3", "--tail", "auto", "--bits", "32f" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;

    const auto ir = readAudio (ws / "ir.wav");
    // Half a second is 24000 samples at 48 kHz.
    const auto quiet = static_cast<int> (0.5 * rate);
    ASSERT_GT (ir.getNumSamples(), quiet);
    EXPECT_LT (ir.getNumSamples(), static_cast<int> (3.0 * rate)) << "decay times of at most 0.6 s";
    // 3.16e-5 is about -90 dBFS as a gain. The two bounds bracket that threshold, so all of the
    // last 24000 samples lie below it while the sample just before them does not.
    EXPECT_LT (ir.getMagnitude (ir.getNumSamples() - quiet, quiet), 3.17e-5f);
    EXPECT_GE (ir.getMagnitude (ir.getNumSamples() - quiet - 1, 1), 3.16e-5f) << "the quiet half second starts right after the last louder sample";
}

// Several inputs with --out-dir render in parallel, each exactly as a render of its own.
TEST (ToolRender, OutputFolderRendersEachInput)
{
    Workspace ws;
    ASSERT_TRUE (writeAudio (ws / "a.wav", noise (2, 2400, 21), rate, 32));
    ASSERT_TRUE (writeAudio (ws / "b.wav", noise (1, 3000, 22), rate, 32));
    (ws / "out").createDirectory();

    // Three inputs, two files and one generated noise signal, so three result lines; the FLAC
    // outputs are compared to within one 16-bit step.
    const auto run = runTool ({ "render", "a.wav", "b.wav", "noise:0.05", "--out-dir", "out", "--format", "flac", "--set", "wet=-6", "--tail", "0.1" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_EQ (juce::StringArray::fromLines (run.out.trim()).size(), 3);

    for (const auto* name : { "a", "b" })
    {
        CorvelProcessor processor;
        processor.getParamSet().getParam ("wet")->setValue (skelda::Param::fromHost, nullptr, -6.0);
        const auto input = readAudio (ws / (juce::String (name) + ".wav"));
        auto expected = renderInProcess (processor, input, rate, 4800);
        // b.wav is mono, so the stereo render is cut to its first channel to match the file, which
        // keeps the input's channel count.
        expected.setSize (input.getNumChannels(), expected.getNumSamples(), true);
        EXPECT_LE (maxDifference (readAudio (ws / ("out/" + juce::String (name) + ".flac")), expected), 1.0f / 32768.0f) << name;
    }

    // The generated input's name becomes the file name, with the colon turned into a dash.
    EXPECT_TRUE ((ws / "out/noise-0.05.flac").existsAsFile());
}

// An interrupted render leaves neither its output nor its temporary file behind.
TEST (ToolRender, InterruptLeavesNothing)
{
    Workspace ws;
    // 600 s of noise in 16-sample blocks keeps the render running long enough to be interrupted.
    const auto pid = startTool ({ "render", "noise:600", "long.wav", "--tail", "0", "--block", "16" }, ws.folder);
    ASSERT_GT (pid, 0);

    // Polls up to 500 times at 10 ms, 5 s in all, for the first file to appear.
    for (int i = 0; i < 500 && ws.entries().isEmpty(); ++i)
        juce::Thread::sleep (10);

    EXPECT_EQ (ws.entries().size(), 1) << "the temporary file exists while rendering";
    ::kill (pid, SIGINT);
    int status = 0;
    ASSERT_EQ (::waitpid (pid, &status, 0), pid);
    // 130 is 128 plus SIGINT's signal number, 2.
    EXPECT_EQ (WEXITSTATUS (status), 130);
    EXPECT_TRUE (ws.entries().isEmpty()) << ws.entries().joinIntoString (", ");
}
