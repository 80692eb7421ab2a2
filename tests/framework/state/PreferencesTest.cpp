/*
 * Tests GlobalPreferences, the settings file shared by every instance on a machine, and
 * PreferencesStateManager, the key/value store kept in each instance's state. In every
 * GlobalPreferencesFile test, ScopedTestRoots points the platform folders at a fresh temporary
 * root, so the settings file lies at config/Nuvara/Corvel/Corvel.settings below it and disappears
 * afterwards. A test opens a GlobalPreferences, changes it, lets it go, then opens a new one to
 * read back what reached disk. The last test joins the two: an instance value is read with the
 * global default as its fallback.
 */
#include "framework/state/GlobalPreferences.h"
#include "framework/state/PreferencesStateManager.h"
#include "framework/utils/PlatformPaths.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

using skelda::GlobalPreferences;
using skelda::PlatformPaths;
using skelda::PreferencesStateManager;

namespace
{
    using testing_support::Environment;
    using testing_support::ScopedEnvironment;

    // Keeps std::nullopt and an empty string apart, so a case can leave a variable out or set it
    // empty; in the fourth case an empty LANGUAGE must not stop LC_ALL from deciding.
    Environment locale (std::optional<std::string> language, std::optional<std::string> all, std::optional<std::string> messages, std::optional<std::string> lang)
    {
        return { { "LANGUAGE", language }, { "LC_ALL", all }, { "LC_MESSAGES", messages }, { "LANG", lang } };
    }

    /** An empty machine: every base folder lies below a fresh temporary root. */
    struct GlobalPreferencesFile : testing::Test
    {
        // The root folder is made here and deleted in the destructor, so each test starts on an
        // empty machine.
        GlobalPreferencesFile() { root.createDirectory(); }
        ~GlobalPreferencesFile() override { root.deleteRecursively(); }

        // Each call builds a new GlobalPreferences from the default options for "Corvel", so it
        // reads whatever the file holds at that moment; tests let the returned object go out of
        // scope before they look at the file.
        std::unique_ptr<GlobalPreferences> open() const
        {
            return std::make_unique<GlobalPreferences> (skelda::defaultPreferencesOptions ("Corvel"));
        }

        const juce::ScopedJuceInitialiser_GUI juceInit;
        // getNonexistentChildFile gives a path that does not exist yet, so runs never share a
        // folder.
        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("corvel-prefs-test", {}, false);
        // Declared after root so it is built with that path; while it lives PlatformPaths report
        // folders below root, which is why the settings path below is known in advance.
        const PlatformPaths::ScopedTestRoots roots { root };
        const juce::File settings = root.getChildFile ("config/Nuvara/Corvel/Corvel.settings");
    };
} // namespace

TEST_F (GlobalPreferencesFile, FreshMachineGivesSystemLanguageAndBuiltInDefaults)
{
    struct Case
    {
        Environment environment;
        const char* language;
    };

    // The cases trace the lookup order: a LANGUAGE list "pt_BR:en_GB" gives "pt" before LC_ALL
    // "es_ES" is read; "C.UTF-8" in LC_ALL gives "en" even though LANG is French; "de_DE" gives
    // "en" because German is not offered; no variable at all gives "en".
    const std::vector<Case> cases = {
        { locale ({}, {}, {}, "fr_FR.UTF-8"), "fr" },
        { locale ({}, {}, {}, "pt-BR"), "pt" }, // a region written with a hyphen
        { locale ("pt_BR:en_GB", "es_ES.UTF-8", {}, "fr_FR"), "pt" },
        { locale ("", "es_ES@euro", "fr_FR", "fr_FR"), "es" },
        { locale ({}, {}, "fre", "es_ES"), "fr" },
        { locale ({}, {}, {}, "de_DE.UTF-8"), "en" },
        { locale ({}, "C.UTF-8", {}, "fr_FR"), "en" },
        { locale ({}, {}, {}, {}), "en" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        // The environment is set before the preferences are opened and is restored when env leaves
        // scope at the end of each pass.
        const ScopedEnvironment env (c.environment);
        const auto prefs = open();

        EXPECT_EQ (prefs->getLanguage(), c.language);
        // Built-in defaults: theme "0", width and height -1 for no stored size, both timestamps 0
        // and every flag on.
        EXPECT_EQ (prefs->getDefaultTheme(), "0");
        EXPECT_EQ (prefs->getDefaultWidth(), -1);
        EXPECT_EQ (prefs->getDefaultHeight(), -1);
        EXPECT_TRUE (prefs->getCheckVersionOnStartup());
        EXPECT_TRUE (prefs->getAllowHiResUI());
        EXPECT_TRUE (prefs->getShowRinging());
        EXPECT_EQ (prefs->getLastVersionCheck(), 0);
        EXPECT_EQ (prefs->getLastChangeLogTime(), 0);
    }
}

TEST_F (GlobalPreferencesFile, StoredLanguageWinsOnlyWhenSupportedAndExactlyNamed)
{
    const ScopedEnvironment env (locale ({}, {}, {}, "es_ES.UTF-8"));

    struct Case
    {
        const char* key;
        const char* stored;
        const char* language;
    };

    // Only the exact key "language" with a supported, non-empty value wins; "de", "" and the key
    // "Language" all fall back to the environment's "es".
    const std::vector<Case> cases = {
        { "language", "fr", "fr" },
        { "language", "de", "es" },
        { "language", "", "es" },
        { "Language", "fr", "es" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + "=" + c.stored);
        const auto prefs = open();
        // Clearing first keeps a key from an earlier pass, which may already be on disk, from
        // deciding this pass.
        prefs->getFile().clear();
        prefs->getFile().setValue (c.key, c.stored);
        EXPECT_EQ (prefs->getLanguage(), c.language);
    }
}

TEST_F (GlobalPreferencesFile, ValuesSurviveReopeningInTheFileBelowTheConfigRoot)
{
    {
        const auto prefs = open();
        EXPECT_EQ (prefs->getFile().getFile(), settings);
        prefs->setLanguage ("pt");
        prefs->setDefaultTheme ("1");
        prefs->setDefaultSize (1200, 760);
        prefs->setCheckVersionOnStartup (false);
        prefs->setAllowHiResUI (false);
        prefs->setShowRinging (false);
        // Both timestamps exceed 2147483647, so these values only come back if they are stored
        // wider than 32 bits.
        prefs->setLastVersionCheck (1700000000123);
        prefs->setLastChangeLogTime (1600000000456);
        // Keys differ by case only: two entries.
        prefs->getFile().setValue ("Language", "fr");
    }

    ASSERT_TRUE (settings.existsAsFile());
    EXPECT_EQ (PlatformPaths::getGlobalPreferencesFile(), settings);
    // Exactly one file below the root: the settings file, with nothing else left beside it.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true).size(), 1);

    const auto xml = juce::parseXML (settings);
    ASSERT_NE (xml, nullptr);
    // Reads a VALUE element straight from the XML to see the stored text, returning "<absent>"
    // when the key is missing.
    const auto raw = [&xml] (const char* key) {
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
        return juce::String ("<absent>");
    };
    // Booleans are written as "0" and "1", sizes as plain integers.
    EXPECT_EQ (raw ("checkVersionOnStartup"), "0");
    EXPECT_EQ (raw ("allowHiResUI"), "0");
    EXPECT_EQ (raw ("showRinging"), "0");
    EXPECT_EQ (raw ("defaultWidth"), "1200");

    const auto prefs = open();
    EXPECT_EQ (prefs->getLanguage(), "pt");
    EXPECT_EQ (prefs->getFile().getValue ("Language"), "fr");
    EXPECT_EQ (prefs->getDefaultTheme(), "1");
    EXPECT_EQ (prefs->getDefaultWidth(), 1200);
    EXPECT_EQ (prefs->getDefaultHeight(), 760);
    EXPECT_FALSE (prefs->getCheckVersionOnStartup());
    EXPECT_FALSE (prefs->getAllowHiResUI());
    EXPECT_FALSE (prefs->getShowRinging());
    EXPECT_EQ (prefs->getLastVersionCheck(), 1700000000123);
    EXPECT_EQ (prefs->getLastChangeLogTime(), 1600000000456);
}

TEST_F (GlobalPreferencesFile, BrokenFileGivesDefaultsAndIsRewrittenCleanly)
{
    const juce::String valid = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                               "  <VALUE name=\"defaultTheme\" val=\"1\"/>\n  <VALUE name=\"defaultWidth\" val=\"900\"/>\n"
                               "</PROPERTIES>\n";

    struct Case
    {
        const char* name;
        std::optional<juce::String> content;
    };

    // In the closing-tag case the cut falls after "</PRO", so both VALUE lines are complete and
    // still none of them may be kept.
    const std::vector<Case> cases = {
        { "missing", std::nullopt },
        { "empty", juce::String() },
        { "truncated in the closing tag", valid.substring (0, valid.indexOf ("</PROPERTIES>") + 5) },
        { "truncated in a value", valid.substring (0, valid.indexOf ("defaultWidth")) },
        { "not XML", juce::String ("defaultTheme=1\ndefaultWidth=900\n\x01\x02") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every pass starts with no config folder, which is what the "missing" case relies on.
        root.getChildFile ("config").deleteRecursively();

        if (c.content)
        {
            ASSERT_TRUE (settings.getParentDirectory().createDirectory());
            ASSERT_TRUE (settings.replaceWithText (*c.content));
        }

        {
            const auto prefs = open();
            EXPECT_EQ (prefs->getDefaultTheme(), "0");
            EXPECT_EQ (prefs->getDefaultWidth(), -1);
            // A file that cannot be read as a whole gives an empty property set, not the values
            // that came before the damage.
            EXPECT_EQ (prefs->getFile().getAllProperties().size(), 0);
            // Writing after a broken read must replace the file: the check below wants exactly two
            // children, width and height, with the broken theme gone.
            prefs->setDefaultSize (640, 480);
        }

        const auto xml = juce::parseXML (settings);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "PROPERTIES");
        EXPECT_EQ (xml->getNumChildElements(), 2);

        const auto prefs = open();
        EXPECT_EQ (prefs->getDefaultWidth(), 640);
        EXPECT_EQ (prefs->getDefaultHeight(), 480);
        EXPECT_EQ (prefs->getDefaultTheme(), "0");
    }
}

TEST_F (GlobalPreferencesFile, ReplacingSavesPendingChangesBeforeReopening)
{
    // Built directly here so the same object is reopened by replaceFile rather than destroyed.
    GlobalPreferences prefs (skelda::defaultPreferencesOptions ("Corvel"));
    prefs.setDefaultTheme ("1");
    // The theme change has not reached disk yet.
    ASSERT_TRUE (prefs.getFile().needsToBeSaved());

    // Reopening with the same options must save the pending change first; otherwise the new read
    // would give theme "0".
    prefs.replaceFile (skelda::defaultPreferencesOptions ("Corvel"));
    EXPECT_EQ (prefs.getDefaultTheme(), "1");

    // Another application name gives another file, config/Nuvara/Other/Other.settings, which still
    // holds only defaults.
    prefs.replaceFile (skelda::defaultPreferencesOptions ("Other"));
    EXPECT_EQ (prefs.getFile().getFile(), root.getChildFile ("config/Nuvara/Other/Other.settings"));
    EXPECT_EQ (prefs.getDefaultTheme(), "0");
}

// Needs no files, so it runs without the temporary-root fixture.
TEST (PreferencesStateManager, KeysIgnoreCaseAndKeepTheirFirstStoredOrder)
{
    PreferencesStateManager prefs;
    prefs.setValue ("theme", "1");
    prefs.setValue ("zoom", "2");
    // "THEME" matches the existing "theme" entry and replaces only its value; the saved XML keeps
    // the first spelling and the order theme, zoom.
    prefs.setValue ("THEME", "0");

    EXPECT_EQ (prefs.getValue ("Theme", "x"), "0");
    EXPECT_EQ (prefs.getValue ("missing", "x"), "x");

    // saveToXml adds an "instancePrefs" child to the given parent and writes each key as an
    // attribute.
    juce::XmlElement parent ("Corvel");
    prefs.saveToXml (parent);
    EXPECT_EQ (parent.getChildByName ("instancePrefs")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<instancePrefs theme=\"0\" zoom=\"2\"/>");
}

TEST (PreferencesStateManager, RestoreMergesAndNotifies)
{
    // Counts change notices from the manager through the PresetStateManager listener interface.
    struct Counter : skelda::PresetStateManager::Listener
    {
        void presetStateChanged (skelda::PresetStateManager*) override { ++calls; }
        int calls = 0;
    };

    struct Case
    {
        const char* state;
        bool loaded;
        const char* theme;
        const char* zoom;
        const char* extra;
    };

    // A state with instancePrefs merges into what is there: "Theme" overwrites theme regardless of
    // case, "extra" is added beside the rest; a state without instancePrefs is refused and changes
    // nothing.
    const std::vector<Case> cases = {
        { "<Corvel><instancePrefs Theme=\"0\"/></Corvel>", true, "0", "2", "-" },
        { "<Corvel><instancePrefs extra=\"e\"/></Corvel>", true, "1", "2", "e" },
        { "<Corvel><PARAMS width=\"3\"/></Corvel>", false, "1", "2", "-" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        PreferencesStateManager prefs;
        Counter counter;
        prefs.addListener (&counter);
        prefs.setValue ("theme", "1");
        prefs.setValue ("zoom", "2");
        // Each setValue notified once, and nothing has been loaded yet.
        EXPECT_EQ (counter.calls, 2);
        EXPECT_TRUE (prefs.isFreshInstance());

        EXPECT_EQ (prefs.loadFromXml (*juce::parseXML (juce::String (c.state))), c.loaded);
        EXPECT_EQ (prefs.getValue ("theme"), c.theme);
        EXPECT_EQ (prefs.getValue ("zoom"), c.zoom);
        EXPECT_EQ (prefs.getValue ("extra", "-"), c.extra);
        // A successful load ends the fresh state and sends one more notice; a refused load does
        // neither.
        EXPECT_EQ (prefs.isFreshInstance(), ! c.loaded);
        EXPECT_EQ (counter.calls, c.loaded ? 3 : 2);
        prefs.removeListener (&counter);
    }
}

TEST_F (GlobalPreferencesFile, InstanceThemeFallsBackToTheGlobalDefault)
{
    // The temporary writes the global default and is dropped, so the next open reads "1" from
    // disk.
    open()->setDefaultTheme ("1");

    const auto prefs = open();
    PreferencesStateManager fresh, restored;
    restored.loadFromXml (*juce::parseXML (juce::String ("<Corvel><instancePrefs theme=\"0\"/></Corvel>")));

    // The fresh instance has no theme of its own, so getValue returns the fallback, here the
    // global default; the restored one returns its stored "0".
    EXPECT_EQ (fresh.getValue ("theme", prefs->getDefaultTheme()), "1");
    EXPECT_EQ (restored.getValue ("theme", prefs->getDefaultTheme()), "0");
}
