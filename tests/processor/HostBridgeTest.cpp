/*
 * Checks how parameter changes travel between the processor and a host. A listener registered by
 * the fixture records every parameter report as an index and a normalised value, so each test can
 * see which changes reach the host and which do not. Host changes go through the deprecated
 * index-based setParameter and getParameter, which is why warnings are suppressed around the file.
 */
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    /** Stands in for the host wrapper: records what the processor reports. */
    struct HostRecorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            reports.emplace_back (index, value);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> reports;
    };

    struct HostBridge : testing::Test
    {
        HostBridge() { processor.addListener (&host); }
        ~HostBridge() override { processor.removeListener (&host); }

        CorvelProcessor processor;
        HostRecorder host;
    };
}

TEST_F (HostBridge, EditorEditsReachTheHostButHostChangesDoNotComeBack)
{
    auto* width = processor.getParams().width;
    // A width of 50 is reported as 0.5 at index 9, and the host value of 0.25 further down gives a
    // width of 25.
    width->setValue (skelda::Param::fromEditor, &processor.getUndoManager(), 50.0);
    ASSERT_EQ (host.reports.size(), 1u);
    EXPECT_EQ (host.reports[0].first, 9);
    EXPECT_FLOAT_EQ (host.reports[0].second, 0.5f);
    EXPECT_DOUBLE_EQ (width->getValue(), 50.0) << "the relay's echo is not applied again";

    host.reports.clear();
    processor.setParameter (9, 0.25f);
    EXPECT_DOUBLE_EQ (width->getValue(), 25.0);
    EXPECT_TRUE (host.reports.empty());
}

TEST_F (HostBridge, HostAutomationLeavesNoUndoStep)
{
    // The undo history is cleared first, so canUndo could only turn true because of the host
    // change.
    processor.getUndoManager().clearUndoHistory();
    processor.setParameter (10, 0.2f);
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

TEST_F (HostBridge, EveryNonHostTypeIsRelayed)
{
    auto* dry = processor.getParams().dry;

    // Types 1 to 5 must each produce exactly one report at index 10, carrying the normalised form
    // of a dry value from -11 to -15.
    for (int type : { 1, 2, 3, 4, 5 })
    {
        host.reports.clear();
        dry->setValue (type, nullptr, -10.0 - type);
        ASSERT_EQ (host.reports.size(), 1u) << type;
        EXPECT_EQ (host.reports[0].first, 10);
        EXPECT_FLOAT_EQ (host.reports[0].second, static_cast<float> (dry->toNormalised (-10.0 - type)));
    }
}

TEST_F (HostBridge, TheHostCannotSetTheInternalCounter)
{
    // Index 15 leaves the internal parameter at 0, and a later change at index 9 still lands.
    processor.setParameter (15, 0.5f);
    EXPECT_DOUBLE_EQ (processor.getParams().internal->getValue(), 0.0);

    processor.setParameter (9, 1.0f);
    EXPECT_DOUBLE_EQ (processor.getParams().width->getValue(), 100.0) << "the next host change still lands";
}

TEST_F (HostBridge, ReportsNormalisedValues)
{
    // A decay of 2.0 reads back as 0.5 at index 5; a value of 0.5 sent to index 6 sets the
    // high-pass to 5000 Hz.
    processor.getParams().masterDecay->setValue (skelda::Param::fromHost, nullptr, 2.0);
    EXPECT_NEAR (processor.getParameter (5), 0.5f, 1.0e-6f);
    processor.setParameter (6, 0.5f);
    EXPECT_NEAR (processor.getParams().hipassFreq->getValue(), 5000.0, 1.0e-6);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
