/*
 * Tests the tabbed preset browser over factory, designers' and user banks that a PresetMachine
 * fixture writes to temporary folders. Each test writes preset files, opens a manager over them
 * with open(), and shows a browser built on that manager on the desktop. The static
 * PresetsTable::revealFile hook is replaced so that reveal requests are recorded instead. Many
 * checks wait with waitFor, because tree scans, table rebuilds, search changes and dialog clicks
 * arrive through the message queue. The tests cover which tabs appear, layout of bank names and
 * the search icon, bank listing, search, rename, delete, per-tab editing rights, loading by click
 * or key, following loads from elsewhere, listener threading and reading preset information.
 */
#include "framework/gui/presets/PresetsBrowserTabbedComponent.h"
#include "framework/lookandfeel/PluginWindowsLookAndFeel.h"
#include "framework/state/PresetFileManagerFixture.h"
#include "framework/utils/PlatformPaths.h"
#include "support/gui/EditorHarness.h"

#include <map>

using presets_test::PresetMachine;
using skelda::PresetsBrowserComponent;
using skelda::PresetsBrowserTabbedComponent;
using skelda::PresetsTable;
using testing_support::runMessageLoop;
using testing_support::waitFor;

namespace
{
    // Table rows are full paths; this keeps only each file's name without extension, in table
    // order.
    juce::StringArray rowNames (PresetsTable& table)
    {
        juce::StringArray names;

        for (const auto& path : table.getModel().getRows())
            names.add (juce::File (path).getFileNameWithoutExtension());

        return names;
    }
} // namespace

/** Factory, designers' and user banks in temporary folders, and a browser over them on the desktop. */
struct PresetsBrowserTest : testing::Test
{
    PresetsBrowserTest()
    {
        // The previous hook has already been saved in previousReveal, since member initialisers
        // run before this body.
        PresetsTable::revealFile = [this] (const juce::File& f) { revealed.add (f); };
    }

    ~PresetsBrowserTest() override
    {
        // The browser is destroyed while the fixture's reveal recorder is still installed, and the
        // previous hook is put back after it.
        browser.reset();
        PresetsTable::revealFile = previousReveal;
    }

    // Each preset gets its own gain (Deep 10, Round 20, Glass 30, Metal 40, One 50, Two 60), so
    // machine.gain() shows which one was loaded last.
    void writeFactoryAndUser (bool withDesigners = true)
    {
        PresetMachine::writePreset (machine.factory ("Bass/Deep.nvpreset"), 10.0);
        PresetMachine::writePreset (machine.factory ("Bass/Round.nvpreset"), 20.0);
        PresetMachine::writePreset (machine.factory ("Bells/Glass.nvpreset"), 30.0);

        if (withDesigners)
            PresetMachine::writePreset (machine.designer ("Ann/Metal.nvpreset"), 40.0);

        PresetMachine::writePreset (machine.user ("Mine/One.nvpreset"), 50.0);
        PresetMachine::writePreset (machine.user ("Mine/Two.nvpreset"), 60.0);
    }

    PresetsBrowserTabbedComponent& open (int flags = PresetsBrowserTabbedComponent::allTabs)
    {
        browser.reset(); // it listens to the manager that open() replaces
        machine.open();
        // The browser is laid out at 800x500 and shown on the desktop; the message loop runs
        // before returning so its first layout and scans can proceed.
        browser = std::make_unique<PresetsBrowserTabbedComponent> (*machine.manager, &machine.undo, 2, flags);
        browser->setBounds (0, 0, 800, 500);
        browser->addToDesktop (0);
        browser->setVisible (true);
        runMessageLoop (30);
        return *browser;
    }

    PresetsBrowserComponent& tab (int flag)
    {
        // Fails the test, but does not stop it, when the browser has no tab for the flag.
        auto* t = browser->getRootTab (flag);
        EXPECT_NE (t, nullptr);
        return *t;
    }

    juce::String path (const juce::File& f) const { return f.getFullPathName(); }

    const juce::ScopedJuceInitialiser_GUI gui;
    PresetMachine machine;
    std::unique_ptr<PresetsBrowserTabbedComponent> browser;
    const std::function<void (const juce::File&)> previousReveal = PresetsTable::revealFile;
    juce::Array<juce::File> revealed;
};

TEST_F (PresetsBrowserTest, ShowsATabPerRootHoldingPresetsThenRecent)
{
    struct Case
    {
        bool designers, user;
        int flags;
        const char* tabs;
    };

    for (const auto& c : { Case { true, true, 15, "factory designers user recent" },
                           Case { false, true, 15, "factory user recent" },
                           Case { true, false, 15, "factory designers recent" },
                           Case { true, true, 12, "user recent" },
                           Case { true, true, 7, "factory designers user" } })
    {
        // All three roots are emptied before each case so files from the previous case cannot add
        // a tab.
        machine.options.factoryRoot.deleteRecursively();
        machine.options.designerRoot.deleteRecursively();
        machine.options.userRoot.deleteRecursively();
        writeFactoryAndUser (c.designers);

        // Removing "Mine" leaves the user root with no presets, which is expected to drop the user
        // tab.
        if (! c.user)
            machine.options.userRoot.getChildFile ("Mine").deleteRecursively();

        open (c.flags);
        // The expected tab names are taken from each case, with "recent" always last when it is
        // shown.
        EXPECT_EQ (browser->getTabNames().joinIntoString (" "), c.tabs) << c.flags << (c.designers ? " designers" : "") << (c.user ? " user" : "");

        for (int i = 0; i < browser->getNumTabs(); ++i)
            EXPECT_NE (dynamic_cast<skelda::GenericComponentAnimator*> (browser->getTabbedButtonBar().getTabButton (i)), nullptr) << "tab buttons are animated";
    }
}

// At the browser window's smallest size, each bank's row gives its name the room the look-and-feel needs to draw it
// whole: "Woods and Membranes" was squeezed sideways into a quarter of the browser.
TEST_F (PresetsBrowserTest, BankNamesShowWholeAtTheSmallestBrowser)
{
    // Three factory banks, one of which, "Woods and Membranes", has the long name this test is
    // about.
    for (const auto* preset : { "Glass/One.nvpreset", "Metals and Bells/One.nvpreset", "Woods and Membranes/One.nvpreset" })
        PresetMachine::writePreset (machine.factory (preset), 10.0);

    skelda::PluginWindowsLookAndFeel look;
    open (PresetsBrowserTabbedComponent::factoryTab);
    browser->setLookAndFeel (&look);
    browser->setSize (590, 290);

    auto& tree = tab (PresetsBrowserTabbedComponent::factoryTab).getTree().getTree();
    // The tree fills after its scan, so the check waits until all three bank rows exist.
    ASSERT_TRUE (waitFor ([&tree] { return tree.getNumRowsInTree() == 3; }));

    for (int i = 0; i < tree.getNumRowsInTree(); ++i)
    {
        auto* row = tree.getItemOnRow (i);
        const auto name = juce::File (row->getUniqueName()).getFileName();
        // Each row's width must reach what the look-and-feel reports it needs for that name at the
        // tree's item height.
        EXPECT_GE (row->getItemPosition (false).getWidth(), look.getFileBrowserRowWidth (name, tree.getItemHeight())) << name;
    }

    // The look-and-feel is a local that dies before the fixture's browser, so the browser stops
    // using it first.
    browser->setLookAndFeel (nullptr);
}

// The magnifier drawn left of the search field stays there through tab switches and new sizes (it used to vanish
// after the first switch: a second layout moved it by its own transform).
TEST_F (PresetsBrowserTest, TheMagnifierStaysBesideTheSearchFieldThroughTabSwitches)
{
    writeFactoryAndUser();
    open();
    auto* magnifier = dynamic_cast<juce::DrawablePath*> (testing_support::findChild (*browser, "presetsSearchIcon"));
    ASSERT_NE (magnifier, nullptr);
    // The icon's drawable bounds are mapped into browser coordinates, so any transform applied by
    // a layout shows up in the compared rectangle.
    const auto drawn = [&] { return browser->getLocalArea (magnifier, magnifier->getDrawableBounds()).toNearestInt(); };
    const auto field = browser->getSearchField().getBounds();
    const auto first = drawn();
    EXPECT_FALSE (first.isEmpty());
    // The icon must end at or before the field's left edge, start no more than two icon widths
    // before it, and lie within the tab bar's depth.
    EXPECT_LE (first.getRight(), field.getX());
    EXPECT_GE (first.getX(), field.getX() - 2 * first.getWidth());
    EXPECT_TRUE (first.getY() >= 0 && first.getBottom() <= browser->getTabBarDepth()) << first.toString();

    // Each tab is switched to twice, and the icon must not move on any switch.
    for (int i = 0; i < 2 * browser->getNumTabs(); ++i)
    {
        browser->setCurrentTabIndex ((browser->getCurrentTabIndex() + 1) % browser->getNumTabs());
        EXPECT_EQ (drawn(), first) << "after switching to " << browser->getCurrentTabName();
    }

    // Two sizes are applied, ending back at the opening 800x500, so the icon must come back to its
    // first position.
    browser->setSize (600, 400);
    browser->setSize (800, 500);
    EXPECT_EQ (drawn(), first) << "after two new sizes";
}

TEST_F (PresetsBrowserTest, SavingTheFirstUserPresetAddsTheUserTabBeforeRecent)
{
    writeFactoryAndUser (false);
    // With no user presets the browser opens with only the factory and recent tabs.
    machine.options.userRoot.getChildFile ("Mine").deleteRecursively();
    open();
    ASSERT_EQ (browser->getTabNames().joinIntoString (" "), "factory recent");

    // Saving into the still-missing "Mine" folder creates the first user preset and brings the
    // user tab in before "recent".
    ASSERT_TRUE (machine.manager->savePresetAs (machine.options.userRoot.getChildFile ("Mine"), "First").wasOk());

    EXPECT_EQ (browser->getTabNames().joinIntoString (" "), "factory user recent");
    EXPECT_EQ (browser->getCurrentTabName(), "user") << "the saved preset is loaded, which shows it";
    EXPECT_EQ (rowNames (tab (PresetsBrowserTabbedComponent::userTab).getTable()), juce::StringArray ("First"));
    EXPECT_EQ (tab (PresetsBrowserTabbedComponent::userTab).getTable().getSelectedPreset(), path (machine.user ("Mine/First.nvpreset")));
}

TEST_F (PresetsBrowserTest, ABankListsItsSubFoldersInPlaceInNaturalOrderAndOnlyValidPresets)
{
    // Natural order sorts "a 2" before "a 10", and files in sub-folders sort by their relative
    // path among the bank's own files, so "Bass/Deeper/y" comes before "Bass/x". Files and folders
    // whose names start with a dot are left out.
    for (const char* name : { "Bank/a 10.nvpreset", "Bank/c.nvpreset", "Bank/a 2.nvpreset", "Bank/Bass/x.nvpreset", "Bank/Bass/Deeper/y.nvpreset", "Bank/.hidden.nvpreset", "Bank/.secret/z.nvpreset" })
        PresetMachine::writePreset (machine.user (name), 1.0);

    // A preset written with a different third argument and a file that is not XML are both written
    // into the bank but must not be listed.
    PresetMachine::writePreset (machine.user ("Bank/alien.nvpreset"), 1.0, "SomeoneElse");
    ASSERT_TRUE (machine.user ("Bank/notes.nvpreset").replaceWithText ("not xml"));
    auto& manager = machine.open();

    juce::StringArray names;

    for (const auto& p : PresetsBrowserComponent::listBank (manager, machine.user ("Bank")))
        names.add (juce::File (p).getRelativePathFrom (machine.user ("Bank")));

    EXPECT_EQ (names.joinIntoString (","), "a 2.nvpreset,a 10.nvpreset,Bass/Deeper/y.nvpreset,Bass/x.nvpreset,c.nvpreset");
    // A folder that does not exist lists nothing.
    EXPECT_TRUE (PresetsBrowserComponent::listBank (manager, machine.user ("Missing")).isEmpty());
}

TEST_F (PresetsBrowserTest, OneSearchFiltersEveryTabByNameThenByBankAndTheClearButtonEndsIt)
{
    writeFactoryAndUser();
    open();
    // Two is loaded before Deep, so the recent tab lists Deep first.
    machine.manager->loadPresetFile (machine.user ("Mine/Two.nvpreset"), nullptr);
    machine.manager->loadPresetFile (machine.factory ("Bass/Deep.nvpreset"), nullptr);

    auto& factory = tab (PresetsBrowserTabbedComponent::factoryTab).getTable();
    auto& user = tab (PresetsBrowserTabbedComponent::userTab).getTable();
    auto& recent = browser->getRecentTab()->getTable();
    // The recent tab is rebuilt through the message queue.
    ASSERT_TRUE (waitFor ([&] { return rowNames (recent).joinIntoString (",") == "Deep,Two"; })) << rowNames (recent).joinIntoString (",");
    // The factory and user tables are given whole-root listings, so every search case starts from
    // all of their presets.
    factory.setPresets (PresetsBrowserComponent::listBank (*machine.manager, machine.options.factoryRoot));
    user.setPresets (PresetsBrowserComponent::listBank (*machine.manager, machine.options.userRoot));
    ASSERT_EQ (rowNames (recent).joinIntoString (","), "Deep,Two");

    struct Case
    {
        const char* search;
        const char* factoryRows;
        const char* userRows;
        const char* recentRows;
    };

    // Matching ignores case and tries the preset name first and then the bank name: "o" matches
    // Round, One and Two by name; "bell" matches no name but finds Glass through its bank "Bells";
    // "mine" finds both user presets through their bank "Mine", and the recent tab keeps only Two
    // from them. An empty search shows every row again.
    for (const auto& c : { Case { "o", "Round", "One,Two", "Two" },
                           Case { "DEEP", "Deep", "", "Deep" },
                           Case { "bell", "Glass", "", "" },
                           Case { "mine", "", "One,Two", "Two" },
                           Case { "", "Deep,Round,Glass", "One,Two", "Deep,Two" } })
    {
        // The field tells of its change through the message queue.
        browser->getSearchField().setText (c.search, true);
        ASSERT_TRUE (waitFor ([&] {
            return rowNames (factory).joinIntoString (",") == c.factoryRows && rowNames (user).joinIntoString (",") == c.userRows
                   && rowNames (recent).joinIntoString (",") == c.recentRows;
        })) << c.search;
        EXPECT_EQ (rowNames (factory).joinIntoString (","), c.factoryRows) << c.search;
        EXPECT_EQ (rowNames (user).joinIntoString (","), c.userRows) << c.search;
        EXPECT_EQ (rowNames (recent).joinIntoString (","), c.recentRows) << c.search;
    }

    // A one-row search first, so that the clear button's effect shows as the factory table growing
    // back to three rows.
    browser->getSearchField().setText ("glass", true);
    ASSERT_TRUE (waitFor ([&] { return factory.getModel().getNumRows() == 1; }));
    ASSERT_EQ (factory.getModel().getNumRows(), 1);
    browser->getClearButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return browser->getSearchField().getText().isEmpty() && factory.getModel().getNumRows() == 3; })) << "the search was not cleared";
    EXPECT_EQ (browser->getSearchField().getText(), "");
    EXPECT_EQ (rowNames (factory).joinIntoString (","), "Deep,Round,Glass");
}

TEST_F (PresetsBrowserTest, RenameTakesAFreeNameAndRefusesATakenOrHostileOneLeavingTheTable)
{
    writeFactoryAndUser();
    open();
    auto& table = tab (PresetsBrowserTabbedComponent::userTab).getTable();
    // The user tab is made current and the message loop run, so that its table has cell components
    // to edit.
    browser->setCurrentTabIndex (browser->getTabIndexOf (&tab (PresetsBrowserTabbedComponent::userTab)));
    runMessageLoop (30);

    struct Case
    {
        const char* newName;
        bool accepted;
        const char* rowsAfter;
    };

    // Each pass renames the first row: a taken name and one with a path in it are refused and show
    // the refusal label; the row's own name is accepted but changes nothing; a free name renames
    // the file, and the rows become "Three,Two".
    for (const auto& c : { Case { "Two", false, "One,Two" },
                           Case { "../x", false, "One,Two" },
                           Case { "One", true, "One,Two" }, // unchanged name: nothing happens
                           Case { "Three", true, "Three,Two" } })
    {
        const auto one = table.getModel().getRows()[0];
        ASSERT_TRUE (table.startEditingName (one)) << c.newName;
        auto* label = dynamic_cast<juce::Label*> (table.getTableListBox().getCellComponent (skelda::PresetsTableModel::nameColumnId, 0));
        ASSERT_NE (label, nullptr);
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.newName, false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Return closes the editor through the message queue; the rename, or its refusal, follows through it again.
        ASSERT_TRUE (waitFor ([&] {
            auto* cell = dynamic_cast<juce::Label*> (table.getTableListBox().getCellComponent (skelda::PresetsTableModel::nameColumnId, 0));
            return cell != nullptr && ! cell->isBeingEdited() && rowNames (table).joinIntoString (",") == c.rowsAfter
                   && table.getRefusalLabel().isVisible() == ! c.accepted;
        })) << c.newName;
        // The cell is looked up again after the wait instead of keeping the pointer taken before
        // the rename.
        label = dynamic_cast<juce::Label*> (table.getTableListBox().getCellComponent (skelda::PresetsTableModel::nameColumnId, 0));
        ASSERT_NE (label, nullptr);

        EXPECT_EQ (rowNames (table).joinIntoString (","), c.rowsAfter) << c.newName;
        EXPECT_EQ (label->getText(), rowNames (table)[0]) << c.newName << ": the cell shows the file's name";
        EXPECT_EQ (table.getRefusalLabel().isVisible(), ! c.accepted) << c.newName;
        // No pass may create "x.nvpreset", either in the user root or beside the "Mine" folder.
        EXPECT_FALSE (machine.options.userRoot.getChildFile ("x.nvpreset").exists());
        EXPECT_FALSE (machine.user ("Mine").getSiblingFile ("x.nvpreset").exists());
    }

    EXPECT_TRUE (machine.user ("Mine/Three.nvpreset").existsAsFile());
    EXPECT_FALSE (machine.user ("Mine/One.nvpreset").exists());
    EXPECT_TRUE (machine.user ("Mine/Two.nvpreset").existsAsFile()) << "the taken name's file is untouched";
}

TEST_F (PresetsBrowserTest, DeleteAsksFirstAndOnlyOkMovesTheFileToTheTrash)
{
    writeFactoryAndUser();
    open();
    auto& table = tab (PresetsBrowserTabbedComponent::userTab).getTable();
    const auto one = machine.user ("Mine/One.nvpreset");

    // Deleting only opens a confirmation dialog; the file stays until that dialog is answered.
    table.performMenuItem (PresetsTable::deleteItemId, path (one));
    auto* dialog = table.getConfirmDialog();
    ASSERT_NE (dialog, nullptr);
    // The dialog is a child of the whole browser, centred on it, and the last child, so it is
    // drawn above the rest.
    EXPECT_EQ (dialog->getParentComponent(), browser.get()) << "an overlay of the whole browser";
    EXPECT_EQ (dialog->getBounds().getCentre(), browser->getLocalBounds().getCentre());
    EXPECT_EQ (browser->getChildren().getLast(), dialog) << "on top";
    EXPECT_EQ (dialog->getMessageLabel().getText(), "Move \"One\" to the trash?");

    // The first button cancels: the dialog goes away and the file and its row stay.
    dialog->getFirstButton().triggerClick();
    // The click, then the dialog's release, come through the message queue.
    ASSERT_TRUE (waitFor ([&] { return table.getConfirmDialog() == nullptr; })) << "the dialog stays";
    EXPECT_EQ (table.getConfirmDialog(), nullptr);
    EXPECT_TRUE (one.existsAsFile()) << "cancel keeps the file";
    EXPECT_EQ (rowNames (table).joinIntoString (","), "One,Two");

    table.performMenuItem (PresetsTable::deleteItemId, path (one));
    ASSERT_NE (table.getConfirmDialog(), nullptr);
    // The second button confirms: the row disappears, and the file is moved to the "files" folder
    // of the platform trash.
    table.getConfirmDialog()->getSecondButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return table.getConfirmDialog() == nullptr && rowNames (table).joinIntoString (",") == "Two"; }))
        << rowNames (table).joinIntoString (",");
    EXPECT_FALSE (one.exists());
    EXPECT_TRUE (skelda::PlatformPaths::getTrashFolder().getChildFile ("files/One.nvpreset").existsAsFile());
    EXPECT_EQ (rowNames (table).joinIntoString (","), "Two");
    // The manager's own list of user presets loses the deleted file too.
    EXPECT_EQ (machine.manager->getUserPresets(), presets_test::paths ({ machine.user ("Mine/Two.nvpreset") }));
}

TEST_F (PresetsBrowserTest, TheMenuAndNameCellOfferEditingOnlyForUserPresets)
{
    writeFactoryAndUser();
    open();

    struct Case
    {
        int tabFlag;
        juce::File file;
        bool editable;
    };

    for (const auto& c : { Case { PresetsBrowserTabbedComponent::factoryTab, machine.factory ("Bass/Deep.nvpreset"), false },
                           Case { PresetsBrowserTabbedComponent::designersTab, machine.designer ("Ann/Metal.nvpreset"), false },
                           Case { PresetsBrowserTabbedComponent::userTab, machine.user ("Mine/One.nvpreset"), true } })
    {
        auto& table = tab (c.tabFlag).getTable();
        std::map<int, bool> enabled;

        const auto menu = table.createMenu (path (c.file));

        // Menu entries with id 0 are skipped, so only real items are compared.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID != 0)
                enabled[it.getItem().itemID] = it.getItem().isEnabled;

        // Items 1 and 2 are enabled only for a user preset, while items 3 and 4 are enabled on
        // every tab.
        const std::map<int, bool> expected { { 1, c.editable }, { 2, c.editable }, { 3, true }, { 4, true } };
        EXPECT_EQ (enabled, expected) << c.file.getFileName();

        const auto row = table.getModel().getRows().indexOf (path (c.file));
        ASSERT_GE (row, 0);
        auto* name = dynamic_cast<juce::Label*> (table.getTableListBox().getCellComponent (skelda::PresetsTableModel::nameColumnId, row));
        auto* bank = dynamic_cast<juce::Label*> (table.getTableListBox().getCellComponent (skelda::PresetsTableModel::bankColumnId, row));
        ASSERT_TRUE (name != nullptr && bank != nullptr);
        // Only a user preset's name cell edits, and only on double-click; the bank cell is never
        // editable.
        EXPECT_EQ (name->isEditableOnDoubleClick(), c.editable);
        EXPECT_FALSE (name->isEditableOnSingleClick());
        EXPECT_FALSE (bank->isEditable());
        EXPECT_EQ (table.startEditingName (path (c.file)), c.editable);

        // Refused items do nothing even when asked for directly.
        table.performMenuItem (PresetsTable::deleteItemId, path (c.file));
        EXPECT_EQ (table.getConfirmDialog() != nullptr, c.editable);

        if (auto* dialog = table.getConfirmDialog())
            dialog->getFirstButton().triggerClick();

        ASSERT_TRUE (waitFor ([&] { return table.getConfirmDialog() == nullptr; })) << "the cancelled dialog stays";
        // Setting the default and revealing are allowed on every tab; the reveal lands in the
        // fixture's recorder.
        table.performMenuItem (PresetsTable::setDefaultItemId, path (c.file));
        EXPECT_EQ (machine.manager->getDefaultPreset(), path (c.file));
        table.performMenuItem (PresetsTable::revealItemId, path (c.file));
        ASSERT_FALSE (revealed.isEmpty());
        EXPECT_EQ (revealed.getLast(), c.file);
        EXPECT_TRUE (c.file.existsAsFile());
    }
}

TEST_F (PresetsBrowserTest, AClickLoadsThePresetUndoablyAndShowsItsInformation)
{
    writeFactoryAndUser();
    // The author is set on the root element and the description on the PARAMS child; the gain of
    // 70 shows when this preset is loaded.
    juce::XmlElement described ("Corvel");
    described.setAttribute ("author", "Ann");
    described.createNewChildElement ("PARAMS")->setAttribute ("gain", 70.0);
    described.getChildByName ("PARAMS")->setAttribute ("description", "bright and short");
    ASSERT_TRUE (described.writeTo (machine.factory ("Bass/Described.nvpreset")));
    open();
    // Deep is loaded first, with gain 10, so that undoing the click's load has a preset to go back
    // to.
    ASSERT_TRUE (machine.manager->loadPresetFile (machine.factory ("Bass/Deep.nvpreset"), nullptr));

    auto& factoryTab = tab (PresetsBrowserTabbedComponent::factoryTab);
    auto& table = factoryTab.getTable();
    browser->setCurrentTabIndex (browser->getTabIndexOf (&factoryTab));
    runMessageLoop (30);
    const auto row = table.getModel().getRows().indexOf (path (machine.factory ("Bass/Described.nvpreset")));
    ASSERT_GE (row, 0);
    auto* cell = table.getTableListBox().getCellComponent (skelda::PresetsTableModel::nameColumnId, row);
    ASSERT_NE (cell, nullptr);
    ASSERT_TRUE (cell->isShowing());

    testing_support::MouseDriver mouse (*browser);
    // A plain click on the name cell loads the preset at once, with gain 70, and records the load
    // so that undo can return to Deep.
    mouse.click (*cell, cell->getLocalBounds().getCentre().toFloat());
    // The load is at once; the table hears of it through the message queue.
    ASSERT_TRUE (waitFor ([&] { return table.getSelectedPreset() == path (machine.factory ("Bass/Described.nvpreset")); }));

    EXPECT_DOUBLE_EQ (machine.gain(), 70.0);
    EXPECT_EQ (machine.manager->getCurrentPreset(), path (machine.factory ("Bass/Described.nvpreset")));
    EXPECT_EQ (table.getSelectedPreset(), machine.manager->getCurrentPreset());

    using Info = skelda::PresetInfoComponent;
    auto& info = factoryTab.getInfo();
    // The info fields are brought up to date here before they are read; the name and the bank come
    // from the file's path.
    info.updateNow();
    EXPECT_EQ (info.getFieldText (Info::nameField), "Described");
    EXPECT_EQ (info.getFieldText (Info::bankField), "Bass");
    EXPECT_EQ (info.getFieldText (Info::authorField), "Ann");
    EXPECT_EQ (info.getFieldText (Info::descriptionField), "bright and short");

    ASSERT_TRUE (machine.undo.undo());
    EXPECT_DOUBLE_EQ (machine.gain(), 10.0);
    EXPECT_EQ (machine.manager->getCurrentPreset(), path (machine.factory ("Bass/Deep.nvpreset")));

    // Control-click opens the row's menu, as a right click does, and loads nothing.
    cell = table.getTableListBox().getCellComponent (skelda::PresetsTableModel::nameColumnId, row);
    ASSERT_NE (cell, nullptr);
    const auto centre = cell->getLocalBounds().getCentre().toFloat();
    // JUCE reads the keys from its record of the keyboard, not from the mouse event.
    const auto keys = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    mouse.click (*cell, centre);
    juce::ModifierKeys::currentModifiers = keys;
    EXPECT_DOUBLE_EQ (machine.gain(), 10.0) << "a control-click loaded the preset";
    // dismissAllActiveMenus() returning true shows that a menu was open; the gain staying at 10
    // shows that nothing was loaded.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a control-click opened no menu";

    // Return loads the selected row the same way.
    ASSERT_TRUE (table.selectPreset (path (machine.factory ("Bass/Round.nvpreset"))));
    // Return loads the selected Round preset, with gain 20, and that load is undone like a
    // click's.
    ASSERT_TRUE (table.getTableListBox().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_DOUBLE_EQ (machine.gain(), 20.0);
    ASSERT_TRUE (machine.undo.undo());
    EXPECT_DOUBLE_EQ (machine.gain(), 10.0);
}

TEST_F (PresetsBrowserTest, ALoadElsewhereSelectsTabBankAndRowButLeavesTheRecentTabAlone)
{
    writeFactoryAndUser();
    open();
    auto& user = tab (PresetsBrowserTabbedComponent::userTab);
    auto& factory = tab (PresetsBrowserTabbedComponent::factoryTab);
    browser->setCurrentTabIndex (browser->getTabIndexOf (&user));
    // The user tab is showing bank "Mine" when a factory preset is loaded from outside the
    // browser.
    user.getTree().selectFolder (machine.user ("Mine"));
    ASSERT_TRUE (waitFor ([&] { return user.getTree().getSelectedFolder() == machine.user ("Mine"); }));

    const auto glass = machine.factory ("Bells/Glass.nvpreset");
    ASSERT_TRUE (machine.manager->loadPresetFile (glass, nullptr));

    // The load switches to the factory tab, shows the "Bells" folder with Glass selected in row 0,
    // and the tree selects "Bells" once it has scanned.
    EXPECT_EQ (browser->getCurrentContentComponent(), &factory);
    EXPECT_EQ (factory.getShownFolder(), machine.factory ("Bells"));
    EXPECT_EQ (rowNames (factory.getTable()), juce::StringArray ("Glass"));
    EXPECT_EQ (factory.getTable().getSelectedPreset(), path (glass));
    EXPECT_EQ (factory.getTable().getTableListBox().getSelectedRow(), 0);
    EXPECT_TRUE (waitFor ([&] { return factory.getTree().getSelectedFolder() == machine.factory ("Bells"); })) << "the tree follows once scanned";

    // With the recent tab current, a load of a user preset does not switch tabs; the recent list
    // is rebuilt with the newest first, "Two,Glass", and Two is selected in it.
    browser->setCurrentTabIndex (browser->getTabIndexOf (browser->getRecentTab()));
    ASSERT_TRUE (machine.manager->loadPresetFile (machine.user ("Mine/Two.nvpreset"), nullptr));
    ASSERT_TRUE (waitFor ([&] {
        return rowNames (browser->getRecentTab()->getTable()).joinIntoString (",") == "Two,Glass"
               && browser->getRecentTab()->getTable().getSelectedPreset() == path (machine.user ("Mine/Two.nvpreset"));
    })) << rowNames (browser->getRecentTab()->getTable()).joinIntoString (",");
    EXPECT_EQ (browser->getCurrentContentComponent(), browser->getRecentTab());
    EXPECT_EQ (rowNames (browser->getRecentTab()->getTable()).joinIntoString (","), "Two,Glass") << "rebuilt on the message thread";
    EXPECT_EQ (browser->getRecentTab()->getTable().getSelectedPreset(), path (machine.user ("Mine/Two.nvpreset")));
}

TEST_F (PresetsBrowserTest, TheNavigatorThreadsFolderResultsReachTreeAndTableOnTheMessageThread)
{
    writeFactoryAndUser();
    // "Three" sits one level deeper, in "Mine/Deeper", so selecting its folder needs a scan of
    // "Mine" first.
    PresetMachine::writePreset (machine.user ("Mine/Deeper/Three.nvpreset"), 1.0);
    open();
    auto& user = tab (PresetsBrowserTabbedComponent::userTab);

    // Records each folder the tree announces and whether any announcement came off the message
    // thread.
    struct Recorder : skelda::PresetsBanksTreeComponent::Listener
    {
        void bankSelectionChanged (skelda::PresetsBanksTreeComponent*, const juce::File& folder) override
        {
            folders.add (folder);
            offMessageThread = offMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        juce::Array<juce::File> folders;
        bool offMessageThread = false;
    } recorder;

    user.getTree().addListener (&recorder);
    // With no bank selected the table lists the whole user root, with "Deeper/Three" sorted before
    // "One" by relative path.
    EXPECT_EQ (rowNames (user.getTable()).joinIntoString (","), "Three,One,Two") << "no bank selected: the whole root";

    // Two levels deep: the tree scans "Mine" on its thread before it can select "Deeper".
    user.getTree().selectFolder (machine.user ("Mine/Deeper"));
    ASSERT_TRUE (waitFor ([&] { return ! recorder.folders.isEmpty(); }));
    // The listener is removed before the local recorder goes out of scope, since the tree outlives
    // it.
    user.getTree().removeListener (&recorder);

    EXPECT_FALSE (recorder.offMessageThread);
    EXPECT_EQ (recorder.folders.getLast(), machine.user ("Mine/Deeper"));
    EXPECT_EQ (user.getShownFolder(), machine.user ("Mine/Deeper"));
    EXPECT_EQ (rowNames (user.getTable()), juce::StringArray ("Three"));
}

TEST (PresetInfoReading, TakesTheRootsAttributesFirstThenTheFirstChilds)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const juce::TemporaryFile temp (".nvpreset");

    struct Case
    {
        const char* xml;
        const char* author;
        const char* description;
    };

    // The root's author and description win over those of its first child; the child's are used
    // only when the root has none; a missing attribute gives an empty string; a file that is not
    // XML gives empty author and description.
    for (const auto& c : { Case { R"(<Corvel author="A" description="D"><PARAMS author="x" description="y"/></Corvel>)", "A", "D" },
                           Case { R"(<Corvel><PARAMS author="x" description="y"/></Corvel>)", "x", "y" },
                           Case { R"(<Corvel author="A"/>)", "A", "" },
                           Case { "not xml at all", "", "" } })
    {
        ASSERT_TRUE (temp.getFile().replaceWithText (c.xml));
        const auto info = skelda::PresetInfoComponent::readInfo (temp.getFile());
        // Whatever the content, the name is the file name without extension and the bank is the
        // name of the folder holding the file.
        EXPECT_EQ (info.name, temp.getFile().getFileNameWithoutExtension()) << c.xml;
        EXPECT_EQ (info.bank, temp.getFile().getParentDirectory().getFileName()) << c.xml;
        EXPECT_EQ (info.author, c.author) << c.xml;
        EXPECT_EQ (info.description, c.description) << c.xml;
    }
}
