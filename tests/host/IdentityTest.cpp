// What a host sees when it scans and opens the plug-in.
#include "HostFixture.h"

using namespace host;

TEST_P (HostedPlugin, ShowsItsIdentityBusesAndTail)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    EXPECT_EQ (plugin.getName(), "Corvel");
    EXPECT_EQ (loaded.description.manufacturerName, "Nuvara");

    // JUCE's LV2 host does not read the version; the bundle declares it as its release.
    const auto version = format == "VST3" ? loaded.description.version
                                          : juce::File (CORVEL_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString().fromFirstOccurrenceOf ("doap:revision \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    EXPECT_EQ (version, "1.2.1");
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin.getBusCount (true), 1);
    EXPECT_EQ (plugin.getBusCount (false), 1);
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());

    // JUCE's LV2 host has no way to read a tail length; LV2 itself has none to declare.
    if (format == "VST3")
        EXPECT_DOUBLE_EQ (plugin.getTailLengthSeconds(), 120.0);

    report (format + ": \"" + plugin.getName() + "\" by \"" + loaded.description.manufacturerName + "\" version "
            + version + ", " + juce::String (plugin.getTotalNumInputChannels()) + " in / "
            + juce::String (plugin.getTotalNumOutputChannels()) + " out, MIDI in " + (plugin.acceptsMidi() ? "yes" : "no")
            + ", tail " + juce::String (plugin.getTailLengthSeconds()) + " s");
}

TEST_P (HostedPlugin, ListsTheSixteenParametersInOrderWithTheirDefaultsStepsAndUnits)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    const auto params = ownParameters (plugin, format);
    ASSERT_EQ (params.size(), numParameters);

    if (format == "VST3")
        EXPECT_EQ (plugin.getParameters().indexOf (params[0]), 0) << "the plug-in's parameters come first";

    juce::StringArray hostIds;

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (params[i]->getName (64), expected.name);
        EXPECT_NEAR (params[i]->getDefaultValue(), toNormalised (expected, expected.defaultValue), 1.0e-5);

        // JUCE's LV2 host reads neither units nor step counts nor the automatable flag; VST3 carries all three.
        if (format == "VST3")
        {
            EXPECT_EQ (params[i]->getLabel(), expected.unit);
            EXPECT_EQ (params[i]->isAutomatable(), expected.automatable);
            const auto steps = expected.interval > 0
                                   ? static_cast<int> (std::floor ((expected.maximum - expected.minimum) / expected.interval + 1.0e-9)) + 1
                                   : juce::AudioProcessor::getDefaultNumParameterSteps();
            EXPECT_EQ (params[i]->getNumSteps(), steps);
        }

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]))
            hostIds.addIfNotAlreadyThere (hosted->getParameterID());
    }

    EXPECT_EQ (hostIds.size(), numParameters) << "every parameter has its own host id";
    report (format + ": 16 parameters in order, first \"" + params[0]->getName (64) + "\" (" + juce::String (params[0]->getNumSteps())
            + " steps), last \"" + params[15]->getName (64) + "\" automatable " + (params[15]->isAutomatable() ? "yes" : "no"));
}

TEST (HostedVst3, ShowsThePlugInsValueTexts)
{
    auto loaded = load ("VST3");
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    const auto params = ownParameters (*loaded.instance, "VST3");
    ASSERT_EQ (params.size(), numParameters);

    struct Case
    {
        int index;
        double value;
        const char* text;
    };

    const Case cases[] = {
        { 1, 0, "off" }, { 1, 1, "on" }, // constraintActive
        { 3, 1000, "1000 Hz" }, // baseFreq
        { 9, 25, "25.00" }, // width
        { 10, -61, "-inf" },
        { 10, -60.7, "-inf" }, // dry
        { 10, -60.4, "-60.40" },
        { 11, -61, "-inf" }, // wet
        { 14, 0, "unlinked" },
        { 14, 1, "linked" }, // dryWetLink
        { 0, 200, "200" }, // numModes
    };

    for (const auto& c : cases)
    {
        // A VST3 host asks the plug-in for the text of the value it holds, so each value is set first.
        params[c.index]->setValueNotifyingHost (static_cast<float> (toNormalised (expectedParameters[c.index], c.value)));
        EXPECT_EQ (params[c.index]->getCurrentValueAsText(), c.text) << expectedParameters[c.index].id << " at " << c.value;
    }

    EXPECT_EQ (params[15]->getCurrentValueAsText(), "--");
    report ("VST3: value texts " + params[1]->getCurrentValueAsText() + ", " + params[3]->getCurrentValueAsText() + ", "
            + params[11]->getCurrentValueAsText() + ", " + params[14]->getCurrentValueAsText() + ", " + params[15]->getCurrentValueAsText());
}

TEST (HostedVst3, HostMovesShowInThePlugInAndPlugInMovesReachTheHost)
{
    auto loaded = load ("VST3");
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    const auto params = ownParameters (*loaded.instance, "VST3");
    ASSERT_EQ (params.size(), numParameters);
    auto* width = params[9];
    auto* dry = params[10];
    auto* wet = params[11];
    auto* link = params[14];

    width->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (width->getValue(), 0.25f);

    // With the link on, the plug-in itself moves "wet" when the host moves "dry". (JUCE's VST3 wrapper does not
    // forward changes the plug-in makes while the host is setting a parameter, so the host reads "wet" through
    // the plug-in's own text rather than through its cached value.)
    wet->setValueNotifyingHost (static_cast<float> (toNormalised (expectedParameters[11], -6.0)));
    dry->setValueNotifyingHost (static_cast<float> (toNormalised (expectedParameters[10], 0.0)));
    link->setValueNotifyingHost (1.0f);
    dry->setValueNotifyingHost (static_cast<float> (toNormalised (expectedParameters[10], -3.0)));
    EXPECT_EQ (wet->getCurrentValueAsText(), "-9.00");
    EXPECT_EQ (dry->getCurrentValueAsText(), "-3.00");
}

TEST_P (HostedPlugin, ProgramListIsTheFactoryPresetList)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    const auto factory = juce::File (CORVEL_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, true, "*.nvpreset");
    ASSERT_EQ (plugin.getNumPrograms(), factory.size());

    juce::StringArray names;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));

    for (const auto& file : factory)
        EXPECT_TRUE (names.contains (file.getFileNameWithoutExtension())) << file.getFileName();

    report (format + ": " + juce::String (plugin.getNumPrograms()) + " programs, first \"" + names[0] + "\", last \""
            + names[names.size() - 1] + "\"");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::ValuesIn (formats));
