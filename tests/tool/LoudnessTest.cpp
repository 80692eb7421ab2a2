// Loudness as EBU R128 measures it, the render's report of it, and a factory library that sits within a few LU.
#include "corvel/Loudness.h"
#include "ToolRunner.h"
#include "corvel/SignalSource.h"
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace nv::corvel;
using namespace nv::corvel::cli;
using namespace tool_tests;

// The standard's calibration: a 997 Hz sine at 0 dBFS in both channels of a stereo signal reads 0 LUFS; a mono file
// counts as heard on both speakers.
TEST (Loudness, SineReadsItsCalibratedLevel)
{
    constexpr double fs = 48000.0;
    const std::pair<int, float> cases[] { { 2, -20.0f }, { 1, -20.0f }, { 2, -6.0f } };

    for (const auto& [channels, peakDb] : cases)
    {
        LoudnessMeter meter (channels, fs);
        std::vector<float> sine (48000 * 3);
        const auto amplitude = juce::Decibels::decibelsToGain (peakDb);

        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (double) i / fs);

        const float* data[] { sine.data(), sine.data() };
        meter.add (data, (int) sine.size());
        EXPECT_NEAR (meter.getIntegratedLoudness(), peakDb, 0.1) << channels << " channels";
        EXPECT_NEAR (meter.getPeak(), amplitude, 1.0e-4f);
    }

    LoudnessMeter silent (2, fs);
    std::vector<float> zeros (48000, 0.0f);
    const float* data[] { zeros.data(), zeros.data() };
    silent.add (data, (int) zeros.size());
    EXPECT_EQ (LoudnessMeter::describe (silent.getIntegratedLoudness()), "-inf LUFS");
    EXPECT_EQ (LoudnessMeter::describe (-23.44), "-23.4 LUFS");
}

TEST (Loudness, RenderReportsItBesideThePeak)
{
    Workspace ws;
    const auto run = runTool ({ "render", "sine:997:2", "out.wav", "--tail", "0" }, ws.folder);
    ASSERT_EQ (run.status, 0) << run.err;
    EXPECT_TRUE (run.out.trim().matchesWildcard ("wrote * (* samples at 48000 Hz, peak * dBFS, * LUFS)", false)) << run.out;
    EXPECT_FALSE (run.out.contains ("-inf LUFS")) << "two seconds of a sine have a loudness";
}

// Switching presets should not jump in level: on the demo input every factory preset lies within 2 LU of the library's
// median, and with that input turned down to a -6 dBFS peak none peaks above -0.5 dBFS.
TEST (Loudness, TheFactoryLibrarySitsWithinTwoLUAndBelowFullScale)
{
    const auto root = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets");
    auto files = root.findChildFiles (juce::File::findFiles, true, "*.nvpreset");
    files.removeIf ([&root] (const juce::File& f) { return f == root.getChildFile ("init.nvpreset"); }); // the neutral start
    ASSERT_GE (files.size(), 30);

    std::unique_ptr<SignalSource> demo;
    ASSERT_TRUE (SignalSource::open (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/demo/input.wav").getFullPathName(),
                                     juce::File::getCurrentWorkingDirectory(), 48000.0, demo)
                     .wasOk());
    const auto quieter = gainForPeak (*demo, -6.0);

    std::vector<double> levels;
    std::vector<std::pair<juce::String, double>> byName;

    for (const auto& file : files)
    {
        CorvelProcessor processor;
        ASSERT_TRUE (processor.getPresetManager().loadPresetFile (file, nullptr)) << file.getFullPathName();
        const auto level = measureRender (processor, *demo, 2.0).lufs;
        levels.push_back (level);
        byName.emplace_back (file.getFileNameWithoutExtension(), level);

        CorvelProcessor again;
        ASSERT_TRUE (again.getPresetManager().loadPresetFile (file, nullptr));
        const auto peak = juce::Decibels::gainToDecibels (measureRender (again, *demo, 2.0, quieter).peak);
        EXPECT_LE (peak, -0.5f) << file.getFileNameWithoutExtension() << " peaks too high";
    }

    std::sort (levels.begin(), levels.end());
    const auto median = levels[levels.size() / 2];

    for (const auto& [name, level] : byName)
        EXPECT_NEAR (level, median, 2.0) << name << " against the median " << median << " LUFS";
}
