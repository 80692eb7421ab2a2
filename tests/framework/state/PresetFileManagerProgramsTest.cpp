/*
 * Tests PresetFileManager as a host sees it: the program list, the next/previous ring, renaming
 * and deleting, and program changes from other threads. Program and ring order run user, factory,
 * then designers' presets. setCurrentProgram ignores calls in the first 1000 ms of the injected
 * clock and any repeat of the index last set, while setCurrentFactoryProgram counts within the
 * factory list alone. Work asked for from other threads reaches the message thread, so tests pump
 * the message loop before checking.
 */
#include "framework/state/PresetFileManagerFixture.h"

#include <map>
#include <thread>

using namespace presets_test;

namespace
{
    // Runs the JUCE message loop on this thread for the given time so queued callbacks are
    // delivered.
    void pumpMessages (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace

TEST (PresetRing, NextAndPreviousRunThroughUserFactoryAndDesignersLists)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;

    struct Case
    {
        const char* name;
        bool withDesigners;
        const char* from; // "" for no current preset
        int step;
        const char* expected;
    };

    // The ring wraps from list to list: from u2, the last user preset, next gives f1; from f2 next
    // gives d1, or u1 when there are no designers' presets. With no current preset next gives f1,
    // while "loose", which sits in the user folder but in no list, gives u1.
    for (const auto& c : { Case { "next after the last user preset", true, "u2", 1, "f1" },
                           Case { "previous before the first user preset", true, "u1", -1, "d1" },
                           Case { "previous before the first user preset, no designers", false, "u1", -1, "f2" },
                           Case { "next after the last factory preset", true, "f2", 1, "d1" },
                           Case { "next after the last factory preset, no designers", false, "f2", 1, "u1" },
                           Case { "next after the last designers' preset", true, "d1", 1, "u1" },
                           Case { "previous before the first designers' preset", true, "d1", -1, "f2" },
                           Case { "previous before the first factory preset", true, "f1", -1, "u2" },
                           Case { "within a list", true, "f1", 1, "f2" },
                           Case { "no current preset", true, "", 1, "f1" },
                           Case { "current preset outside its list", true, "loose", 1, "u1" } })
    {
        SCOPED_TRACE (c.name);
        PresetMachine machine;
        const std::map<juce::String, juce::File> files { { "u1", machine.user ("B/u1.nvpreset") },
                                                         { "u2", machine.user ("B/u2.nvpreset") },
                                                         { "f1", machine.factory ("f1.nvpreset") },
                                                         { "f2", machine.factory ("f2.nvpreset") },
                                                         { "d1", machine.designer ("d1.nvpreset") },
                                                         { "loose", machine.user ("loose.txt") } };

        // d1 is written only when the case has designers; loose.txt holds valid preset content but
        // its extension keeps it out of every list.
        for (const auto& [name, file] : files)
            if (name != "d1" || c.withDesigners)
                PresetMachine::writePreset (file, 1.0);

        auto& m = machine.open();

        if (juce::String (c.from).isNotEmpty())
        {
            // Loaded without undo, so canUndo below can only come from loadAdjacentPreset.
            ASSERT_TRUE (m.loadPresetFile (files.at (c.from), nullptr));
        }

        m.loadAdjacentPreset (c.step);
        EXPECT_EQ (m.getCurrentPreset(), files.at (c.expected).getFullPathName());
        EXPECT_TRUE (machine.undo.canUndo());
    }
}

TEST_F (PresetFiles, RingWithNoPresetsAtAllLoadsNothing)
{
    auto& m = open();
    // Both directions find no preset, load nothing and record nothing to undo.
    m.loadAdjacentPreset (1);
    m.loadAdjacentPreset (-1);
    EXPECT_TRUE (m.getCurrentPreset().isEmpty());
    EXPECT_FALSE (machine.undo.canUndo());
}

TEST_F (PresetFiles, FactoryAndDesignersPresetsCannotBeRenamedOrDeleted)
{
    writePreset (factory ("Bank/F.nvpreset"), 1.0);
    writePreset (designer ("D.nvpreset"), 2.0);
    auto& m = open();
    // Clear the notices sent while opening, so only those from the refused calls would show.
    machine.recorder.log.clear();

    for (const auto& file : { factory ("Bank/F.nvpreset"), designer ("D.nvpreset") })
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_TRUE (m.renamePreset (file, "New").failed());
        EXPECT_TRUE (m.deletePreset (file).failed());
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_FALSE (file.getSiblingFile ("New.nvpreset").exists());
    }

    // Refused renames and deletes notify no listener.
    EXPECT_TRUE (machine.recorder.log.isEmpty());
}

TEST_F (PresetFiles, RenamingTheCurrentPresetFollowsItAndKeepsUnsavedChanges)
{
    writePreset (user ("Bank/A.nvpreset"), 10.0);
    writePreset (user ("Bank/Taken.nvpreset"), 20.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (user ("Bank/A.nvpreset"), nullptr));
    // An unsaved change, which the rename must keep.
    machine.setGain (15.0);

    // Renaming onto an existing name fails and leaves that file's content, gain 20, as it was.
    const auto refused = m.renamePreset (user ("Bank/A.nvpreset"), "Taken");
    EXPECT_TRUE (refused.failed());
    EXPECT_EQ (juce::XmlDocument::parse (user ("Bank/Taken.nvpreset"))->getChildByName ("PARAMS")->getDoubleAttribute ("gain"), 20.0);

    ASSERT_TRUE (m.renamePreset (user ("Bank/A.nvpreset"), "B").wasOk());
    EXPECT_FALSE (user ("Bank/A.nvpreset").exists());
    // The user list is re-sorted with the new name.
    EXPECT_EQ (m.getUserPresets(), paths ({ user ("Bank/B.nvpreset"), user ("Bank/Taken.nvpreset") }));
    EXPECT_EQ (m.getCurrentPreset(), user ("Bank/B.nvpreset").getFullPathName());
    // The recent list follows the file to its new name.
    EXPECT_EQ (m.getRecentPresets(), paths ({ user ("Bank/B.nvpreset") }));
    EXPECT_EQ (machine.gain(), 15.0);
    EXPECT_TRUE (m.isDirty());
    EXPECT_TRUE (machine.recorder.saw ("renamed:A>B"));
}

TEST_F (PresetFiles, DeletingTheCurrentPresetTrashesItAndClearsItEverywhere)
{
    writePreset (user ("Bank/A.nvpreset"), 10.0);
    writePreset (user ("Bank/B.nvpreset"), 11.0);
    writePreset (factory ("F.nvpreset"), 20.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("F.nvpreset"), nullptr));
    ASSERT_TRUE (m.loadPresetFile (user ("Bank/B.nvpreset"), nullptr));
    // Program indexes count user presets first: A is 0, B is 1, F is 2.
    ASSERT_EQ (m.getCurrentProgram(), 1);

    ASSERT_TRUE (m.deletePreset (user ("Bank/B.nvpreset")).wasOk());
    const auto trash = skelda::PlatformPaths::getTrashFolder();
    // The trash uses the freedesktop layout: the file under files/ and a matching .trashinfo under
    // info/.
    EXPECT_TRUE (trash.getChildFile ("files/B.nvpreset").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/B.nvpreset.trashinfo").existsAsFile());
    EXPECT_FALSE (user ("Bank/B.nvpreset").exists());
    EXPECT_TRUE (m.getCurrentPreset().isEmpty());
    EXPECT_EQ (m.getUserPresets(), paths ({ user ("Bank/A.nvpreset") }));
    EXPECT_EQ (m.getRecentPresets(), paths ({ factory ("F.nvpreset") }));
    // With no current preset the program index falls back to 0.
    EXPECT_EQ (m.getCurrentProgram(), 0);
    EXPECT_TRUE (machine.recorder.saw ("deleted:B"));
}

TEST_F (PresetFiles, ProgramListRunsUserFactoryDesignersAndFollowsTheCurrentPreset)
{
    writePreset (user ("Bank/U.nvpreset"), 1.0);
    writePreset (factory ("F.nvpreset"), 2.0);
    writePreset (designer ("D.nvpreset"), 3.0);
    auto& m = open();

    ASSERT_EQ (m.getNumPrograms(), 3);
    // Program names are file names without extension.
    EXPECT_EQ (juce::StringArray (m.getProgramName (0), m.getProgramName (1), m.getProgramName (2)), juce::StringArray ("U", "F", "D"));
    // Indexes past either end give an empty name.
    EXPECT_EQ (m.getProgramName (3), juce::String());
    EXPECT_EQ (m.getProgramName (-1), juce::String());
    EXPECT_EQ (m.getCurrentProgram(), 0);

    ASSERT_TRUE (m.loadPresetFile (designer ("D.nvpreset"), nullptr));
    EXPECT_EQ (m.getCurrentProgram(), 2);
    EXPECT_EQ (m.getProgramIndex (factory ("F.nvpreset").getFullPathName()), 1);
}

TEST_F (PresetFiles, SetCurrentProgramWaitsOutTheFirstSecondAndIgnoresTheSameIndex)
{
    writePreset (user ("Bank/U.nvpreset"), 1.0);
    writePreset (factory ("F.nvpreset"), 2.0);
    writePreset (designer ("D.nvpreset"), 3.0);
    auto& m = open();
    // Takes back the 5000 ms that open() added, so the clock again reads the time of construction.
    machine.now -= 5000;

    // 999 ms after construction the request is still ignored; at 1000 ms the same request loads F.
    machine.now += 999;
    m.setCurrentProgram (1);
    EXPECT_TRUE (m.getCurrentPreset().isEmpty());

    machine.now += 1;
    m.setCurrentProgram (1);
    EXPECT_EQ (m.getCurrentPreset(), factory ("F.nvpreset").getFullPathName());

    // After U is loaded by hand, asking again for index 1, the one last set, is ignored even
    // though the current preset has changed.
    ASSERT_TRUE (m.loadPresetFile (user ("Bank/U.nvpreset"), nullptr));
    m.setCurrentProgram (1);
    EXPECT_EQ (m.getCurrentPreset(), user ("Bank/U.nvpreset").getFullPathName());

    // Index 7 is past the three programs and changes nothing.
    m.setCurrentProgram (7);
    EXPECT_EQ (m.getCurrentPreset(), user ("Bank/U.nvpreset").getFullPathName());

    // Forgetting the last index lets index 1 load F again.
    m.setLastProgramIndex (-1);
    m.setCurrentProgram (1);
    EXPECT_EQ (m.getCurrentPreset(), factory ("F.nvpreset").getFullPathName());
}

// A host preset of the LV2 bundle names a factory preset by its place in the factory library: the user's presets,
// first in the program list, must not shift it, and the first second's rule is for hosts that send programs unasked.
TEST_F (PresetFiles, AFactoryProgramIsCountedInTheFactoryLibraryAndLoadsAtOnce)
{
    writePreset (user ("Bank/U.nvpreset"), 1.0);
    writePreset (factory ("F1.nvpreset"), 2.0);
    writePreset (factory ("F2.nvpreset"), 3.0);
    auto& m = open();

    struct Case
    {
        int factoryIndex;
        const char* expected; // nullptr for what was current before
    };

    // F1 is factory index 0 and F2 index 1; 2 is past the factory list and -1 before it, so both
    // leave the current preset as it was.
    for (const auto& c : { Case { 1, "F2.nvpreset" }, Case { 0, "F1.nvpreset" }, Case { 2, nullptr }, Case { -1, nullptr } })
    {
        const auto before = m.getCurrentPreset();
        m.setCurrentFactoryProgram (c.factoryIndex);
        EXPECT_EQ (m.getCurrentPreset(), c.expected == nullptr ? before : factory (c.expected).getFullPathName()) << c.factoryIndex;
    }

    EXPECT_EQ (m.getCurrentProgram(), 1) << "the host-visible list still puts the user's preset first";
}

TEST_F (PresetFiles, HostThreadsReachTheMessageThreadForProgramsAndDirtyNotices)
{
    writePreset (user ("Bank/U.nvpreset"), 1.0);
    writePreset (factory ("F.nvpreset"), 2.0);
    auto& m = open();
    machine.recorder.log.clear();

    // Automation from another thread, done with before any message is processed.
    std::thread automation ([this] { machine.setGain (60.0); });
    automation.join();
    // Dirty is known at once, but the notice waits for the message thread.
    EXPECT_TRUE (m.isDirty());
    EXPECT_TRUE (machine.recorder.log.isEmpty());

    pumpMessages (200);
    // One notice, delivered on the message thread.
    EXPECT_EQ (machine.recorder.log, juce::StringArray ("dirty:1"));
    EXPECT_FALSE (machine.recorder.dirtyOffMessageThread);

    // Program 1 is F, since the user preset U takes index 0; the request comes from another thread
    // and waits for the message thread.
    std::thread host ([&m] { m.setCurrentProgram (1); });
    host.join();
    EXPECT_TRUE (m.getCurrentPreset().isEmpty());

    pumpMessages (200);
    EXPECT_EQ (m.getCurrentPreset(), factory ("F.nvpreset").getFullPathName());
    // F's gain shows the preset really loaded.
    EXPECT_EQ (machine.gain(), 2.0);
    EXPECT_FALSE (machine.recorder.dirtyOffMessageThread);
}
