// Loads the built VST3 and LV2 bundles the way a host does and checks what a host sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        bool automatable;
    };

    const ExpectedParameter expectedParameters[] = {
        { "numModes", "Num Modes", true },
        { "constraintActive", "Constraint Active", true },
        { "relaxation", "Relaxation", true },
        { "baseFreq", "Base Freq", true },
        { "inharmonicity", "Inharmonicity", true },
        { "masterDecay", "Master Decay", true },
        { "hipassFreq", "Hipass Freq", true },
        { "lowpassFreq", "Lowpass Freq", true },
        { "bypassFilter", "Bypass Filter", true },
        { "width", "Width", true },
        { "dry", "Dry", true },
        { "wet", "Wet", true },
        { "bypassDrySignal", "Bypass Dry Signal", true },
        { "bypassWetSignal", "Bypass Wet Signal", true },
        { "dryWetLink", "Dry/Wet Link", true },
        { "internal", "--", false },
    };

    class HostEnvironment : public testing::Environment
    {
    public:
        void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { initialiser.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    };

    const auto* environment = testing::AddGlobalTestEnvironment (new HostEnvironment());

    struct LoadedPlugin
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::String error;
    };

    LoadedPlugin load (const juce::String& formatName)
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();
        juce::OwnedArray<juce::PluginDescription> found;
        juce::AudioPluginFormat* format = nullptr;

        for (int i = 0; i < formats.getNumFormats(); ++i)
            if (formats.getFormat (i)->getName() == formatName)
                format = formats.getFormat (i);

        if (format == nullptr)
            return { nullptr, "no " + formatName + " hosting" };

        if (formatName == "VST3")
        {
            format->findAllTypesForFile (found, CORVEL_VST3_BUNDLE);
        }
        else
        {
            const juce::File bundle (CORVEL_LV2_BUNDLE);
            format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
            format->findAllTypesForFile (found, CORVEL_LV2_URI);
        }

        if (found.isEmpty())
            return { nullptr, "plug-in not found" };

        LoadedPlugin loaded;
        loaded.instance = formats.createPluginInstance (*found[0], 48000.0, 512, loaded.error);
        return loaded;
    }

    class HostedPlugin : public testing::TestWithParam<const char*>
    {
    };

    // The plug-in's own parameters: VST3 lists them first; LV2 puts the wrapper's "Bypass" before them. The wrappers
    // add "Bypass", "Program" (VST3, when there are presets) and hidden "MIDI CC" parameters of their own.
    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;

        for (auto* p : plugin.getParameters())
            if (p->getName (64) != "Bypass" && p->getName (64) != "Program" && ! p->getName (64).startsWith ("MIDI CC "))
                result.add (p);

        return result;
    }
}

TEST_P (HostedPlugin, ShowsIdentityBusesAndTheSixteenParametersInOrder)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    EXPECT_EQ (plugin.getName(), "Corvel");
    EXPECT_EQ (plugin.getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());

    auto params = ownParameters (plugin);
    ASSERT_EQ (params.size(), 16);

    if (juce::String (GetParam()) == "VST3")
    {
        EXPECT_EQ (plugin.getParameters().indexOf (params[0]), 0) << "the plug-in's parameters come first";
    }
    else
    {
        // LV2 hosts list parameters in their own (URI) order: put them back in the plug-in's order by name.
        std::stable_sort (params.begin(), params.end(), [] (auto* a, auto* b) {
            const auto rank = [] (juce::AudioProcessorParameter* p) {
                for (int i = 0; i < 16; ++i)
                    if (p->getName (64) == expectedParameters[i].name)
                        return i;
                return 16;
            };
            return rank (a) < rank (b);
        });
    }

    juce::StringArray hostIds;

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (expectedParameters[i].id);
        EXPECT_EQ (params[i]->getName (64), expectedParameters[i].name);

        // JUCE's LV2 wrapper has no way to mark a parameter as not automatable; VST3 carries the flag.
        if (juce::String (GetParam()) == "VST3")
            EXPECT_EQ (params[i]->isAutomatable(), expectedParameters[i].automatable);

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]))
            hostIds.addIfNotAlreadyThere (hosted->getParameterID());
    }

    EXPECT_EQ (hostIds.size(), 16) << "every parameter has its own host id";
}

TEST_P (HostedPlugin, ProcessesAnImpulseIntoAFiniteRingingTail)
{
    auto loaded = load (GetParam());
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    float tailEnergy = 0.0f;
    bool finite = true;

    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();

        if (block == 0)
            buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);

        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const auto s = buffer.getSample (ch, i);
                finite = finite && std::isfinite (s);

                if (block >= 10)
                    tailEnergy += s * s;
            }
    }

    plugin.releaseResources();
    EXPECT_TRUE (finite);
    EXPECT_GT (tailEnergy, 1.0e-6f) << "the resonators still ring 0.1 s after the impulse";
}

TEST (HostedVst3, HostMovesShowInThePlugInAndPlugInMovesReachTheHost)
{
    auto loaded = load ("VST3");
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    const auto params = ownParameters (*loaded.instance);
    ASSERT_EQ (params.size(), 16);
    auto* width = params[9];
    auto* dry = params[10];
    auto* wet = params[11];
    auto* link = params[14];

    width->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (width->getValue(), 0.25f);
    EXPECT_EQ (width->getCurrentValueAsText(), "25.00");

    dry->setValueNotifyingHost (0.0f);
    EXPECT_EQ (dry->getCurrentValueAsText(), "-inf");

    // With the link on, the plug-in itself moves "wet" when the host moves "dry". (JUCE's VST3 wrapper does not
    // forward changes the plug-in makes while the host is setting a parameter, so the host reads "wet" through
    // the plug-in's own text rather than through its cached value.)
    wet->setValueNotifyingHost (static_cast<float> ((-6.0 + 61.0) / 79.0));
    dry->setValueNotifyingHost (static_cast<float> ((0.0 + 61.0) / 79.0));
    link->setValueNotifyingHost (1.0f);
    EXPECT_EQ (link->getCurrentValueAsText(), "linked");
    dry->setValueNotifyingHost (static_cast<float> ((-3.0 + 61.0) / 79.0));
    EXPECT_EQ (wet->getCurrentValueAsText(), "-9.00");
    EXPECT_EQ (dry->getCurrentValueAsText(), "-3.00");
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHost)
{
    auto first = load (GetParam());
    auto second = load (GetParam());
    auto third = load (GetParam());
    ASSERT_NE (first.instance, nullptr) << first.error;
    ASSERT_NE (second.instance, nullptr) << second.error;
    ASSERT_NE (third.instance, nullptr) << third.error;

    const auto params = ownParameters (*first.instance);
    ASSERT_EQ (params.size(), 16);
    juce::Random random (5);

    for (int i = 0; i < 15; ++i)
        params[i]->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock saved;
    first.instance->getStateInformation (saved);
    second.instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    // Values come back in single precision, so the blocks are compared after one more trip into a fresh instance.
    juce::MemoryBlock restored;
    second.instance->getStateInformation (restored);
    third.instance->setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
    juce::MemoryBlock again;
    third.instance->getStateInformation (again);
    EXPECT_EQ (again, restored) << "parameters, curves and settings come back as they were";

    // The VST3 host reads each value's text from the plug-in itself (its cached numbers are what the host sent, before
    // the plug-in rounded them); JUCE's LV2 host refreshes parameters only from the plug-in's audio callback.
    if (juce::String (GetParam()) == "VST3")
    {
        const auto restoredParams = ownParameters (*second.instance);

        for (int i = 0; i < 15; ++i)
            EXPECT_EQ (restoredParams[i]->getCurrentValueAsText(), params[i]->getCurrentValueAsText()) << params[i]->getName (64);
    }

    // A damaged block changes nothing.
    second.instance->setStateInformation (restored.getData(), static_cast<int> (restored.getSize() / 2));
    juce::MemoryBlock afterDamage;
    second.instance->getStateInformation (afterDamage);
    EXPECT_EQ (afterDamage, restored);
}

TEST (HostedVst3, ProgramListIsThePresetList)
{
    auto loaded = load ("VST3");
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    const auto factory = juce::File (CORVEL_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, true, "*.nvpreset");
    ASSERT_EQ (plugin.getNumPrograms(), factory.size());

    juce::StringArray names;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));

    for (const auto& file : factory)
        EXPECT_TRUE (names.contains (file.getFileNameWithoutExtension())) << file.getFileName();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, testing::Values ("VST3", "LV2"));

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
