/*
 * Tests PresetFileManager's name rules. The first two tests call checkPresetName directly: each
 * name in a table must either pass or fail with one exact message, and a long extension must lower
 * the byte limit. A fixture test then saves and renames through a manager from open(). It shows
 * that dots inside a name reach the file name unchanged, and that a refused rename leaves the file
 * where it was.
 */
#include "framework/state/PresetFileManager.h"
#include "framework/state/PresetFileManagerFixture.h"

#include <gtest/gtest.h>

namespace
{
    using skelda::PresetFileManager;

    TEST (PresetNameRules, EachRuleRefusesWithItsOwnMessage)
    {
        struct Case
        {
            std::string name;
            // A null message means the name must be accepted. Otherwise the error text must match
            // it exactly.
            const char* message; // nullptr: accepted
        };

        // This is the longest name expected to pass. Adding one more 'y' gives the first length
        // the table expects refused with the 200-byte message.
        const std::string longest (PresetFileManager::maxPresetNameBytes, 'y');
        const Case cases[] = {
            { "", "A name cannot be empty." },
            { "   ", "A name cannot be empty." },
            { ".", "A name cannot be \".\" or \"..\"." },
            { "..", "A name cannot be \".\" or \"..\"." },
            { "a/b", "A name cannot contain \"/\"." },
            { "../x", "A name cannot contain \"/\"." },
            { "/etc", "A name cannot contain \"/\"." },
            { "a\\b", "A name cannot contain \"\\\"." },
            { ".hidden", "A name cannot start with \".\"." },
            { "...", "A name cannot start with \".\"." },
            { "tab\there", "A name cannot contain control characters." },
            { "line\nbreak", "A name cannot contain control characters." },
            { "del\x7f", "A name cannot contain control characters." },
            { longest + "y", "A name cannot be longer than 200 bytes." },
            // "é" is two bytes: 101 of them pass the character count but not the byte count.
            { [] { std::string s; for (int i = 0; i < 101; ++i) s += "\xc3\xa9"; return s; }(), "A name cannot be longer than 200 bytes." },
            { longest, nullptr },
            { "Drone...", nullptr },
            { "a..b", nullptr },
            { "Drone. Slow", nullptr },
            { " padded ", nullptr },
            { "🔔 Bell – “quoted”", nullptr },
            { "what?*:<>|", nullptr },
        };

        for (const auto& c : cases)
        {
            // The name is built from UTF-8 bytes with an explicit length, so the multibyte
            // sequences in the table become the intended characters.
            const auto name = juce::String::fromUTF8 (c.name.data(), (int) c.name.size());
            SCOPED_TRACE (c.name);
            const auto result = PresetFileManager::checkPresetName (name, ".nvpreset");
            // Streaming the error message shows the reason whenever a name meant to pass is
            // refused.
            EXPECT_EQ (result.wasOk(), c.message == nullptr) << result.getErrorMessage();

            if (c.message != nullptr)
                EXPECT_EQ (result.getErrorMessage(), juce::String (c.message));
        }
    }

    TEST (PresetNameRules, ALongExtensionShortensTheName)
    {
        // The whole file name, extension included, holds at most 255 bytes.
        const juce::String extension = "." + juce::String::repeatedString ("e", 99);
        // The extension is a dot plus 99 'e's, 100 bytes. That leaves 255 − 100 = 155 bytes for
        // the name: 155 passes, and 156 fails with a message quoting 155.
        EXPECT_TRUE (PresetFileManager::checkPresetName (juce::String::repeatedString ("n", 155), extension).wasOk());
        const auto result = PresetFileManager::checkPresetName (juce::String::repeatedString ("n", 156), extension);
        EXPECT_EQ (result.getErrorMessage(), "A name cannot be longer than 155 bytes.");
    }

    using presets_test::PresetFiles;

    TEST_F (PresetFiles, NamesWithDotsInsideSaveAndRename)
    {
        auto& m = open();
        const auto bank = user ("Bank");
        ASSERT_TRUE (m.savePresetAs (bank, "Drone...").wasOk());
        // "Drone..." plus ".nvpreset" gives four dots in a row, so the extension is appended after
        // the name's trailing dots.
        EXPECT_TRUE (bank.getChildFile ("Drone....nvpreset").existsAsFile());
        // A successful save also makes the new file the current preset, compared by full path.
        EXPECT_EQ (m.getCurrentPreset(), bank.getChildFile ("Drone....nvpreset").getFullPathName());

        ASSERT_TRUE (m.renamePreset (bank.getChildFile ("Drone....nvpreset"), "a..b").wasOk());
        EXPECT_TRUE (bank.getChildFile ("a..b.nvpreset").existsAsFile());

        // A rename is refused with the same message checkPresetName gives, and the next check
        // confirms the old file is still in place.
        const auto refused = m.renamePreset (bank.getChildFile ("a..b.nvpreset"), "../x");
        EXPECT_EQ (refused.getErrorMessage(), "A name cannot contain \"/\".");
        EXPECT_TRUE (bank.getChildFile ("a..b.nvpreset").existsAsFile());
    }
}
