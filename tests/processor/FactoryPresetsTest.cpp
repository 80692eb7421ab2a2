/*
 * Checks the shipped presets read from the source tree's resources folders. Each sound preset is
 * loaded into a fresh processor, must become current and clean, and is driven by a noise burst
 * followed by silence. Each MIDI preset must map every controller its file lists onto an existing
 * parameter. Each curve in the presets and curve files must keep its ends level with their inner
 * neighbours.
 */
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

namespace
{
    juce::Array<juce::File> factoryPresets()
    {
        // The search is recursive, so presets in bank subfolders count; the MIDI presets below use
        // a flat search.
        return juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets").findChildFiles (juce::File::findFiles, true, "*.nvpreset");
    }
}

// Every factory preset loads and sounds: a 100 ms white-noise burst at -12 dBFS rings out finite, audible and
// below the safety limiter's threshold.
TEST (FactoryPresets, EveryPresetLoadsAndSounds)
{
    const auto presets = factoryPresets();
    ASSERT_GE (presets.size(), 31) << "the init preset and at least 30 more";

    constexpr double sampleRate = 48000.0;
    // At 48 kHz the 4800-sample burst is the first 100 ms and the 48000-sample run one second,
    // processed as 94 blocks of 512, the last running past 48000.
    constexpr int blockSize = 512, burst = 4800, total = 48000;

    for (const auto& file : presets)
    {
        SCOPED_TRACE (file.getFileName());
        CorvelProcessor processor;
        ASSERT_TRUE (processor.getPresetManager().loadPresetFile (file, nullptr));
        EXPECT_EQ (processor.getPresetManager().getCurrentPreset(), file.getFullPathName());
        EXPECT_FALSE (processor.getPresetManager().isDirty());

        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (11);
        // A uniform value in [-a, a] has an RMS of a/√3, so scaling by √3 gives the noise an RMS
        // of -12 dBFS, about 0.251, with peaks near 0.435.
        const auto amplitude = juce::Decibels::decibelsToGain (-12.0f) * std::sqrt (3.0f);
        float peak = 0.0f, energyAfterBurst = 0.0f;
        bool finite = true;

        for (int start = 0; start < total; start += blockSize)
        {
            // Samples from 4800 on are zeroed, including within the block starting at 4608 that
            // straddles the end of the burst, so only the processor's tail follows it.
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, start + i < burst ? amplitude * (2.0f * random.nextFloat() - 1.0f) : 0.0f);

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto s = buffer.getSample (ch, i);
                    finite = finite && std::isfinite (s);
                    peak = std::max (peak, std::abs (s));

                    // Only samples past the burst count, so this energy comes from what the
                    // processor rings on, not from input passed through.
                    if (start + i >= burst)
                        energyAfterBurst += s * s;
                }
        }

        EXPECT_TRUE (finite);
        EXPECT_LT (peak, 4.0f);
        EXPECT_GT (peak, 1.0e-3f);
        EXPECT_GT (energyAfterBurst, 0.0f) << "something rings after the burst";
    }
}

// Every factory MIDI preset loads through the MIDI presets' manager and maps its controllers.
TEST (FactoryPresets, EveryMidiPresetMapsItsControllers)
{
    const auto presets = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/midi").findChildFiles (juce::File::findFiles, false, "*.nvpreset");
    ASSERT_GE (presets.size(), 3);

    for (const auto& file : presets)
    {
        SCOPED_TRACE (file.getFileName());
        CorvelProcessor processor;
        ASSERT_TRUE (processor.getMidiPresetManager().loadPresetFile (file, nullptr));
        // The file is parsed again on its own, so the expected mapping comes straight from its
        // MIDImapping attributes: each is named by a parameter id, with the controller number as
        // its value.
        const auto document = juce::parseXML (file);
        ASSERT_NE (document, nullptr);
        const auto* mapping = document->getChildByName ("MIDImapping");
        ASSERT_NE (mapping, nullptr);
        EXPECT_GT (mapping->getNumAttributes(), 0);

        for (int i = 0; i < mapping->getNumAttributes(); ++i)
        {
            EXPECT_NE (processor.getParamSet().getParam (mapping->getAttributeName (i)), nullptr);
            EXPECT_EQ (processor.getMidiMapper().getMappedController (mapping->getAttributeName (i)), mapping->getAttributeValue (i).getIntValue());
        }
    }
}

// The editor hides a curve's ends and keeps each level with its inner neighbour: a shipped curve whose end is not would
// draw a slope to a point the user cannot grab, and lose it at the first edit beside it.
TEST (FactoryPresets, EveryShippedCurveHasItsHiddenEndsLevelWithTheirNeighbours)
{
    auto files = factoryPresets();
    files.addArray (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/curves").findChildFiles (juce::File::findFiles, false, "*.curv"));
    ASSERT_GE (files.size(), 37) << "the presets and the curve files";
    int curves = 0;

    for (const auto& file : files)
    {
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << file.getFileName();

        // A file lacking one of the three curves is skipped for that curve; the final count
        // catches presets that have lost one.
        for (const auto* name : { "densityFunction", "decayFunction", "amplitudeFunction" })
            if (const auto* function = xml->getChildByName (name))
            {
                juce::Array<float> y;

                for (const auto* point : function->getChildWithTagNameIterator ("point"))
                    y.add ((float) point->getDoubleAttribute ("y"));

                ++curves;
                ASSERT_GE (y.size(), 2) << file.getFileName() << " " << name;

                // With more than two points, each end must equal its neighbour: y values 0.2, 0.2,
                // 0.7, 0.5, 0.5 pass.
                if (y.size() > 2)
                {
                    EXPECT_EQ (y.getFirst(), y[1]) << file.getFileName() << " " << name << ": the first end";
                    EXPECT_EQ (y.getLast(), y[y.size() - 2]) << file.getFileName() << " " << name << ": the last end";
                }
                else
                {
                    // With just the two ends there is no inner point, so they must be level with
                    // each other.
                    EXPECT_EQ (y.getFirst(), y.getLast()) << file.getFileName() << " " << name << ": a curve of its two ends alone";
                }
            }
    }

    EXPECT_GE (curves, 3 * 36) << "every preset's three curves were read";
}
