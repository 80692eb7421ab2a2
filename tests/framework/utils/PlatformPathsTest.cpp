/*
 * Checks how PlatformPaths derives the user data, config and system data folders from HOME and the
 * XDG variables. It also checks how ScopedTestRoots moves all three beneath one folder and brings
 * back the previous roots when it ends. Finally it checks how moveToTrash puts items into a trash
 * made of a files folder and an info folder of records. Each test works inside its own temporary
 * folder.
 */
#include "framework/utils/PlatformPaths.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

using skelda::PlatformPaths;

namespace
{
    using testing_support::Environment;
    using testing_support::ScopedEnvironment;

    // Gives a test an empty folder under the system temp directory, created on construction and
    // deleted with all its contents on destruction.
    struct TempFolder
    {
        TempFolder() { folder.createDirectory(); }
        ~TempFolder() { folder.deleteRecursively(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getNonexistentChildFile ("corvel-paths-test", {}, false);
    };
} // namespace

TEST (PlatformPaths, BasesFollowTheXdgVariablesWithTheirDefaults)
{
    // This test is about the real bases, so it lifts the test roots the suite runs under.
    const PlatformPaths::ScopedTestRoots realBases { juce::File() };
    const TempFolder temp;
    const auto home = temp.folder.getChildFile ("home");
    const auto share1 = temp.folder.getChildFile ("share1");
    const auto share2 = temp.folder.getChildFile ("share2");
    // Only share2 holds the Nuvara/Corvel folder, so the third case expects share2 as the system
    // folder although share1 is listed first.
    share2.getChildFile ("Nuvara/Corvel").createDirectory();
    const auto path = [&temp] (const char* relative) { return temp.folder.getChildFile (relative).getFullPathName().toStdString(); };

    struct Case
    {
        std::optional<std::string> dataHome, configHome, dataDirs;
        juce::File data, config, system;
    };

    // In the last case the relative entry is passed over and share1 lacks the application folder,
    // so the system folder falls back to /usr/local/share.
    const std::vector<Case> cases = {
        { std::nullopt, std::nullopt, std::nullopt, home.getChildFile (".local/share"), home.getChildFile (".config"), juce::File ("/usr/local/share") },
        // Empty and relative values are not usable bases.
        { "", "relative/config", "", home.getChildFile (".local/share"), home.getChildFile (".config"), juce::File ("/usr/local/share") },
        { path ("xdata"), path ("xconfig"), path ("share1") + ":" + path ("share2"), temp.folder.getChildFile ("xdata"), temp.folder.getChildFile ("xconfig"), share2 },
        { std::nullopt, std::nullopt, "relative:" + path ("share1"), home.getChildFile (".local/share"), home.getChildFile (".config"), juce::File ("/usr/local/share") },
    };

    for (const auto& c : cases)
    {
        // The trace labels each case by its XDG_DATA_DIRS value, printing "<unset>" when the
        // optional is empty.
        SCOPED_TRACE (c.dataDirs.value_or ("<unset>"));
        const ScopedEnvironment env ({ { "HOME", home.getFullPathName().toStdString() },
                                       { "XDG_DATA_HOME", c.dataHome },
                                       { "XDG_CONFIG_HOME", c.configHome },
                                       { "XDG_DATA_DIRS", c.dataDirs } });

        EXPECT_EQ (PlatformPaths::getUserDataFolder(), c.data);
        EXPECT_EQ (PlatformPaths::getConfigFolder(), c.config);
        EXPECT_EQ (PlatformPaths::getSystemDataFolder(), c.system);
        // Preferences and trash are fixed children of the config and data folders, so they follow
        // whichever bases were chosen.
        EXPECT_EQ (PlatformPaths::getGlobalPreferencesFile(), c.config.getChildFile ("Nuvara/Corvel/Corvel.settings"));
        EXPECT_EQ (PlatformPaths::getTrashFolder(), c.data.getChildFile ("Trash"));
    }
}

TEST (PlatformPaths, TestRootsNestAndRestore)
{
    const TempFolder outer, inner;
    const auto realConfig = PlatformPaths::getConfigFolder();

    {
        const PlatformPaths::ScopedTestRoots outerRoots (outer.folder);

        {
            // While the scopes are nested, the innermost roots win, and each base is a fixed child
            // of the root folder.
            const PlatformPaths::ScopedTestRoots innerRoots (inner.folder);
            EXPECT_EQ (PlatformPaths::getUserDataFolder(), inner.folder.getChildFile ("data"));
            EXPECT_EQ (PlatformPaths::getConfigFolder(), inner.folder.getChildFile ("config"));
            EXPECT_EQ (PlatformPaths::getSystemDataFolder(), inner.folder.getChildFile ("system"));
        }

        // Ending the inner roots brings back the outer ones, not the real bases.
        EXPECT_EQ (PlatformPaths::getGlobalPreferencesFile(), outer.folder.getChildFile ("config/Nuvara/Corvel/Corvel.settings"));
        EXPECT_EQ (PlatformPaths::getTrashFolder(), outer.folder.getChildFile ("data/Trash"));
    }

    // realConfig was read under the roots the suite already runs with, so this shows that the
    // outermost scope restored them.
    EXPECT_EQ (PlatformPaths::getConfigFolder(), realConfig);
}

TEST (PlatformPaths, MoveToTrashKeepsEachItemWithItsOrigin)
{
    const TempFolder temp;
    const PlatformPaths::ScopedTestRoots roots (temp.folder);
    const auto trash = temp.folder.getChildFile ("data/Trash");

    // A folder name with a space and non-ASCII UTF-8 bytes exercises the percent-encoding of the
    // recorded path.
    const auto work = temp.folder.getChildFile (juce::CharPointer_UTF8 ("my presets/\xc3\xa9t\xc3\xa9"));
    work.createDirectory();
    const auto preset = work.getChildFile ("Bell 50%.nvpreset");
    const auto folder = work.getChildFile ("Old Bank");
    folder.getChildFile ("inside.nvpreset").create();

    ASSERT_TRUE (preset.replaceWithText ("first"));
    ASSERT_TRUE (PlatformPaths::moveToTrash (preset));
    // A second item under the same name must not replace the first. It is stored with .2 before
    // the extension, and its record takes that name too.
    ASSERT_TRUE (preset.replaceWithText ("second"));
    ASSERT_TRUE (PlatformPaths::moveToTrash (preset));
    ASSERT_TRUE (PlatformPaths::moveToTrash (folder));
    // A missing item is refused and writes no record, as the count of three info files below
    // confirms.
    EXPECT_FALSE (PlatformPaths::moveToTrash (work.getChildFile ("missing.nvpreset")));

    EXPECT_FALSE (preset.exists());
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (trash.getChildFile ("files/Bell 50%.nvpreset").loadFileAsString(), "first");
    EXPECT_EQ (trash.getChildFile ("files/Bell 50%.2.nvpreset").loadFileAsString(), "second");
    EXPECT_TRUE (trash.getChildFile ("files/Old Bank/inside.nvpreset").existsAsFile());
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFiles), 3);

    // Recorded paths are percent-encoded: a space becomes %20, each non-ASCII byte becomes %XX and
    // % itself becomes %25, while slashes stay.
    const auto encodedDir = temp.folder.getFullPathName() + "/my%20presets/%C3%A9t%C3%A9";
    const auto record = juce::StringArray::fromLines (trash.getChildFile ("info/Bell 50%.2.nvpreset.trashinfo").loadFileAsString());
    ASSERT_GE (record.size(), 3);
    EXPECT_EQ (record[0], "[Trash Info]");
    EXPECT_EQ (record[1], "Path=" + encodedDir + "/Bell%2050%25.nvpreset");
    EXPECT_TRUE (record[2].startsWith ("DeletionDate="));
    EXPECT_TRUE (juce::Time::fromISO8601 (record[2].fromFirstOccurrenceOf ("=", false, false)).toMilliseconds() > 0) << record[2];
    // Matching up to the newline keeps the folder's Path from matching a longer name.
    EXPECT_TRUE (trash.getChildFile ("info/Old Bank.trashinfo").loadFileAsString().contains ("Path=" + encodedDir + "/Old%20Bank\n"));
}
