/*
 * Tests the save-preset dialog against a preset fixture. The fixture writes one bank holding a
 * preset and an empty second folder, opens the manager, builds the dialog and waits for the bank
 * tree to list both folders. Tests drive the dialog through its named child editors and buttons
 * and pump the message queue after each edit, click or key, so listeners run as they would for
 * real input. They then check the dialog's state (form, message, replace), its labels, the files
 * under the user root and a listener's finish count. A helper makes a folder unwritable to force a
 * failed write, and a final test runs the whole editor to check the default user bank.
 */
#include "framework/gui/presets/SavePresetComponent.h"
#include "framework/lookandfeel/PluginWindowsLookAndFeel.h"
#include "framework/lookandfeel/SkeldaLookAndFeel.h"
#include "framework/state/PresetFileManagerFixture.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using skelda::SavePresetComponent;
    using testing_support::deliverPostedMessages;
    using testing_support::findChild;
    using testing_support::waitFor;

    /** A folder nobody can write into, the superuser included (the immutable attribute); restored on destruction. */
    struct ScopedReadOnlyFolder
    {
        // Clearing the write bits with 0555 is enough for ordinary users, but root ignores mode
        // bits, so as root the immutable flag is set as well. The probe then tries to create a
        // file: works is true only when creation failed. The probe is deleted in case creation
        // succeeded.
        explicit ScopedReadOnlyFolder (const juce::File& f)
            : folder (f)
        {
            ::chmod (path(), 0555);

            if (::geteuid() == 0)
                setImmutable (true);

            const auto probe = folder.getChildFile ("probe");
            works = ! probe.create().wasOk();
            probe.deleteFile();
        }

        // The immutable flag is cleared before the chmod, because an immutable directory refuses
        // mode changes even from root. The mode goes back to 0755, not to whatever it was before.
        ~ScopedReadOnlyFolder()
        {
            if (::geteuid() == 0)
                setImmutable (false);

            ::chmod (path(), 0755);
        }

        const char* path() const { return folder.getFullPathName().toRawUTF8(); }

        // The directory is opened read-only just to get a descriptor for the inode-flag ioctls. If
        // the open or the flag read fails, the folder is left as it was, and the constructor's
        // probe reports whether writes are really refused.
        void setImmutable (bool on)
        {
            const int fd = ::open (path(), O_RDONLY | O_DIRECTORY);
            if (fd < 0)
                return;

            int flags = 0;
            if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
            {
                // Read-modify-write: only FS_IMMUTABLE_FL changes, and any other inode flags the
                // folder already carries are kept.
                flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
                ::ioctl (fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close (fd);
        }

        juce::File folder;
        // Stays false unless the probe's creation failed; a test that needs an unwritable folder
        // skips when it is false.
        bool works = false;
    };

    // Each finished notification adds one, so a test can tell a completed save (count 1) from a
    // refusal, a cancel or a failed write (count unchanged).
    struct FinishCounter : skelda::SavePresetComponentListener
    {
        void savePresetComponentFinished (SavePresetComponent*) override { ++count; }
        int count = 0;
    };

    struct SaveDialog : testing::Test
    {
        void SetUp() override
        {
            // A.nvpreset starts with gain 10, which savedGain reads back until a replace
            // overwrites it. The empty Other folder gives the user root two subfolders.
            presets_test::PresetMachine::writePreset (machine.user ("Bank/A.nvpreset"), 10.0);
            machine.user ("Other").createDirectory();
            // The manager opens only after the files exist, so its first scan already sees both
            // folders.
            manager = &machine.open();
            dialog = std::make_unique<SavePresetComponent> (*manager, 2);
            dialog->setSize (600, 400);
            dialog->addListener (&finished);
            // The bank tree fills in asynchronously; waiting for exactly two sub items (Bank and
            // Other) means every test starts from a complete tree.
            ASSERT_TRUE (waitFor ([this] { return tree().getRootItem() != nullptr && tree().getRootItem()->getNumSubItems() == 2; }));
        }

        void TearDown() override
        {
            // The listener is removed before the dialog is destroyed, so no notification can reach
            // the counter during destruction.
            if (dialog != nullptr)
                dialog->removeListener (&finished);
            dialog.reset();
        }

        juce::TreeView& tree() { return dialog->getBankTree().getTree(); }

        template <typename T>
        T& child (const char* name)
        {
            // Looks up a descendant by its component name and casts it to the wanted widget type;
            // a missing or differently typed child is reported with that name.
            auto* c = dynamic_cast<T*> (findChild (*dialog, name));
            EXPECT_NE (c, nullptr) << name;
            return *c;
        }

        juce::TextEditor& editor (const char* name) { return child<juce::TextEditor> (name); }
        juce::TextButton& button (const char* name) { return child<juce::TextButton> (name); }

        // Editors and buttons tell their listeners through the message queue, as with real typing and clicks.
        void type (juce::TextEditor& e, const juce::String& text)
        {
            // Passing true makes the editor notify its listeners; deliverPostedMessages then runs
            // what was posted, and a false result fails the step.
            e.setText (text, true);
            ASSERT_TRUE (deliverPostedMessages()) << e.getName();
        }

        void click (juce::Button& b)
        {
            // triggerClick goes through the message queue rather than calling the listeners at
            // once, so the queue must be drained before the test reads the dialog's state.
            b.triggerClick();
            ASSERT_TRUE (deliverPostedMessages()) << b.getName();
        }

        void pressReturn (juce::TextEditor& e)
        {
            // Sends Return straight to the editor's key handler, as a key press would.
            e.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (deliverPostedMessages()) << e.getName();
        }

        void selectBank (const juce::File& folder)
        {
            // Selection can take effect after the call returns (the tree may still be rescanning),
            // so the helper waits until the tree reports the folder.
            dialog->getBankTree().selectFolder (folder);
            ASSERT_TRUE (waitFor ([&] { return dialog->getBankTree().getSelectedFolder() == folder; }));
        }

        juce::String hint() { return child<juce::Label> ("hint").getText(); }
        juce::String messageText() { return child<juce::Label> ("message").getText(); }

        // Counts files and folders recursively, so a refused action that created anything anywhere
        // under the user root changes the number.
        int filesUnderUserRoot() const { return machine.options.userRoot.findChildFiles (juce::File::findFilesAndDirectories, true).size(); }

        double savedGain (const juce::File& file)
        {
            const auto xml = juce::parseXML (file);
            // Yields -1 for an unreadable file, a missing PARAMS element or a missing gain
            // attribute, so a wrong file can never match an expected gain.
            return xml != nullptr && xml->getChildByName ("PARAMS") != nullptr ? xml->getChildByName ("PARAMS")->getDoubleAttribute ("gain", -1) : -1;
        }

        // Declared first, so JUCE is set up before the machine and dialog are built and torn down
        // only after both are gone.
        const juce::ScopedJuceInitialiser_GUI gui;
        presets_test::PresetMachine machine;
        // Points into the machine, which owns the manager; the fixture never deletes it.
        skelda::PresetFileManager* manager = nullptr;
        std::unique_ptr<SavePresetComponent> dialog;
        FinishCounter finished;
    };

    TEST_F (SaveDialog, EveryNameRuleRefusesInTheDialogAndWritesNothing)
    {
        selectBank (machine.user ("Bank"));

        struct Case
        {
            juce::String name;
            const char* refusal; // nullptr: saved
        };

        // Every case runs on the same dialog and bank in this order. The saving case stays last,
        // because refusals leave the finish count at 0 and only that case may raise it to 1. The
        // 201 repeated "n" characters are one byte over the limit the refusal names; "   " counts
        // as empty.
        const Case cases[] = {
            { "../x", "A name cannot contain \"/\"." },
            { "a/b", "A name cannot contain \"/\"." },
            { "a\\b", "A name cannot contain \"\\\"." },
            { ".", "A name cannot be \".\" or \"..\"." },
            { "..", "A name cannot be \".\" or \"..\"." },
            { ".hidden", "A name cannot start with \".\"." },
            { "   ", "A name cannot be empty." },
            { "tab\there", "A name cannot contain control characters." },
            { juce::String::repeatedString ("n", 201), "A name cannot be longer than 200 bytes." },
            { "Drone...", nullptr },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Counted again for each case, so an earlier successful save cannot hide a later stray
            // file.
            const auto before = filesUnderUserRoot();
            type (editor ("nameEditor"), c.name);
            click (button ("saveButton"));

            if (c.refusal == nullptr)
            {
                EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
                EXPECT_EQ (finished.count, 1);
                // A name ending in dots is allowed and gets the extension after them, giving
                // "Drone....nvpreset".
                EXPECT_TRUE (machine.user ("Bank").getChildFile (c.name + ".nvpreset").existsAsFile());
                continue;
            }

            EXPECT_EQ (dialog->getState(), SavePresetComponent::messageState);
            EXPECT_TRUE (child<juce::Label> ("hint").isVisible());
            EXPECT_EQ (hint(), c.refusal);
            EXPECT_EQ (finished.count, 0);
            EXPECT_EQ (filesUnderUserRoot(), before);

            click (button ("okButton"));
            EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
            // After OK the typed name is still there, so the user can correct it instead of
            // retyping.
            EXPECT_EQ (editor ("nameEditor").getText(), c.name);
        }
    }

    TEST_F (SaveDialog, ExistingNameAsksBeforeReplacing)
    {
        selectBank (machine.user ("Bank"));
        const auto existing = machine.user ("Bank/A.nvpreset");
        // The new gain exists only in the live state; it reaches A.nvpreset only when the replace
        // goes through, which the gain checks at 10 and then 55 show.
        machine.setGain (55.0);
        type (editor ("nameEditor"), "A");
        type (editor ("authorEditor"), "Me");
        type (editor ("descriptionEditor"), "Slow\nand low");

        click (button ("saveButton"));
        EXPECT_EQ (dialog->getState(), SavePresetComponent::replaceState) << messageText();
        EXPECT_TRUE (child<juce::Label> ("replaceQuestion").isVisible());
        EXPECT_FALSE (editor ("nameEditor").isVisible());

        // cancel: back to the form as it was, the file untouched
        click (button ("replaceCancelButton"));
        EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
        EXPECT_EQ (editor ("nameEditor").getText(), "A");
        EXPECT_EQ (editor ("descriptionEditor").getText(), "Slow\nand low");
        // Cancelling the replace must leave the file exactly as written by the fixture, gain 10.
        EXPECT_EQ (savedGain (existing), 10.0);
        EXPECT_EQ (finished.count, 0);

        click (button ("saveButton"));
        click (button ("replaceButton"));
        EXPECT_EQ (savedGain (existing), 55.0);
        EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
        EXPECT_EQ (finished.count, 1);

        const auto xml = juce::parseXML (existing);
        ASSERT_NE (xml, nullptr);
        // Author and the multi-line description are stored as attributes of the preset's root
        // element and survive the replace unchanged.
        EXPECT_EQ (xml->getStringAttribute ("author"), "Me");
        EXPECT_EQ (xml->getStringAttribute ("description"), "Slow\nand low");
    }

    TEST_F (SaveDialog, WithoutABankNothingIsWritten)
    {
        // The fixture selects no bank, so this save must be refused even with a valid name.
        type (editor ("nameEditor"), "Lost");
        type (editor ("authorEditor"), "Me");
        const auto before = filesUnderUserRoot();

        click (button ("saveButton"));
        EXPECT_EQ (dialog->getState(), SavePresetComponent::messageState);
        EXPECT_EQ (messageText(), "No presets bank selected!");
        EXPECT_EQ (filesUnderUserRoot(), before);

        click (button ("okButton"));
        EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
        EXPECT_EQ (editor ("nameEditor").getText(), "Lost");
        EXPECT_EQ (editor ("authorEditor").getText(), "Me");

        // A selected bank that vanished is no bank either.
        selectBank (machine.user ("Other"));
        // The folder is deleted after it is selected, so the tree still names it as the selection
        // when save is clicked.
        ASSERT_TRUE (machine.user ("Other").deleteRecursively());
        click (button ("saveButton"));
        EXPECT_EQ (messageText(), "No presets bank selected!");
        EXPECT_FALSE (machine.user ("Other/Lost.nvpreset").exists());
        EXPECT_EQ (finished.count, 0);
    }

    // The share of a label's text that it draws at the text's own width: below 1 where it squeezes the text into
    // fewer lines, or drops its end.
    float shareDrawnWhole (const juce::Label& label)
    {
        auto& lf = label.getLookAndFeel();
        const auto font = lf.getLabelFont (const_cast<juce::Label&> (label));
        const auto area = lf.getLabelBorderSize (const_cast<juce::Label&> (label)).subtractedFrom (label.getLocalBounds()).toFloat();
        juce::GlyphArrangement drawn, natural;
        // Lays the text out as the label would: inside its border, on as many lines as the area's
        // height fits at the font's height (at least one), and squeezed no further than the
        // label's minimum horizontal scale.
        drawn.addFittedText (font, label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), label.getJustificationType(),
                             juce::jmax (1, (int) (area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
        // The same text on one unbounded line gives the width it takes at its own size.
        natural.addLineOfText (font, label.getText(), 0.0f, 0.0f);

        // Only non-whitespace glyphs are summed, so spaces dropped where lines wrap do not count.
        // Text wrapped over three lines at full width still gives a ratio of 1, while glyphs
        // squeezed to 80% give about 0.8.
        const auto inkWidth = [] (juce::GlyphArrangement& glyphs) {
            float width = 0.0f;

            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
                if (! glyphs.getGlyph (i).isWhitespace())
                    width += glyphs.getGlyph (i).getBounds().getWidth();

            return width;
        };

        return inkWidth (drawn) / inkWidth (natural);
    }

    // The message reads as a title over its explanation: the title in the larger font, the explanation over as many
    // lines as it needs at its own width, above the button; in JUCE's style and in the windows' own, which sizes a
    // label's font by its height.
    TEST_F (SaveDialog, AMessageShowsItsTitleLargerThanItsExplanationWhichIsNeverSqueezed)
    {
        // With no bank selected, save yields the message state, showing both the title and its
        // explanation.
        type (editor ("nameEditor"), "Lost");
        click (button ("saveButton"));
        ASSERT_EQ (dialog->getState(), SavePresetComponent::messageState);
        auto& title = child<juce::Label> ("message");
        auto& text = child<juce::Label> ("hint");
        skelda::PluginWindowsLookAndFeel windows;

        // nullptr makes the dialog use JUCE's default look and feel; the second entry is the
        // windows' own style.
        for (auto* style : { (juce::LookAndFeel*) nullptr, (juce::LookAndFeel*) &windows })
        {
            dialog->setLookAndFeel (style);

            // The smaller sizes force the explanation onto more lines, which is where squeezing or
            // a cut-off end would show.
            for (const auto& size : { juce::Point<int> (600, 400), juce::Point<int> (450, 300), juce::Point<int> (240, 200) })
            {
                SCOPED_TRACE ((style == nullptr ? "JUCE's style at " : "the windows' style at ") + size.toString());
                dialog->setSize (size.x, size.y);
                auto& lf = dialog->getLookAndFeel();
                EXPECT_GT (lf.getLabelFont (title).getHeight(), lf.getLabelFont (text).getHeight());
                // The title, the explanation and the OK button must stack top to bottom without
                // overlapping.
                EXPECT_LE (title.getBottom(), text.getY());
                EXPECT_LE (text.getBottom(), button ("okButton").getY());
                EXPECT_NEAR (shareDrawnWhole (text), 1.0f, 0.01f);
            }
        }

        // The windows style is a local object, so the dialog must stop using it before it is
        // destroyed at the end of the test.
        dialog->setLookAndFeel (nullptr);
    }

    TEST_F (SaveDialog, CreatedBanksNestUnderTheSelectionAndTakeTheNextSave)
    {
        auto& panel = dialog->getCreateBankComponent();

        // No selection: directly in the user folder; the save right after goes into the new bank.
        click (button ("newBankButton"));
        EXPECT_TRUE (dialog->isCreateBankPanelOpen());
        // The panel slides in: at a dialog height of 400 its height must reach roundToInt(0.127 *
        // 400) = roundToInt(50.8) = 51 with its bottom on the dialog's bottom edge.
        ASSERT_TRUE (waitFor ([&] { return panel.getHeight() == juce::roundToInt (0.127 * 400) && panel.getBottom() == 400; }));
        type (panel.getNameEditor(), "Fresh");
        click (panel.getCreateButton());
        EXPECT_TRUE (machine.user ("Fresh").isDirectory());
        // The fixture's recorder must have logged a "bank" entry for the creation.
        EXPECT_TRUE (machine.recorder.saw ("bank"));
        EXPECT_FALSE (dialog->isCreateBankPanelOpen());

        type (editor ("nameEditor"), "First");
        click (button ("saveButton"));
        EXPECT_TRUE (machine.user ("Fresh/First.nvpreset").existsAsFile());
        // After the save, the selection moves to the new bank, which makes the next "new bank"
        // nest inside it.
        ASSERT_TRUE (waitFor ([&] { return dialog->getBankTree().getSelectedFolder() == machine.user ("Fresh"); }));

        // With a bank selected: inside it; return in the panel's editor creates.
        click (button ("newBankButton"));
        type (panel.getNameEditor(), "Inner");
        pressReturn (panel.getNameEditor());
        EXPECT_TRUE (machine.user ("Fresh/Inner").isDirectory());
        ASSERT_TRUE (waitFor ([&] { return dialog->getBankTree().getSelectedFolder() == machine.user ("Fresh/Inner"); }));
        // Once the bank is created the panel closes to zero height at the dialog's bottom edge, y
        // 400.
        ASSERT_TRUE (waitFor ([&] { return panel.getHeight() == 0 && panel.getY() == 400; }));
    }

    TEST_F (SaveDialog, BankNamesThatAreEmptiedOrRefusedCreateNothing)
    {
        auto& panel = dialog->getCreateBankComponent();
        const auto before = filesUnderUserRoot();
        // Clearing the log means saw("bank") below can only see entries made by this test.
        machine.recorder.log.clear();

        struct Case
        {
            const char* name;
            const char* refusal; // nullptr: silently nothing
        };

        // A name made only of forbidden characters is emptied and creates nothing without a
        // message; the other two are refused with the same hints the preset name gets.
        for (const auto& c : { Case { "\"*?<>|", nullptr }, Case { ".hidden", "A name cannot start with \".\"." }, Case { "..", "A name cannot be \".\" or \"..\"." } })
        {
            SCOPED_TRACE (c.name);
            click (button ("newBankButton"));
            type (panel.getNameEditor(), c.name);
            click (panel.getCreateButton());
            EXPECT_FALSE (dialog->isCreateBankPanelOpen());
            EXPECT_EQ (filesUnderUserRoot(), before);
            EXPECT_FALSE (machine.recorder.saw ("bank"));

            if (c.refusal == nullptr)
            {
                EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
            }
            else
            {
                EXPECT_EQ (dialog->getState(), SavePresetComponent::messageState);
                EXPECT_EQ (hint(), c.refusal);
                click (button ("okButton"));
            }
        }

        // An empty text leaves "create bank" disabled.
        click (button ("newBankButton"));
        // With an empty name the create button stays disabled, so neither a click nor Return can
        // create an unnamed bank.
        type (panel.getNameEditor(), {});
        EXPECT_FALSE (panel.getCreateButton().isEnabled());
    }

    TEST_F (SaveDialog, ReturnSavesAndAnEmptyNameDisablesSave)
    {
        selectBank (machine.user ("Bank"));
        auto& name = editor ("nameEditor");

        type (name, {});
        EXPECT_FALSE (button ("saveButton").isEnabled());
        // Neither the click on the disabled button nor Return may save; the state stays form and
        // the count 0.
        click (button ("saveButton"));
        pressReturn (name);
        EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
        EXPECT_EQ (finished.count, 0);

        type (name, "Keyed");
        EXPECT_TRUE (button ("saveButton").isEnabled());
        // Once the name is filled in, Return saves like the button does.
        pressReturn (name);
        EXPECT_TRUE (machine.user ("Bank/Keyed.nvpreset").existsAsFile());
        EXPECT_EQ (finished.count, 1);
    }

    TEST_F (SaveDialog, SavedPresetBecomesCurrentAndClean)
    {
        selectBank (machine.user ("Bank"));
        machine.setGain (33.0);
        ASSERT_TRUE (manager->isDirty());

        type (editor ("nameEditor"), "New");
        click (button ("saveButton"));
        const auto saved = machine.user ("Bank/New.nvpreset");
        // A successful save makes the new file the current preset and clears the dirty flag set by
        // the gain change.
        EXPECT_EQ (manager->getCurrentPreset(), saved.getFullPathName());
        EXPECT_FALSE (manager->isDirty());
        EXPECT_EQ (savedGain (saved), 33.0);
        // The manager's user-preset list picks the file up, so the dialog's save is known without
        // a rescan by the test.
        EXPECT_TRUE (manager->getUserPresets().contains (saved.getFullPathName()));
    }

    TEST_F (SaveDialog, AFailedWriteIsShownAndKeepsTheOldFile)
    {
        selectBank (machine.user ("Bank"));
        const auto existing = machine.user ("Bank/A.nvpreset");
        const auto oldText = existing.loadFileAsString();
        // The author is set before the folder locks, so the check that it is still "Before" shows
        // a failed save does not apply the typed "After".
        manager->setAuthor ("Before");
        machine.setGain (77.0);

        // Built after oldText is read, and destroyed at the end of the test body, so the folder is
        // writable again before TearDown and the fixture clean up.
        const ScopedReadOnlyFolder readOnly (machine.user ("Bank"));
        if (! readOnly.works)
            GTEST_SKIP() << "this file system lets the folder be written anyway";

        for (const auto* name : { "A", "B" })
        {
            SCOPED_TRACE (name);
            // A slow machine may still be rescanning the banks after the first attempt.
            ASSERT_TRUE (waitFor ([&] { return dialog->getBankTree().getSelectedFolder() == machine.user ("Bank"); }));
            type (editor ("nameEditor"), name);
            type (editor ("authorEditor"), "After");
            click (button ("saveButton"));

            // Only A already exists, so only A goes through the replace prompt; B fails on a plain
            // save.
            if (juce::String (name) == "A")
                click (button ("replaceButton"));

            EXPECT_EQ (dialog->getState(), SavePresetComponent::messageState);
            EXPECT_EQ (messageText(), "The preset could not be saved!");
            EXPECT_TRUE (hint().isNotEmpty());
            EXPECT_EQ (finished.count, 0);
            EXPECT_EQ (existing.loadFileAsString(), oldText);
            EXPECT_FALSE (machine.user ("Bank/B.nvpreset").exists());
            EXPECT_EQ (manager->getAuthor(), "Before");
            click (button ("okButton"));
            EXPECT_EQ (dialog->getState(), SavePresetComponent::formState);
        }
    }

    struct HookedLookAndFeel : skelda::SkeldaLookAndFeel
    {
        // Fixed at 50, against the 51 the default rule gives at a height of 400, so the test can
        // tell the hook was used.
        int getCreateBankPanelHeight (SavePresetComponent&) override { return 50; }
    };

    TEST_F (SaveDialog, TheLookAndFeelsHooksAreUsedWhenItHasThem)
    {
        HookedLookAndFeel lf;
        dialog->setLookAndFeel (&lf);
        click (button ("newBankButton"));
        ASSERT_TRUE (waitFor ([&] { return dialog->getCreateBankComponent().getHeight() == 50; }));

        // A resize snaps the open panel to the new bottom edge at once.
        dialog->setSize (500, 300);
        // 300 - 50 = 250 puts the panel's top on the new bottom edge, across the full width of
        // 500.
        EXPECT_EQ (dialog->getCreateBankComponent().getBounds(), juce::Rectangle<int> (0, 250, 500, 50));
        // Reset before the local look and feel is destroyed.
        dialog->setLookAndFeel (nullptr);
    }

    // A new user's only bank is the one program changes read: the dialog makes "User" and selects it, so that the first
    // save works, and chooses it again the next time. A user who made banks of their own chooses among them.
    TEST (SaveDialogInTheEditor, AFreshHomeSavesIntoAUserBankMadeForIt)
    {
        testing_support::EditorHarness h;
        const auto userRoot = h.processor.getPresetManager().getUserRoot();
        const auto userBank = userRoot.getChildFile (SavePresetComponent::userBankName);
        const auto saveWindow = skelda::PluginWindowsHolder::Kind::savePreset;
        // The check needs a home where the user bank does not exist yet.
        ASSERT_FALSE (userBank.exists());

        for (const auto* name : { "First", "Second" })
        {
            SCOPED_TRACE (name);
            // Opens the save dialog the way the header's save-as menu item does.
            h.editor->getHeader().presetsMenuItemChosen (skelda::PluginHeaderComponent::saveAsId);
            auto& holder = h.editor->getWindowsHolder();
            auto& dialog = dynamic_cast<SavePresetComponent&> (holder.getContent (saveWindow));
            // The dialog creates the user bank and selects it by itself; nothing in the test makes
            // the folder.
            ASSERT_TRUE (waitFor ([&] { return dialog.getBankTree().getSelectedFolder() == userBank; }));

            // There is no fixture here, so the editor and button are driven directly, draining the
            // message queue after each step as the fixture helpers do.
            dynamic_cast<juce::TextEditor*> (findChild (dialog, "nameEditor"))->setText (name, true);
            ASSERT_TRUE (deliverPostedMessages());
            dynamic_cast<juce::Button*> (findChild (dialog, "saveButton"))->triggerClick();
            ASSERT_TRUE (deliverPostedMessages());

            EXPECT_EQ (dialog.getState(), SavePresetComponent::formState);
            EXPECT_TRUE (userBank.getChildFile (juce::String (name) + ".nvpreset").existsAsFile());
            // A successful save closes the save window.
            EXPECT_FALSE (holder.getWindow (saveWindow).isShown());
            // Reopening the editor gives the second round a fresh dialog, which must pick the user
            // bank again.
            h.close();
            h.open();
        }

        ASSERT_TRUE (userBank.deleteRecursively());
        ASSERT_TRUE (userRoot.getChildFile ("Mine").createDirectory());
        h.editor->getHeader().presetsMenuItemChosen (skelda::PluginHeaderComponent::saveAsId);
        auto& tree = dynamic_cast<SavePresetComponent&> (h.editor->getWindowsHolder().getContent (saveWindow)).getBankTree();
        // Waits for the rebuilt tree to list its two sub items before checking the selection.
        ASSERT_TRUE (waitFor ([&] { return tree.getTree().getRootItem() != nullptr && tree.getTree().getRootItem()->getNumSubItems() == 2; }));
        EXPECT_FALSE (userBank.exists());
        // With a bank of the user's own present, the dialog does not create the user bank again
        // and leaves nothing selected.
        EXPECT_EQ (tree.getSelectedFolder(), juce::File());
    }
}
