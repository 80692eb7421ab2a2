/*
 * Tests the preset banks tree, which lists the folders under a root as banks, scans on a
 * background thread and passes what it finds to the tree only through the message loop. Selecting
 * a folder may wait until the scan shows it. Meanwhile isSelectionPending is true and no folder is
 * selected. Listeners hear each resulting selection, the empty one included. The fixture builds a
 * temporary folder tree with a preset file and a hidden folder, neither of which may appear, and
 * deletes it afterwards.
 */
#include "framework/gui/presets/PresetsBanksTreeComponent.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    using skelda::PresetsBanksTreeComponent;
    using testing_support::deliverPostedMessages;
    using testing_support::runMessageLoop;
    using testing_support::waitFor;

    struct SelectionLog : PresetsBanksTreeComponent::Listener
    {
        void bankSelectionChanged (PresetsBanksTreeComponent*, const juce::File& folder) override { folders.add (folder); }
        juce::Array<juce::File> folders;
    };

    struct BanksTree : testing::Test
    {
        BanksTree()
        {
            for (auto* path : { "Pads", "Pads/Soft", "Pads/Soft/Deep", "Drones" })
                root.getChildFile (path).createDirectory();
            // A file, not a folder, so it must never show as a bank.
            root.getChildFile ("Pads/not a bank.nvpreset").replaceWithText ("<Corvel/>");
            // A hidden folder, so only Pads and Drones count as top-level banks, as the first wait
            // checks.
            root.getChildFile (".hidden").createDirectory();
        }

        ~BanksTree() override { root.deleteRecursively(); }

        juce::StringArray topLevel (PresetsBanksTreeComponent& tree)
        {
            juce::StringArray names;
            if (auto* item = tree.getTree().getRootItem())
                for (int i = 0; i < item->getNumSubItems(); ++i)
                    names.add (juce::File (item->getSubItem (i)->getUniqueName()).getFileName());
            return names;
        }

        const juce::ScopedJuceInitialiser_GUI gui;
        const juce::File root = juce::File::createTempFile ("corvel-banks");
    };

    TEST_F (BanksTree, ShowsVisibleFoldersOnlyDeliveredOnTheMessageThread)
    {
        PresetsBanksTreeComponent tree (root, 3);
        // The constructor's icon style is stored as a property on the tree.
        EXPECT_EQ ((int) tree.getTree().getProperties()["iconFolderStyle"], 3);

        struct ThreadCheck : juce::ChangeListener
        {
            void changeListenerCallback (juce::ChangeBroadcaster*) override
            {
                ++calls;
                // Once set the flag stays true, so a single call off the message thread fails the
                // test.
                offMessageThread = offMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
            }
            int calls = 0;
            bool offMessageThread = false;
        } check;

        ASSERT_TRUE (waitFor ([&] { return topLevel (tree).size() == 2; }));

        // A rescan runs elsewhere; what it finds reaches the tree only through the message loop.
        tree.getTree().directoryContentsList.addChangeListener (&check);
        ASSERT_TRUE (root.getChildFile ("Late").createDirectory());
        tree.refresh();

        // Without the message loop: once the scan has found the folder, the tree still does not show it.
        auto& list = tree.getTree().directoryContentsList;
        const auto late = root.getChildFile ("Late");
        // A 30-second limit bounds the busy wait, and the loop sleeps instead of running the
        // message loop, so no posted update can arrive meanwhile.
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (! list.contains (late) && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (1);

        ASSERT_TRUE (list.contains (late)) << "the scan did not find the new folder";
        // The scan's list already holds Late but the tree does not, which shows that updates wait
        // for the message loop.
        EXPECT_FALSE (topLevel (tree).contains ("Late"));

        ASSERT_TRUE (waitFor ([&] { return topLevel (tree).contains ("Late"); }));
        tree.getTree().directoryContentsList.removeChangeListener (&check);
        EXPECT_GT (check.calls, 0);
        EXPECT_FALSE (check.offMessageThread);

        auto names = topLevel (tree);
        names.sort (true);
        EXPECT_EQ (names, juce::StringArray ({ "Drones", "Late", "Pads" }));
    }

    TEST_F (BanksTree, SelectsDeepFolderAndTellsListenersOnce)
    {
        PresetsBanksTreeComponent tree (root, 2);
        SelectionLog log;
        tree.addListener (&log);
        const auto deep = root.getChildFile ("Pads/Soft/Deep");

        tree.selectFolder (deep);
        ASSERT_TRUE (waitFor ([&] { return tree.getSelectedFolder() == deep; }));
        EXPECT_FALSE (tree.isSelectionPending());
        // Exactly one notification is expected, for the deep folder.
        EXPECT_EQ (log.folders, juce::Array<juce::File> ({ deep }));

        // The root and folders outside it are not banks.
        for (const auto& outside : { root, root.getParentDirectory() })
        {
            // Selecting the root or its parent clears the selection and tells listeners with an
            // empty file.
            tree.selectFolder (outside);
            EXPECT_EQ (tree.getSelectedFolder(), juce::File()) << outside.getFullPathName();
        }
        EXPECT_EQ (log.folders.getLast(), juce::File());
        tree.removeListener (&log);
    }

    TEST_F (BanksTree, AFolderThatNeverAppearsStopsWaiting)
    {
        PresetsBanksTreeComponent tree (root, 2);
        SelectionLog log;
        tree.addListener (&log);
        tree.selectFolder (root.getChildFile ("Pads/Soft/Deep"));
        ASSERT_TRUE (waitFor ([&] { return ! tree.isSelectionPending(); }));

        // While it waits nothing is selected: the previous folder is not offered meanwhile.
        tree.selectFolder (root.getChildFile ("Pads/Missing"));
        EXPECT_TRUE (tree.isSelectionPending());
        EXPECT_EQ (tree.getSelectedFolder(), juce::File());
        EXPECT_EQ (tree.getPendingFolder(), root.getChildFile ("Pads/Missing"));
        ASSERT_TRUE (waitFor ([&] { return ! tree.isSelectionPending(); },
                              6000));
        EXPECT_EQ (tree.getSelectedFolder(), juce::File());
        // Giving up is reported to listeners as an empty selection.
        EXPECT_EQ (log.folders.getLast(), juce::File());
        tree.removeListener (&log);
    }

    TEST_F (BanksTree, RefreshShowsNewFoldersAndKeepsOrDropsTheSelection)
    {
        PresetsBanksTreeComponent tree (root, 2);
        const auto soft = root.getChildFile ("Pads/Soft");
        tree.selectFolder (soft);
        ASSERT_TRUE (waitFor ([&] { return tree.getSelectedFolder() == soft; }));

        const auto created = soft.getChildFile ("New");
        ASSERT_TRUE (created.createDirectory());
        tree.refresh();
        // After the refresh the earlier selection comes back once the rescan has finished.
        ASSERT_TRUE (waitFor ([&] { return tree.getSelectedFolder() == soft; }));

        tree.selectFolder (created);
        ASSERT_TRUE (waitFor ([&] { return tree.getSelectedFolder() == created; }));

        SelectionLog log;
        tree.addListener (&log);
        ASSERT_TRUE (created.deleteRecursively());
        tree.refresh();
        // Checked right after refresh, with no wait: the deleted folder is dropped at once, with a
        // single empty notification.
        EXPECT_EQ (tree.getSelectedFolder(), juce::File());
        EXPECT_EQ (log.folders, juce::Array<juce::File> ({ juce::File() }));
        tree.removeListener (&log);
    }

    TEST_F (BanksTree, SetRootRescansTheNewRoot)
    {
        PresetsBanksTreeComponent tree (root, 2);
        tree.setRoot (root.getChildFile ("Pads"));
        EXPECT_EQ (tree.getRoot(), root.getChildFile ("Pads"));
        ASSERT_TRUE (waitFor ([&] { return topLevel (tree) == juce::StringArray ({ "Soft" }); }));
    }

    int countThreads()
    {
        // On Linux, /proc/self/task holds one folder per thread of the process.
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    TEST_F (BanksTree, DestroyedWhileScanningIsSafeAndStopsItsThread)
    {
        // 400 folders make the scan long enough for the tree's deletion to land during it.
        for (int i = 0; i < 400; ++i)
            root.getChildFile ("Many/Bank " + juce::String (i)).createDirectory();

        for (int round = 0; round < 10; ++round)
        {
            auto tree = std::make_unique<PresetsBanksTreeComponent> (root, 2);
            tree->selectFolder (root.getChildFile ("Many/Bank 399"));
            runMessageLoop (round); // from not at all to a few milliseconds into the scan
            const auto withTree = countThreads();
            tree.reset();
            // The scanning thread is gone with its tree (the kernel drops a finished thread a moment later).
            EXPECT_TRUE (waitFor ([&] { return countThreads() == withTree - 1; }));
            EXPECT_TRUE (deliverPostedMessages()); // messages the scan posted must find nothing dangling
        }
    }
}
