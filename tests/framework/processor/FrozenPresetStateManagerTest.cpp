/*
 * Tests the manager that keeps a set of frozen parameter ids, mirrors that set onto each
 * parameter's own frozen flag, and saves and restores it in preset state and in a stored default.
 * Each test builds a fresh processor with four float parameters, one of them non-freezable. It
 * drives the manager through setFrozen, unfreezeAll, saveToXml/loadFromXml and
 * saveFrozenAsDefault/recallDefaultFrozen. Results are read back from both the manager's set and
 * the parameters' flags, because the two can differ for a non-freezable parameter. Listener
 * recordings check that notifications fire only on real changes.
 */
#include "framework/processor/FrozenPresetStateManager.h"
#include "framework/params/ParamFloat.h"
#include "framework/processor/PluginProcessor.h"
#include "framework/state/GlobalPreferences.h"

#include "support/ParamsOnlyProcessor.h"

#include <gtest/gtest.h>

using skelda::FrozenPresetStateManager;
using skelda::Param;

namespace
{
    using testing_support::ParamsOnlyProcessor;

    // Listens to all three sources at once, so one object shows the order and count of freeze
    // notifications, preset-state notifications and parameter flag changes for a single case.
    struct Recorder : FrozenPresetStateManager::Listener,
                      skelda::PresetStateManager::Listener,
                      Param::Listener
    {
        void frozenStateChanged (FrozenPresetStateManager*, const juce::String& id, bool frozen) override
        {
            // Entries read like "width=1" for a freeze and "width=0" for a thaw, so an expected
            // sequence can be written as a StringArray.
            frozenCalls.add (id + (frozen ? "=1" : "=0"));
        }
        void presetStateChanged (skelda::PresetStateManager*) override { ++stateCalls; }
        // Value changes are ignored here; only flag changes are recorded.
        void paramChanged (Param*, int, double, double) override {}
        void paramFrozenChanged (Param* p, bool frozen) override { flagCalls.add (p->id + (frozen ? "=1" : "=0")); }

        juce::StringArray frozenCalls, flagCalls;
        int stateCalls = 0;
    };

    /** Levels shaped like the plug-in's, with the non-freezable counter. */
    struct Freezer : testing::Test
    {
        // Every parameter spans -100 to 100 and starts at 0; "internal" is made non-freezable so
        // tests can contrast it with the freezable ones.
        Freezer()
        {
            for (const auto* id : { "width", "dry", "wet", "internal" })
                processor.getParamSet().addParam (new skelda::ParamFloat (id, id, "", -100.0, 100.0, 0.0, 0.0, 0.0));

            param ("internal")->setFreezable (false);
        }

        Param* param (const char* id) { return processor.getParamSet().getParam (id); }

        // Ids come back in this fixed order, so expected arrays must list them as width, dry, wet,
        // internal.
        juce::StringArray frozenIds() const
        {
            juce::StringArray ids;
            for (const auto* id : { "width", "dry", "wet", "internal" })
                if (freezer.isFrozen (id))
                    ids.add (id);
            return ids;
        }

        static std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }

        // Declared first so JUCE is initialised before the processor is built and shut down after
        // everything below is destroyed; freezer follows processor because it is built from it.
        const juce::ScopedJuceInitialiser_GUI juceInit;
        ParamsOnlyProcessor processor;
        FrozenPresetStateManager freezer { processor };
        // With no backing file and doNotSave set, every preference stays in memory and no settings
        // file is touched.
        juce::PropertiesFile prefs { juce::File(), memoryOnly() };

        // Static so the member initialiser of prefs can call it during construction.
        static juce::PropertiesFile::Options memoryOnly()
        {
            auto options = skelda::defaultPreferencesOptions ("Corvel");
            options.doNotSave = true;
            return options;
        }
    };
} // namespace

TEST_F (Freezer, FreezingTwiceNotifiesOnceAndMirrorsOnlyFreezableFlags)
{
    struct Case
    {
        const char* id;
        bool flagFollows;
    };

    // "width" is freezable and "internal" is not: the manager must freeze both, but only width's
    // own flag follows.
    for (const auto& c : { Case { "width", true }, Case { "internal", false } })
    {
        SCOPED_TRACE (c.id);
        // A fresh recorder per case; it must be removed from every list before the loop body ends,
        // or the manager and the parameter would keep a pointer to a destroyed object.
        Recorder recorder;
        freezer.addListener (static_cast<FrozenPresetStateManager::Listener*> (&recorder));
        freezer.addListener (static_cast<skelda::PresetStateManager::Listener*> (&recorder));
        param (c.id)->addListener (&recorder);

        freezer.setFrozen (c.id, true);
        // The second call changes nothing and must add no notification: the expected arrays below
        // hold exactly one "=1".
        freezer.setFrozen (c.id, true);
        EXPECT_TRUE (freezer.isFrozen (c.id));
        EXPECT_EQ (param (c.id)->isFrozen(), c.flagFollows);

        freezer.setFrozen (c.id, false);
        const auto id = juce::String (c.id);
        EXPECT_EQ (recorder.frozenCalls, juce::StringArray (id + "=1", id + "=0"));
        // One preset-state change per real transition: one freeze and one thaw.
        EXPECT_EQ (recorder.stateCalls, 2);
        EXPECT_EQ (recorder.flagCalls, c.flagFollows ? juce::StringArray (id + "=1", id + "=0") : juce::StringArray());

        param (c.id)->removeListener (&recorder);
        freezer.removeListener (static_cast<skelda::PresetStateManager::Listener*> (&recorder));
        freezer.removeListener (static_cast<FrozenPresetStateManager::Listener*> (&recorder));
    }
}

TEST_F (Freezer, LoadingParametersSkipsFrozenOnesButNotTheCounter)
{
    freezer.setFrozen ("width", true);
    freezer.setFrozen ("internal", true);
    // Width gets its value after being frozen, so a loaded 50 would show that the frozen parameter
    // was not skipped.
    param ("width")->setValue (Param::fromHost, nullptr, 10.0);

    processor.getParamSet().loadFromXml (*parse (R"(<p><PARAMS width="50" dry="-6" wet="-3" internal="7"/></p>)"));

    EXPECT_DOUBLE_EQ (param ("width")->getValue(), 10.0);
    EXPECT_DOUBLE_EQ (param ("dry")->getValue(), -6.0);
    // "internal" is in the manager's frozen set yet still loads 7: skipping follows the
    // parameter's own flag, which a non-freezable parameter never gets.
    EXPECT_DOUBLE_EQ (param ("internal")->getValue(), 7.0);
}

TEST_F (Freezer, StateWritesEveryParameterAndRestoreKeepsUnnamedOnes)
{
    freezer.setFrozen ("dry", true);
    // An id that names no parameter is accepted but left out of the saved element, which lists
    // every parameter of the set in set order as 0 or 1.
    freezer.setFrozen ("notAParameter", true);
    juce::XmlElement parent ("Corvel");
    freezer.saveToXml (parent);
    EXPECT_EQ (parent.getChildByName ("frozenParams")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<frozenParams width=\"0\" dry=\"1\" wet=\"0\" internal=\"0\"/>");

    struct Case
    {
        const char* state;
        juce::StringArray frozen;
    };

    // Restoring applies only the attributes present: unnamed ids keep their state (dry stays
    // frozen in the first and third cases), an explicit 0 unfreezes, and unknown ids are ignored.
    const std::vector<Case> cases = {
        { R"(<p><frozenParams width="1" wet="0" internal="1" unknown="1"/></p>)", { "width", "dry", "internal" } },
        { R"(<p><frozenParams width="0" dry="0" wet="1" internal="0"/></p>)", { "wet" } },
        { R"(<p><frozenParams/></p>)", { "dry" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        // Each case starts with dry alone frozen.
        freezer.unfreezeAll();
        freezer.setFrozen ("dry", true);
        EXPECT_TRUE (freezer.loadFromXml (*parse (c.state)));
        EXPECT_EQ (frozenIds(), c.frozen);
        // The parameter's flag must follow the restored set as well.
        EXPECT_EQ (param ("dry")->isFrozen(), c.frozen.contains ("dry"));
    }
}

TEST_F (Freezer, RecallDefaultRestoresExactlyTheSavedSet)
{
    // Stored beforehand: an unrelated child and two STATES elements, to show what saving the
    // default keeps and what it replaces.
    prefs.setValue ("frozen", parse (R"(<FROZEN><keep/><STATES width="1"/><STATES dry="1"/></FROZEN>)").get());
    freezer.setFrozen ("wet", true);
    freezer.setFrozen ("internal", true);
    freezer.saveFrozenAsDefault (prefs);

    const auto value = prefs.getXmlValue ("frozen");
    ASSERT_NE (value, nullptr);
    // The unrelated child survives, the two old STATES become one, and that one lists every
    // parameter in reverse set order with its current 0 or 1.
    EXPECT_EQ (value->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               R"(<FROZEN><keep/><STATES internal="1" wet="1" dry="0" width="0"/></FROZEN>)");

    // Width is frozen here but was saved as 0, so recalling must unfreeze it, not only add the
    // saved ones.
    freezer.unfreezeAll();
    freezer.setFrozen ("width", true);
    EXPECT_EQ (frozenIds(), juce::StringArray ("width"));

    freezer.recallDefaultFrozen (prefs);
    EXPECT_EQ (frozenIds(), juce::StringArray ("wet", "internal"));
    EXPECT_TRUE (param ("wet")->isFrozen());
    EXPECT_FALSE (param ("width")->isFrozen());
}

TEST_F (Freezer, RecallWithoutUsableDefaultUnfreezesAll)
{
    // Empty text, unterminated XML, a FROZEN with no children, one with only a non-STATES child,
    // and plain text: none of them yields a usable STATES element.
    for (const auto* stored : { "", "<FROZEN", "<FROZEN/>", "<FROZEN><OTHER width=\"1\"/></FROZEN>", "not xml" })
    {
        SCOPED_TRACE (stored);
        // Two ids are frozen before each recall, so clearing them is visible.
        freezer.setFrozen ("width", true);
        freezer.setFrozen ("internal", true);
        prefs.setValue ("frozen", stored);

        freezer.recallDefaultFrozen (prefs);
        EXPECT_TRUE (frozenIds().isEmpty());
        EXPECT_FALSE (param ("width")->isFrozen());
    }
}

// With no parameters in the parameter set, the manager falls back to the processor's host
// parameters and lists them by parameter ID in the order they were added.
TEST (FrozenPresetStateManagerParameterList, UsesHostParameterIdsWhenTheSetIsEmpty)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    ParamsOnlyProcessor processor;
    processor.addParameter (new juce::AudioParameterFloat ("mix", "Mix", 0.0f, 1.0f, 0.5f));
    processor.addParameter (new juce::AudioParameterBool ("bypass", "Bypass", false));
    FrozenPresetStateManager freezer (processor);
    freezer.setFrozen ("bypass", true);

    juce::XmlElement parent ("Corvel");
    freezer.saveToXml (parent);
    EXPECT_EQ (parent.getChildByName ("frozenParams")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<frozenParams mix=\"0\" bypass=\"1\"/>");
}
