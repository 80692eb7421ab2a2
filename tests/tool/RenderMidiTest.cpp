#include "tool/ToolRunner.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using namespace tool_tests;

// A MIDI file's notes and bend, at 120 bpm and 480 ticks a quarter note (a tick is 1/960 s), tune the render exactly
// as the same events fed to the processor on their samples do.
TEST (ToolRender, MidiFileNotesTuneTheResonators)
{
    constexpr double rate = 48000.0;
    Workspace ws;
    const auto input = noise (2, 48000, 9);
    ASSERT_TRUE (writeAudio (ws / "in.wav", input, rate, 24));

    struct Event
    {
        int tick;
        juce::MidiMessage message;
    };

    const Event events[] = {
        { 240, juce::MidiMessage::noteOn (1, 45, 0.8f) }, // 0.25 s
        { 480, juce::MidiMessage::noteOn (1, 52, 0.8f) }, // 0.5 s
        { 600, juce::MidiMessage::pitchWheel (1, 12288) }, // 0.625 s: one semitone up
        { 720, juce::MidiMessage::noteOff (1, 52) }, // 0.75 s: back to the held A
    };

    juce::MidiMessageSequence track, tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    juce::MidiBuffer expectedEvents;

    for (const auto& e : events)
    {
        track.addEvent (e.message, e.tick);
        expectedEvents.addEvent (e.message, e.tick * 50); // 48000 / 960 samples a tick
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (tempo);
    file.addTrack (track);
    {
        juce::FileOutputStream out (ws / "melody.mid");
        ASSERT_TRUE (out.openedOk() && file.writeTo (out));
    }

    const auto run = runTool ({ "render", "in.wav", "out.wav", "--midi", "melody.mid", "--set", "numModes=60",
                                "--bits", "32f", "--tail", "0.1" },
                              ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;
    const auto written = readAudio (ws / "out.wav");

    CorvelProcessor processor;
    processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 60.0);
    processor.setNoteTuningEnabled (true);
    const auto expected = renderInProcess (processor, readAudio (ws / "in.wav"), rate, 4800, 512, expectedEvents);
    EXPECT_LE (maxDifference (written, expected), 1.0e-7f) << "float output";
    EXPECT_NEAR (processor.getParams().baseFreq->getValue(), 110.0 * std::pow (2.0, 1.0 / 12.0), 1e-3) << "back on the held A, still bent";

    // Without the file the same render differs: the notes did something.
    CorvelProcessor untuned;
    untuned.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 60.0);
    EXPECT_GT (maxDifference (written, renderInProcess (untuned, readAudio (ws / "in.wav"), rate, 4800)), 1.0e-3f);
}

// With --note-tuning poly a file's chord tunes the render as the same events do a processor in Poly, unlike Mono; a
// mode the tool does not know is refused before anything is written.
TEST (ToolRender, NoteTuningPolyPlaysTheFilesChords)
{
    constexpr double rate = 48000.0;
    Workspace ws;
    ASSERT_TRUE (writeAudio (ws / "in.wav", noise (2, 24000, 4), rate, 24));

    juce::MidiMessageSequence track, tempo;
    tempo.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
    juce::MidiBuffer expectedEvents;

    for (const auto note : { 48, 52, 55 }) // at 120 bpm and 480 ticks a quarter note, tick 240 is sample 12000
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 240);
        expectedEvents.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 12000);
    }

    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (tempo);
    file.addTrack (track);
    {
        juce::FileOutputStream out (ws / "chords.mid");
        ASSERT_TRUE (out.openedOk() && file.writeTo (out));
    }

    const auto render = [&] (const char* mode, const char* output) {
        return runTool ({ "render", "in.wav", output, "--midi", "chords.mid", "--note-tuning", mode, "--set", "numModes=200",
                          "--bits", "32f", "--tail", "0.1" },
                        ws.folder);
    };

    const auto poly = render ("poly", "poly.wav"), mono = render ("mono", "mono.wav");
    ASSERT_EQ (poly.status, 0) << poly.err;
    ASSERT_EQ (mono.status, 0) << mono.err;

    CorvelProcessor processor;
    processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 200.0);
    processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);
    processor.setNoteTuningEnabled (true);
    const auto expected = renderInProcess (processor, readAudio (ws / "in.wav"), rate, 4800, 512, expectedEvents);
    EXPECT_LE (maxDifference (readAudio (ws / "poly.wav"), expected), 1.0e-7f);
    EXPECT_EQ (processor.getTuningChordNames(), "C3 E3 G3");
    EXPECT_GT (maxDifference (readAudio (ws / "mono.wav"), expected), 1.0e-3f) << "Mono tunes to the last note alone";

    const auto before = ws.entries();
    const auto refused = render ("chorus", "other.wav");
    EXPECT_EQ (refused.status, 1);
    EXPECT_TRUE (refused.err.contains ("--note-tuning takes mono or poly, not chorus")) << refused.err;
    EXPECT_EQ (ws.entries(), before);
}
