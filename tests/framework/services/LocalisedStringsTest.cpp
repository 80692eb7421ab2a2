/*
 * Tests the translation tables and how a language is chosen. The table tests parse every embedded
 * framework and product table for each supported language and check them against the texts the
 * interface uses. They require full coverage in both directions, no lost or duplicate entries, no
 * text left in English, and consistent spelling of MIDI, colons and desktop words. The choice
 * tests set locale environment variables and stored preferences, build a manager, and check which
 * language it picks, what it stores back and what TRANS returns once a language is installed. Each
 * test starts with empty preferences and ends with JUCE's global mappings cleared.
 */
#include "framework/services/LocalisedStringsManager.h"
#include "framework/state/GlobalPreferences.h"
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelLocalisedStringsManager.h"
#include "processor/CorvelProcessor.h"
#include "support/ScopedEnvironment.h"

#include "TranslationKeys.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace nv::corvel;

namespace
{
    using testing_support::ScopedEnvironment;

    // The codes for which a framework and a product table must exist; English has tables too.
    const juce::StringArray languages { "en", "fr", "es", "pt" };

    // No locale variable set: the system's language is English.
    testing_support::Environment systemLocale (std::optional<std::string> language = {}, std::optional<std::string> lang = {})
    {
        // LC_ALL and LC_MESSAGES are always unset, so only LANGUAGE and LANG decide the system
        // language.
        return { { "LANGUAGE", language }, { "LC_ALL", std::nullopt }, { "LC_MESSAGES", std::nullopt }, { "LANG", lang } };
    }

    /** Private preferences; the process-wide mappings are removed afterwards so that other tests see English. */
    struct LocalisedStrings : testing::Test
    {
        // Starts from an empty preference file, so a language stored by an earlier test cannot
        // decide this one.
        LocalisedStrings() { preferences.getFile().clear(); }
        // TRANS reads process-wide mappings, which a manager installs; clearing them keeps a
        // language chosen here from leaking into later tests.
        ~LocalisedStrings() override { juce::LocalisedStrings::setCurrentMappings (nullptr); }

        juce::String stored() { return preferences.getFile().getValue ("language"); }

        skelda::GlobalPreferences preferences { skelda::defaultPreferencesOptions ("CorvelLanguages") };
    };

    std::set<juce::String> keysOf (const juce::LocalisedStrings& table)
    {
        const auto& keys = table.getMappings().getAllKeys();
        // Gathered into a sorted set so key lists can be compared whatever their order in the
        // table.
        return { keys.begin(), keys.end() };
    }

    // Decodes the raw bytes as UTF-8 so a table's lines can be counted without the parser.
    juce::String utf8 (const juce::MemoryBlock& bytes) { return juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize()); }

    // The texts the interface translates: the literals of the sources and the parameter names the freezer shows.
    std::set<juce::String> usedKeys()
    {
        std::set<juce::String> keys;

        // The literal keys listed for the framework and for the product make up the first part of
        // the used set.
        for (const auto* key : translation_keys::framework)
            keys.insert (juce::String::fromUTF8 (key));
        for (const auto* key : translation_keys::product)
            keys.insert (juce::String::fromUTF8 (key));

        CorvelProcessor processor;
        auto& params = processor.getParamSet();

        // Only freezable parameters' names are added, since those are the ones the freezer shows;
        // the processor is built just to read them.
        for (int i = 0; i < params.size(); ++i)
            if (auto* p = params.getParam (i); p->isFreezable())
                keys.insert (p->name);

        // An empty name is no text to translate and would otherwise demand an empty key in every
        // table.
        keys.erase (juce::String());
        return keys;
    }
}

TEST_F (LocalisedStrings, EveryTranslatedTextIsInEveryLanguageAndNoTableHoldsOthers)
{
    const auto used = usedKeys();
    // Guards against an empty key list, which would let the two-way check below pass trivially.
    ASSERT_GT (used.size(), 50u);

    for (const auto& code : languages)
    {
        std::set<juce::String> known;

        // The framework and product tables of one language are merged, because a key may live in
        // either.
        for (const auto& bytes : { skelda::LocalisedStringsManager::getFrameworkTable (code), CorvelLocalisedStringsManager::getProductTable (code) })
        {
            const auto keys = keysOf (*skelda::LocalisedStringsManager::parseTable (bytes.getData(), bytes.getSize(), false));
            known.insert (keys.begin(), keys.end());
        }

        // In the first direction every used text needs a translation; in the second no table may
        // keep a key that nothing uses.
        for (const auto& key : used)
            EXPECT_TRUE (known.count (key)) << code << " lacks \"" << key << "\"";
        for (const auto& key : known)
            EXPECT_TRUE (used.count (key)) << code << " has \"" << key << "\", which nothing translates";
    }
}

TEST_F (LocalisedStrings, EveryEntryOfEveryTableHasAValueAndAppearsOnce)
{
    // JUCE's reader drops an entry with an empty value and keeps the last of two equal keys: either way a line is lost.
    for (const auto& code : languages)
    {
        for (const auto& bytes : { skelda::LocalisedStringsManager::getFrameworkTable (code), CorvelLocalisedStringsManager::getProductTable (code) })
        {
            juce::StringArray lines;
            lines.addLines (utf8 (bytes));
            int entries = 0;

            // After trimming, each entry line starts with a quote, so this counts entries as
            // written, before the parser can drop or merge any.
            for (const auto& line : lines)
                entries += line.trim().startsWithChar ('"') ? 1 : 0;

            const auto table = skelda::LocalisedStringsManager::parseTable (bytes.getData(), bytes.getSize(), false);
            EXPECT_GT (entries, 0) << code;
            // Equal counts mean no entry was dropped for an empty value or overwritten by a
            // duplicate.
            EXPECT_EQ (table->getMappings().size(), entries) << code;
            // The pt tables name Brazilian Portuguese, and each table lists exactly its own code
            // as country code.
            EXPECT_EQ (table->getLanguageName(), juce::String (code == "en" ? "english" : code == "fr" ? "french"
                                                                                      : code == "es"   ? "spanish"
                                                                                                       : "portuguese (br)"));
            EXPECT_EQ (table->getCountryCodes(), juce::StringArray (code));
        }
    }
}

// A value equal to its English key is a text left untranslated, but for words these languages write the same.
TEST_F (LocalisedStrings, NoOtherLanguageLeavesATextInEnglish)
{
    // Only these keys may equal their value; English is not in the map, so its tables are not
    // checked here.
    const std::map<juce::String, juce::StringArray> sameInEnglish { { "fr", { "MIDI", "OK", "ok", "Description", "Gains", "Notes", "Mono", "Poly" } },
                                                                    { "es", { "MIDI", "Mono" } },
                                                                    { "pt", { "MIDI", "OK", "ok", "Mono" } } };

    for (const auto& [code, allowed] : sameInEnglish)
    {
        for (const auto& bytes : { skelda::LocalisedStringsManager::getFrameworkTable (code), CorvelLocalisedStringsManager::getProductTable (code) })
        {
            const auto table = skelda::LocalisedStringsManager::parseTable (bytes.getData(), bytes.getSize(), false);
            const auto& mappings = table->getMappings();

            for (const auto& key : mappings.getAllKeys())
                EXPECT_TRUE (mappings[key] != key || allowed.contains (key)) << code << " leaves \"" << key << "\" in English";
        }
    }
}

// The words of the desktop the plug-in runs on, MIDI as it is written, and colons as each language sets them: French
// alone puts a space before one.
TEST_F (LocalisedStrings, TextsSpeakOfThisDesktopAndWriteMidiAndColonsAsTheLanguageDoes)
{
    // Checked without regard to case: words that refer to another desktop or to its keys.
    const juce::StringArray otherDesktops { "finder", "(win)", "(osx)", "cmd", "explorer", "macos" };

    for (const auto& code : languages)
    {
        for (const auto& bytes : { skelda::LocalisedStringsManager::getFrameworkTable (code), CorvelLocalisedStringsManager::getProductTable (code) })
        {
            const auto table = skelda::LocalisedStringsManager::parseTable (bytes.getData(), bytes.getSize(), false);
            const auto& mappings = table->getMappings();

            for (const auto& key : mappings.getAllKeys())
            {
                const auto value = mappings[key];

                for (const auto& word : otherDesktops)
                    EXPECT_FALSE (value.containsIgnoreCase (word)) << code << ": \"" << value << "\"";

                // Case-sensitive, so "MIDI" passes while mixed or lower case fails.
                EXPECT_FALSE (value.contains ("Midi") || value.contains ("midi")) << code << ": \"" << value << "\"";
                // A space before a colon is allowed only in French tables.
                EXPECT_TRUE (code == "fr" || ! value.contains (" :")) << code << ": \"" << value << "\"";
            }
        }
    }
}

TEST_F (LocalisedStrings, TheLanguageIsTheStoredChoiceElseTheSystemsElseEnglish)
{
    struct Case
    {
        const char* stored;
        std::optional<std::string> language, lang;
        const char* expected;
    };

    // The stored choice beats the system. An unsupported stored code ("de", or upper-case "FR")
    // falls back to the system. LANGUAGE is read before LANG, a colon-separated LANGUAGE gives its
    // first entry ("fre:en" gives fr), and three-letter codes map to the two-letter ones. Region
    // and encoding suffixes are ignored ("fr_CA" gives fr). C, POSIX, empty, unset or an
    // unsupported system language give English.
    const Case cases[] = {
        { "fr", {}, "es_ES.UTF-8", "fr" }, // the user's choice beats the system
        { "de", {}, "es_ES.UTF-8", "es" }, // a language the plug-in lacks leaves it to the system
        { "", {}, "pt_BR.UTF-8", "pt" },
        { "", {}, "fr_CA", "fr" },
        { "", {}, "it_IT.UTF-8", "en" },
        { "", {}, "C", "en" },
        { "", {}, "POSIX", "en" },
        { "", {}, "", "en" },
        { "", {}, {}, "en" },
        { "", "por", "en_US.UTF-8", "pt" }, // three-letter codes, and LANGUAGE comes first
        { "", "fre:en", {}, "fr" },
        { "", "es_MX", "fr_FR.UTF-8", "es" },
        { "FR", {}, "pt_BR", "pt" }, // codes are lower case
    };

    for (const auto& c : cases)
    {
        // The environment is restored when this goes out of scope at the end of each iteration.
        const ScopedEnvironment environment (systemLocale (c.language, c.lang));
        preferences.getFile().setValue ("language", juce::String (c.stored));

        // A fresh manager per case, which reads this case's stored value and environment.
        CorvelLocalisedStringsManager manager (&preferences);

        EXPECT_EQ (manager.getLanguage(), juce::String (c.expected)) << c.stored << " / " << c.lang.value_or ("unset");
        // A language taken from the system is stored as if chosen, in place of a stored code the plug-in lacks.
        EXPECT_EQ (stored(), juce::String (c.expected));
    }
}

TEST_F (LocalisedStrings, ChoosingALanguageTranslatesNewTextsAtOnceAndIsRemembered)
{
    // With no locale variables set, the manager starts in English and TRANS returns the keys as
    // written.
    const ScopedEnvironment environment (systemLocale());
    CorvelLocalisedStringsManager manager (&preferences);
    EXPECT_EQ (TRANS ("Preferences"), "Preferences");

    struct Case
    {
        const char* code;
        const char* preferences; // a framework text
        const char* modes; // a product text
    };

    // Each case checks one framework text and one product text, so both tables must be installed
    // together; switching back to en comes last.
    for (const auto& c : { Case { "fr", "Préférences", "Nombre de modes" }, Case { "es", "Preferencias", "Número de modos" },
                           Case { "pt", "Preferências", "Número de modos" }, Case { "en", "Preferences", "Num Modes" } })
    {
        ASSERT_TRUE (manager.setLanguage (c.code));
        EXPECT_EQ (manager.getLanguage(), juce::String (c.code));
        EXPECT_EQ (stored(), juce::String (c.code));
        EXPECT_EQ (TRANS ("Preferences"), juce::CharPointer_UTF8 (c.preferences));
        EXPECT_EQ (TRANS ("Num Modes"), juce::CharPointer_UTF8 (c.modes));
        // A key found in no table passes through unchanged.
        EXPECT_EQ (TRANS ("a text no table holds"), "a text no table holds");
    }

    // A language the plug-in lacks changes nothing.
    ASSERT_TRUE (manager.setLanguage ("fr"));
    // An unsupported or empty code returns false and leaves the language, the stored value and the
    // installed mappings as they were.
    EXPECT_FALSE (manager.setLanguage ("de"));
    EXPECT_FALSE (manager.setLanguage ({}));
    EXPECT_EQ (manager.getLanguage(), "fr");
    EXPECT_EQ (stored(), "fr");
    EXPECT_EQ (TRANS ("Preferences"), juce::CharPointer_UTF8 ("Préférences"));
}

TEST_F (LocalisedStrings, OtherCapitalsFindTheTextThroughTheFallback)
{
    CorvelLocalisedStringsManager manager (&preferences);
    ASSERT_TRUE (manager.setLanguage ("fr"));

    // No key "PREFERENCES" exists, so the lookup falls back to a match that ignores case.
    EXPECT_EQ (TRANS ("PREFERENCES"), juce::CharPointer_UTF8 ("Préférences"));
    EXPECT_EQ (TRANS ("num modes"), juce::CharPointer_UTF8 ("Nombre de modes"));
    // The exact key still wins over a differently capitalised one.
    EXPECT_EQ (TRANS ("ok"), "ok");
    ASSERT_TRUE (manager.setLanguage ("es"));
    // In Spanish both capitalisations are keys, each with its own value.
    EXPECT_EQ (TRANS ("OK"), "Aceptar");
    EXPECT_EQ (TRANS ("ok"), "aceptar");
}

TEST_F (LocalisedStrings, EnglishReadsAsWrittenExceptWhereTheTableRewordsIt)
{
    CorvelLocalisedStringsManager manager (&preferences);
    ASSERT_TRUE (manager.setLanguage ("en"));

    // Keys stay as the code writes them; the English table words them for this desktop.
    const std::map<juce::String, juce::String> reworded {
        { "Copy to clipboard", "Copy to clipboard      " },
        { "Delete Preset", "Delete" },
        { "Checked parameters will not get changed when loading presets", "Checked parameters will not change when loading presets" },
        { "Stop Midi Learn", "Stop MIDI Learn" },
        { "Update midi preset with current mapping", "Update MIDI preset with current mapping" },
        { "Reveal in the finder", "Show in the file manager" },
        { "If you need more precision while dragging a knob, press ctrl (win) or cmd (osx)", "If you need more precision while dragging a knob, hold Ctrl" },
        // Double-clicking a knob's value types a new one rather than resetting it: the tip says both.
        { "Double-click a knob to reset it to its default factory value",
          "Double-click a knob to reset it to its default factory value; double-click the value it shows to type a new one" },
    };

    for (const auto& [key, english] : reworded)
        EXPECT_EQ (TRANS (key), english);

    const auto bytes = skelda::LocalisedStringsManager::getFrameworkTable ("en");
    const auto table = skelda::LocalisedStringsManager::parseTable (bytes.getData(), bytes.getSize(), false);
    const auto& mappings = table->getMappings();

    // Every other English entry maps to its own key, except that " :" becomes ":".
    for (const auto& key : mappings.getAllKeys())
        if (reworded.count (key) == 0)
            EXPECT_EQ (mappings[key], key.replace (" :", ":"));
}

TEST_F (LocalisedStrings, APluginManagerWithoutPreferencesStillChoosesAndStoresNothing)
{
    const ScopedEnvironment environment (systemLocale ({}, "es_AR.UTF-8"));
    // With no preferences object the manager still chooses es from es_AR and still installs
    // mappings, as the TRANS check shows.
    CorvelLocalisedStringsManager manager (nullptr);
    EXPECT_EQ (manager.getLanguage(), "es");
    EXPECT_TRUE (manager.setLanguage ("pt"));
    EXPECT_EQ (TRANS ("Undo"), "Desfazer");
}

TEST_F (LocalisedStrings, TablesThatAreNotTextReadAsEmpty)
{
    const unsigned char notUtf8[] = { '"', 'U', 'n', 'd', 'o', '"', ' ', '=', ' ', '"', 0xc3, '"', '\n' };
    // Both the rejected bytes and a null pointer with size 0 give a table object with no mappings.
    EXPECT_EQ (skelda::LocalisedStringsManager::parseTable (notUtf8, sizeof (notUtf8), false)->getMappings().size(), 0);
    EXPECT_EQ (skelda::LocalisedStringsManager::parseTable (nullptr, 0, true)->getMappings().size(), 0);
    // An unsupported code gives an empty byte block for both the framework and the product table.
    EXPECT_EQ (skelda::LocalisedStringsManager::getFrameworkTable ("de").getSize(), 0u);
    EXPECT_EQ (CorvelLocalisedStringsManager::getProductTable ("de").getSize(), 0u);
}

TEST_F (LocalisedStrings, TheProcessorInstallsTheLanguageWithItsOwnManager)
{
    const ScopedEnvironment environment (systemLocale ({}, "fr_FR.UTF-8"));
    // A settings file of its own: other processors of this run have stored the language they found.
    const auto root = juce::File::createTempFile ("corvel-language");

    {
        // Points the platform paths under the temporary root while this scope lasts; the inner
        // block destroys the processor before the root is deleted.
        const skelda::PlatformPaths::ScopedTestRoots roots (root);
        CorvelProcessor processor;
        // The processor's own manager takes fr from LANG and installs it, so TRANS translates
        // within this scope.
        EXPECT_EQ (processor.getLocalisedStringsManager().getLanguage(), "fr");
        EXPECT_EQ (TRANS ("Bypass Filter"), juce::CharPointer_UTF8 ("Désactiver le filtre"));
    }

    root.deleteRecursively();
}
