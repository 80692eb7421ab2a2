#include "support/gui/EditorHarness.h"

using namespace nv::corvel;

using namespace testing_support;

namespace
{
    /** An editor in English from a processor built with no locale; the mappings are removed afterwards so that
        other tests see English. */
    struct LanguageSwitch : testing::Test
    {
        ~LanguageSwitch() override { juce::LocalisedStrings::setCurrentMappings (nullptr); }

        juce::String undoTooltip()
        {
            auto* undo = dynamic_cast<juce::SettableTooltipClient*> (&harness.child ("undoButton"));
            return undo != nullptr ? undo->getTooltip() : juce::String();
        }

        ScopedEnvironment locale { { { "LANGUAGE", std::nullopt }, { "LC_ALL", std::nullopt }, { "LC_MESSAGES", std::nullopt }, { "LANG", "C" } } };
        EditorHarness harness;
    };
}

TEST_F (LanguageSwitch, AnEditorOpenedAfterAChoiceSpeaksThatLanguage)
{
    ASSERT_TRUE (waitFor ([&] { return undoTooltip() == "Undo"; }));
    auto& manager = harness.processor.getLocalisedStringsManager();

    for (const auto& [code, undo] : { std::pair { "fr", "Annuler" }, std::pair { "es", "Deshacer" }, std::pair { "pt", "Desfazer" }, std::pair { "en", "Undo" } })
    {
        ASSERT_TRUE (manager.setLanguage (code));
        harness.close();
        harness.open();
        EXPECT_TRUE (waitFor ([&, u = undo] { return undoTooltip() == juce::String (u); })) << code << ": " << undoTooltip();
        EXPECT_EQ (harness.processor.getGlobalPreferences().getFile().getValue ("language"), juce::String (code));
    }
}

TEST_F (LanguageSwitch, AnotherInstanceBuiltLaterKeepsTheStoredChoice)
{
    ASSERT_TRUE (harness.processor.getLocalisedStringsManager().setLanguage ("es"));
    harness.processor.getGlobalPreferences().getFile().saveIfNeeded();

    // The user's choice outlives the instance that made it; a second instance reads it back.
    CorvelProcessor second;
    EXPECT_EQ (second.getLocalisedStringsManager().getLanguage(), "es");
    EXPECT_EQ (TRANS ("Presets Browser"), "Explorador de preajustes");
}
