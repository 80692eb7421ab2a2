/*
 * Checks the processor's 16 host parameters against one table, index by index: ids, names, units,
 * ranges, steps, defaults, skews, kinds and host step counts. It also checks which flags hold only
 * for the last, internal parameter. Further tests check the normalised midpoints of the skewed
 * ranges, the display texts at chosen values, that numModes stays whole and in range, and that
 * each editable subject has help text. The index-based JUCE AudioProcessor calls used here are
 * deprecated, so their warnings are silenced around the whole file.
 */
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    struct Row
    {
        const char* id;
        const char* name;
        const char* unit;
        double minimum, maximum, interval, defaultValue, skew;
        skelda::Param::Kind kind;
        // Host steps are the range over the interval, plus one: numModes (1000 − 10) / 1 + 1 =
        // 991, baseFreq (1000 − 20) / 0.1 + 1 = 9801, dry (18 + 61) / 0.1 + 1 = 791, and 2 for
        // each switch. A 0 means the count is not checked.
        int hostSteps;
    };

    using K = skelda::Param::Kind;

    // Rows are in host index order: row i is parameter i, and internal is index 15.
    const Row table[] = {
        { "numModes", "Num Modes", "", 10, 1000, 1, 200, 1, K::integer, 991 },
        { "constraintActive", "Constraint Active", "", 0, 1, 1, 0, 1, K::boolean, 2 },
        { "relaxation", "Relaxation", "%", 0, 100, 0.1, 0, 1, K::continuous, 1001 },
        { "baseFreq", "Base Freq", "Hz", 20, 1000, 0.1, 50, 1, K::continuous, 9801 },
        { "inharmonicity", "Inharmonicity", "", 0, 1, 0.001, 0, 1, K::continuous, 1001 },
        { "masterDecay", "Master Decay", "sec", 0.1, 10, 0.01, 1, 0.41992, K::continuous, 991 },
        { "hipassFreq", "Hipass Freq", "Hz", 20, 20000, 1, 20, 0.49892, K::continuous, 19981 },
        { "lowpassFreq", "Lowpass Freq", "Hz", 20, 20000, 1, 20000, 0.49892, K::continuous, 19981 },
        { "bypassFilter", "Bypass Filter", "", 0, 1, 1, 0, 1, K::boolean, 2 },
        { "width", "Width", "%", 0, 100, 0.1, 0, 1, K::continuous, 1001 },
        { "dry", "Dry", "dB", -61, 18, 0.1, 0, 1, K::continuous, 791 },
        { "wet", "Wet", "dB", -61, 18, 0.1, 0, 1, K::continuous, 791 },
        { "bypassDrySignal", "Bypass Dry Signal", "", 0, 1, 1, 0, 1, K::boolean, 2 },
        { "bypassWetSignal", "Bypass Wet Signal", "", 0, 1, 1, 0, 1, K::boolean, 2 },
        { "dryWetLink", "Dry/Wet Link", "", 0, 1, 1, 0, 1, K::boolean, 2 },
        { "internal", "--", "", 0, 100, 0, 0, 1, K::continuous, 0 },
    };

    struct ParameterTable : testing::Test
    {
        CorvelProcessor processor;
    };
}

TEST_F (ParameterTable, SixteenParametersInHostOrderWithTheirRanges)
{
    ASSERT_EQ (processor.getNumParameters(), 16);

    for (int i = 0; i < 16; ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.id);
        const auto* p = processor.getParamSet().getParam (i);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->id, row.id);
        EXPECT_EQ (processor.getParameterID (i), row.id);
        EXPECT_EQ (processor.getParameterName (i), row.name);
        EXPECT_EQ (processor.getParameterLabel (i), row.unit);
        EXPECT_DOUBLE_EQ (p->minimum, row.minimum);
        EXPECT_DOUBLE_EQ (p->maximum, row.maximum);
        EXPECT_DOUBLE_EQ (p->interval, row.interval);
        EXPECT_DOUBLE_EQ (p->defaultValue, row.defaultValue);
        // A new processor must hold each default as its current value.
        EXPECT_DOUBLE_EQ (p->getValue(), row.defaultValue);
        EXPECT_NEAR (p->skew, row.skew, 1.0e-5);
        EXPECT_EQ (p->kind, row.kind);

        if (row.hostSteps > 0)
        {
            EXPECT_EQ (processor.getParameterNumSteps (i), row.hostSteps);
        }

        // The internal parameter, index 15, is the only one that is not automatable, not saved in
        // the state and not freezable.
        EXPECT_EQ (processor.isParameterAutomatable (i), i != 15);
        EXPECT_EQ (processor.isMetaParameter (i), juce::String (row.id) == "dryWetLink");
        EXPECT_EQ (p->savedInState, i != 15);
        EXPECT_EQ (p->isFreezable(), i != 15);
        // The host's default is the normalised default: for example, lowpassFreq's 20000 is its
        // maximum, so the host sees 1.0.
        EXPECT_FLOAT_EQ (processor.getParameterDefaultValue (i), static_cast<float> (p->toNormalised (row.defaultValue)));
    }
}

TEST_F (ParameterTable, NormalisedMidpointsAndTexts)
{
    const auto& params = processor.getParams();
    // The skews in the table put the middle of each range at 2 s and 5000 Hz, not at the linear
    // middle (5.05 s and 10010 Hz).
    EXPECT_NEAR (params.masterDecay->fromNormalised (0.5), 2.0, 1.0e-9);
    EXPECT_NEAR (params.hipassFreq->fromNormalised (0.5), 5000.0, 1.0e-9);
    EXPECT_NEAR (params.lowpassFreq->fromNormalised (0.5), 5000.0, 1.0e-9);

    struct Case
    {
        skelda::Param* param;
        double value;
        const char* text;
    };

    // dry at -61 and -60.7 reads "-inf", but wet at -60.4 shows its number. baseFreq at 1000 and
    // at 999.6 reads "1000 Hz", while 440 shows two decimals without a unit.
    const Case cases[] = {
        { params.dry, -61.0, "-inf" },
        { params.dry, -60.7, "-inf" },
        { params.wet, -60.4, "-60.40" },
        { params.baseFreq, 1000.0, "1000 Hz" },
        { params.baseFreq, 999.6, "1000 Hz" },
        { params.baseFreq, 440.0, "440.00" },
        { params.constraintActive, 1.0, "on" },
        { params.constraintActive, 0.0, "off" },
        { params.dryWetLink, 1.0, "linked" },
        { params.dryWetLink, 0.0, "unlinked" },
        { params.numModes, 333.0, "333" },
        { params.masterDecay, 2.0, "2.00" },
        { params.internal, 42.0, "--" },
    };

    for (const auto& c : cases)
    {
        // The plain value is set as if from the host, and the text is then read through the
        // index-based host call.
        c.param->setValue (skelda::Param::fromHost, nullptr, c.value);
        const auto index = processor.getParamSet().indexOf (c.param);
        EXPECT_EQ (processor.getParameterText (index), c.text) << c.param->id << " " << c.value;
    }
}

TEST_F (ParameterTable, NumModesStaysWholeAndInRange)
{
    auto* numModes = processor.getParams().numModes;

    // Normalised inputs across the range, some chosen to land between whole counts. Each result
    // must come out whole and lie between 10 and 1000.
    for (const float x : { 0.0f, 0.2503f, 0.5f, 0.999f, 1.0f })
    {
        processor.setParameter (0, x);
        const auto v = numModes->getValue();
        EXPECT_EQ (v, std::round (v)) << x;
        EXPECT_GE (v, 10.0);
        EXPECT_LE (v, 1000.0);
    }

    // A value far above the maximum clamps to 1000.
    numModes->setValue (skelda::Param::fromEditor, nullptr, 5000.0);
    EXPECT_EQ (numModes->getValue(), 1000.0);
}

TEST (ParameterHelp, EveryEditableSubjectHasItsText)
{
    // The subjects include the density, decay and amplitude curves, which are not host parameters.
    for (const char* subject : { "constraintActive", "baseFreq", "inharmonicity", "relaxation", "densityFunction", "decayFunction",
                                 "amplitudeFunction", "numModes", "masterDecay", "width", "hipassFreq", "lowpassFreq", "dry", "wet",
                                 "bypassFilter", "bypassDrySignal", "bypassWetSignal", "dryWetLink" })
        EXPECT_TRUE (nv::corvel::CorvelParameters::helpText (subject).isNotEmpty()) << subject;

    EXPECT_EQ (nv::corvel::CorvelParameters::helpText ("width"), "Stereo width");
    // The internal parameter has no help text.
    EXPECT_TRUE (nv::corvel::CorvelParameters::helpText ("internal").isEmpty());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
