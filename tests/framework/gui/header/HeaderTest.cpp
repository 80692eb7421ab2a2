// The header through its real buttons and menus: preset walking, A/B, undo and redo, the modified mark, the clipboard.
#include "support/gui/EditorHarness.h"

#include "framework/gui/windows/SavePresetWindow.h"
#include "framework/lookandfeel/Contrast.h"
#include "framework/state/StateClipboard.h"

using namespace nv::corvel;

using namespace testing_support;
using Kind = skelda::PluginWindowsHolder::Kind;

namespace
{
    // The source tree's presets. Only two banks, init and one sample are copied out of them, and
    // the save test overwrites a copy rather than these files.
    const juce::File sourcePresets = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets");

    /** Private folders holding two factory banks and init, one designers' bank and two user banks, installed before
        the processor reads them. */
    struct InstalledPresets
    {
        // Factory presets go under system/…/presets, with the designers' folder beside them, and
        // user presets go under data/…/presets, all relative to root. The user tree ends up with
        // two banks, Mine holding U1 and U2 and Other holding U3, and the ring and menu tests
        // count on that.
        explicit InstalledPresets (const juce::File& root)
        {
            const auto system = root.getChildFile ("system/Nuvara/Corvel");
            factory = system.getChildFile ("presets");
            designers = system.getChildFile ("DesignersPresets");
            user = root.getChildFile ("data/Nuvara/Corvel/presets");

            for (auto bank : { "Glass", "Metals and Bells" })
                sourcePresets.getChildFile (bank).copyDirectoryTo (factory.getChildFile (bank));

            sourcePresets.getChildFile ("init.nvpreset").copyFileTo (factory.getChildFile ("init.nvpreset"));
            // The four extra presets are copies of this one file and differ only in name, so a
            // test that needs changed values makes the change after loading.
            const auto anyPreset = factory.getChildFile ("Glass").findChildFiles (juce::File::findFiles, false, "*.nvpreset")[0];

            for (auto [folder, name] : { std::pair (designers.getChildFile ("Guest"), "Designed"), std::pair (user.getChildFile ("Mine"), "U1"),
                                         std::pair (user.getChildFile ("Mine"), "U2"), std::pair (user.getChildFile ("Other"), "U3") })
            {
                // Mine appears twice; creating a folder that already exists does no harm, and the
                // copy then writes into it.
                folder.createDirectory();
                anyPreset.copyFileTo (folder.getChildFile (juce::String (name) + ".nvpreset"));
            }
        }

        juce::File factory, designers, user;
    };

    // Members are built in declaration order: the GUI initialiser first, folders before installed
    // (which reads folders.root), and installed before the processor reads the presets. The editor
    // is declared last, so it is destroyed first, while its processor still exists.
    struct HeaderFixture : ::testing::Test
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        PrivateFolders folders;
        InstalledPresets installed { folders.root };
        CorvelProcessor processor;
        std::unique_ptr<CorvelEditor> editor;

        HeaderFixture() { open(); }

        void open()
        {
            // The old editor is destroyed before the processor makes a new one, so two editors
            // never exist at once. Reopening this way is how the tests imitate a host closing and
            // reopening the window.
            editor.reset();
            editor.reset (dynamic_cast<CorvelEditor*> (processor.createEditor()));
            editor->addToDesktop (0);
            editor->setTopLeftPosition (40, 40);
            editor->setVisible (true);
            runMessageLoop (50);
        }

        skelda::PluginHeaderComponent& header() { return editor->getHeader(); }
        skelda::PresetFileManager& presets() { return processor.getPresetManager(); }
        // The name comes from the file, e.g. a current path ending in Mine/U1.nvpreset gives U1.
        juce::String current() { return juce::File (presets().getCurrentPreset()).getFileNameWithoutExtension(); }

        // Arrows show only while the mouse is over the header, as a user reaches them.
        void click (juce::Button* button)
        {
            // An ASSERT inside a helper ends only the helper; the calling test carries on and
            // reports the failure.
            ASSERT_NE (button, nullptr);
            auto mouse = MouseDriver (*editor);
            mouse.move (header(), { 2.0f, 2.0f });
            // They fade in; a loaded machine shows them later.
            ASSERT_TRUE (waitFor ([button] { return button->isShowing(); })) << button->getName();
            mouse.click (*button, button->getLocalBounds().getCentre().toFloat());
            // The header hears of undo changes and loads through the message queue.
            ASSERT_TRUE (deliverPostedMessages());
        }

        void load (const juce::File& file)
        {
            // Passing the undo manager makes the load an undo step. The undo tests and the ring
            // test's final undo rely on that.
            ASSERT_TRUE (presets().loadPresetFile (file, &processor.getUndoManager()));
            ASSERT_TRUE (deliverPostedMessages());
        }
        float width() { return (float) processor.getParams().width->getValue(); }
        // Sets the value as a host would, with no undo manager given, unlike the edit lambda
        // further down, which passes one.
        void setWidth (double percent) { processor.getParams().width->setValue (skelda::Param::fromHost, nullptr, percent); }
    };
}

// The presets menu and the clipboard menu wear the theme, as the curve and MIDI menus do.
TEST_F (HeaderFixture, ItsMenusTakeTheThemesColours)
{
    struct Case
    {
        CorvelEditor::Theme theme;
        juce::uint32 background, text;
    };

    // Scans the desktop's top-level components for a showing one named "menu", and returns nullptr
    // while none is found.
    const auto shownMenu = []() -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isShowing())
                return c;

        return nullptr;
    };

    // The expected menu background and text for each theme, as ARGB values compared exactly.
    for (const auto& c : { Case { CorvelEditor::Theme::light, 0xffe6e6e6, 0xff222222 }, Case { CorvelEditor::Theme::dark, 0xff191919, 0xffaeaeae } })
    {
        editor->setTheme (c.theme);

        // A left click on the preset name opens the presets menu; a right click opens the
        // clipboard menu.
        for (const auto clipboard : { false, true })
        {
            SCOPED_TRACE (juce::String (c.theme == CorvelEditor::Theme::light ? "light" : "dark") + (clipboard ? ", clipboard menu" : ", presets menu"));
            auto& button = *header().getButtons().presetName;
            MouseDriver mouse (*editor);
            mouse.down (button, button.getLocalBounds().getCentre().toFloat(), clipboard ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
            mouse.up (button, button.getLocalBounds().getCentre().toFloat());

            juce::Component* menu = nullptr;
            // The menu may not show at once, so it is polled for; the lambda also keeps the menu
            // it found.
            ASSERT_TRUE (waitFor ([&] { return (menu = shownMenu()) != nullptr; }));
            const auto background = menu->findColour (juce::PopupMenu::backgroundColourId);
            EXPECT_EQ (background.getARGB(), c.background);
            EXPECT_EQ (menu->findColour (juce::PopupMenu::textColourId).getARGB(), c.text);
            // Headings are not checked for an exact colour, only for a contrast ratio of at least
            // 4.5 against the background.
            EXPECT_GE (skelda::contrast::ratio (menu->findColour (juce::PopupMenu::headerTextColourId), background), 4.5) << "section headings";

            juce::PopupMenu::dismissAllActiveMenus();
            // Waiting until the menu is gone stops the next case from finding this menu instead of
            // its own.
            ASSERT_TRUE (waitFor ([&] { return shownMenu() == nullptr; }));
        }
    }
}

TEST_F (HeaderFixture, PreviousAndNextWalkUserFactoryAndDesignersAsOneRing)
{
    const auto& factoryList = presets().getFactoryPresets();
    ASSERT_FALSE (factoryList.isEmpty());

    struct Step
    {
        juce::File from;
        bool next;
        juce::String expected;
    };
    // The ring runs through the user presets in folder order, then the factory list in its order,
    // then the designers' preset, then back to the first user preset. For example, next from U3
    // lands on factory[0], next from the last factory preset lands on Designed, and next from
    // Designed wraps to U1. Previous runs the same ring backwards.
    const Step steps[] = {
        { installed.user.getChildFile ("Mine/U1.nvpreset"), true, "U2" },
        { installed.user.getChildFile ("Other/U3.nvpreset"), true, juce::File (factoryList[0]).getFileNameWithoutExtension() },
        { juce::File (factoryList[factoryList.size() - 1]), true, "Designed" },
        { installed.designers.getChildFile ("Guest/Designed.nvpreset"), true, "U1" },
        { installed.user.getChildFile ("Mine/U1.nvpreset"), false, "Designed" },
        { juce::File (factoryList[0]), false, "U3" },
    };

    for (const auto& step : steps)
    {
        load (step.from);
        click (step.next ? header().getButtons().next : header().getButtons().previous);
        EXPECT_EQ (current(), step.expected) << (step.next ? "next from " : "previous from ") << step.from.getFileName();
    }

    // A preset changed by the header's arrow is undone like any other load.
    processor.getUndoManager().undo();
    EXPECT_EQ (current(), juce::File (factoryList[0]).getFileNameWithoutExtension());
}

TEST_F (HeaderFixture, ABSwitchesTheLiveSideInOneUndoableStepAndCopiesIt)
{
    const auto b = [this] { return header().getButtons(); };
    // Width 20 is set before B goes live and 70 after, so the two sides hold distinct values: 20
    // on A and 70 on B.
    setWidth (20.0);
    click (b().b);
    EXPECT_FALSE (editor->getABSlots().isAActive());
    EXPECT_TRUE (b().b->getToggleState());
    setWidth (70.0);

    click (b().a);
    EXPECT_TRUE (editor->getABSlots().isAActive());
    // Switching restores that side's stored settings, so going back to A returns width to 20.
    EXPECT_NEAR (width(), 20.0f, 1e-3f);

    click (b().b); // clicking the side that is not live always swaps
    EXPECT_NEAR (width(), 70.0f, 1e-3f);
    EXPECT_TRUE (b().b->getToggleState());
    EXPECT_FALSE (b().a->getToggleState());

    // The switch to B was a single undo step; undoing it makes A live again with 20.
    processor.getUndoManager().undo();
    EXPECT_TRUE (editor->getABSlots().isAActive());
    EXPECT_TRUE (b().a->getToggleState()) << "the buttons follow an undone switch";
    EXPECT_NEAR (width(), 20.0f, 1e-3f);

    // Copy: the live A over B, so switching to B changes nothing.
    click (b().copy);
    // After the copy, B holds 20 as well, so making it live leaves width at 20 rather than 70.
    click (b().b);
    EXPECT_NEAR (width(), 20.0f, 1e-3f);
}

TEST_F (HeaderFixture, UndoAndRedoAreEnabledAndLabelledByWhatTheyWouldDo)
{
    const auto b = [this] { return header().getButtons(); };
    auto& undo = processor.getUndoManager();
    load (installed.user.getChildFile ("Mine/U1.nvpreset"));
    // Clearing the load's undo step leaves the history empty.
    undo.clearUndoHistory();
    // The buttons change only after the header is told; waitFor gives it that time before the
    // plain checks that follow.
    ASSERT_TRUE (waitFor ([&] { return ! b().undo->isEnabled() && ! b().redo->isEnabled(); })) << "the header did not hear of the cleared history";
    EXPECT_FALSE (b().undo->isEnabled());
    EXPECT_FALSE (b().redo->isEnabled());

    load (installed.user.getChildFile ("Mine/U2.nvpreset"));
    ASSERT_TRUE (undo.canUndo());
    EXPECT_TRUE (b().undo->isEnabled());
    // The tooltip contains the undo manager's own description of the step it would undo.
    EXPECT_TRUE (b().undo->getTooltip().contains (undo.getUndoDescription())) << b().undo->getTooltip();

    click (b().undo);
    EXPECT_EQ (current(), "U1");
    EXPECT_TRUE (b().redo->isEnabled());
    // The U2 load was the only step left, so once it is undone nothing remains to undo.
    EXPECT_FALSE (b().undo->isEnabled());

    click (b().redo);
    EXPECT_EQ (current(), "U2");

    // A disabled header (a modal window shows) disables both.
    header().setEnabled (false);
    EXPECT_FALSE (b().undo->isEnabled());
    header().setEnabled (true);
    EXPECT_TRUE (b().undo->isEnabled());
}

TEST_F (HeaderFixture, TheModifiedMarkAppearsOnAnEditAndClearsOnASave)
{
    load (installed.user.getChildFile ("Mine/U1.nvpreset"));
    // After a load, both the display name and the button show the bare preset name.
    EXPECT_EQ (header().getDisplayName(), "U1");
    EXPECT_EQ (header().getButtons().presetName->getButtonText(), "U1");

    setWidth (33.0);
    // An edit appends " *" to the name. The button may update later, hence the wait.
    ASSERT_TRUE (waitFor ([&] { return header().getButtons().presetName->getButtonText() == "U1 *"; })) << header().getButtons().presetName->getButtonText();
    EXPECT_EQ (header().getButtons().presetName->getButtonText(), "U1 *");

    // An editor opened again, as hosts do, shows the mark as well (it showed "U1").
    open();
    ASSERT_TRUE (waitFor ([&] { return header().getButtons().presetName->getButtonText() == "U1 *"; })) << header().getButtons().presetName->getButtonText();

    // "Save" on a user preset asks, then overwrites it.
    header().presetsMenuItemChosen (skelda::PluginHeaderComponent::saveId);
    auto& window = editor->getWindowsHolder().getWindow (Kind::updatePreset);
    ASSERT_TRUE (window.isShown());
    // The dialog's second button confirms the overwrite; the mark clears only once the save has
    // gone through.
    editor->getWindowsHolder().getUpdatePresetDialog().getSecondButton().triggerClick();
    ASSERT_TRUE (waitFor ([&] { return ! window.isShown() && header().getButtons().presetName->getButtonText() == "U1"; }))
        << header().getButtons().presetName->getButtonText();
    EXPECT_FALSE (window.isShown());
    EXPECT_EQ (header().getButtons().presetName->getButtonText(), "U1");
    EXPECT_FALSE (presets().isDirty());
}

TEST_F (HeaderFixture, TheMenuListsInitActionsAndEveryRootAndLoadsByItem)
{
    const auto& menu = header().getPresetsMenu();
    juce::StringArray items, headers;
    int initId = 0, firstU1 = 0;

    // Walks submenus too. Section headers are collected separately, and items with id 0, which
    // choose nothing, are left out of the item list.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();

        if (item.isSectionHeader)
            headers.add (item.text);
        else if (item.itemID != 0)
            items.add (item.text);

        if (item.text == "Init")
            initId = item.itemID;

        if (item.text == "U1")
            firstU1 = item.itemID;
    }

    EXPECT_EQ (headers, juce::StringArray ({ "USER Presets:", "FACTORY Presets:", "DESIGNERS Presets:" }));
    EXPECT_EQ (initId, skelda::PluginHeaderComponent::initId);
    EXPECT_EQ (firstU1, 6) << "with Init, presets start at 6, the user's first";
    // The factory folder's init.nvpreset is offered only as the Init item, not again in the
    // factory list.
    EXPECT_FALSE (items.contains ("init")) << "init is not listed among the factory presets";

    header().presetsMenuItemChosen (firstU1);
    EXPECT_EQ (current(), "U1");
    header().presetsMenuItemChosen (skelda::PluginHeaderComponent::initId);
    // The Init item loads the file init.nvpreset, hence the lower-case name.
    EXPECT_EQ (current(), "init");
}

TEST_F (HeaderFixture, AProductsOwnItemsFollowTheFreezerAndRunTheirActionWithoutMovingThePresets)
{
    int runs = 0;
    // The action only counts its runs, so the test can see that it ran once and loaded nothing.
    header().addProductMenuItem ("Listen...", [&runs] { ++runs; });
    juce::StringArray items;
    int listenId = 0, firstU1 = 0;

    for (juce::PopupMenu::MenuItemIterator it (header().getPresetsMenu(), true); it.next();)
    {
        const auto& item = it.getItem();

        if (item.itemID != 0)
            items.add (item.text);

        // Keeps the id of the last item whose text matches; other items leave it unchanged.
        listenId = item.text == "Listen..." ? item.itemID : listenId;
        firstU1 = item.text == "U1" ? item.itemID : firstU1;
    }

    // After the frame's own items and any the product added before, ahead of the presets, whose ids stay put.
    EXPECT_GT (items.indexOf ("Listen..."), items.indexOf ("Freezer..."));
    EXPECT_LT (items.indexOf ("Listen..."), items.indexOf ("U1"));
    EXPECT_EQ (firstU1, 6);

    const auto before = current();
    header().presetsMenuItemChosen (listenId);
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (current(), before) << "the product's item loads no preset";
}

TEST_F (HeaderFixture, SaveOnAFactoryPresetOpensTheSaveDialogWithItsName)
{
    const juce::File factoryPreset (presets().getFactoryPresets()[0]);
    load (factoryPreset);
    EXPECT_FALSE (header().isCurrentPresetWritable());

    header().presetsMenuItemChosen (skelda::PluginHeaderComponent::saveId);
    auto& window = dynamic_cast<skelda::SavePresetWindow&> (editor->getWindowsHolder().getWindow (Kind::savePreset));
    EXPECT_TRUE (window.isShown());
    // The dialog proposes the factory preset's own name as the new preset's name.
    EXPECT_EQ (window.getProposedName(), factoryPreset.getFileNameWithoutExtension());
    EXPECT_FALSE (editor->getWindowsHolder().getWindow (Kind::updatePreset).isShown()) << "nothing is written to the factory folder";
}

TEST_F (HeaderFixture, TheWholeStateTravelsThroughTheSystemClipboard)
{
    load (installed.user.getChildFile ("Mine/U1.nvpreset"));
    setWidth (42.0);
    // Copying puts the whole state on the system clipboard as text, and that text names the width
    // parameter.
    header().clipboardMenuItemChosen (skelda::PluginHeaderComponent::copyToClipboardId);
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("width"));

    // Into another instance.
    CorvelProcessor other;
    std::unique_ptr<CorvelEditor> otherEditor (dynamic_cast<CorvelEditor*> (other.createEditor()));
    otherEditor->getHeader().clipboardMenuItemChosen (skelda::PluginHeaderComponent::pasteFromClipboardId);
    EXPECT_NEAR ((float) other.getParams().width->getValue(), 42.0f, 1e-3f);

    // Damaged text: refused with a message, nothing changed.
    juce::SystemClipboard::copyTextToClipboard ("<Corvel><PARAM id=\"width\" value=\"10\"");
    // Width is set after the bad text is copied, so 55 is the value a refused paste must keep.
    setWidth (55.0);
    header().clipboardMenuItemChosen (skelda::PluginHeaderComponent::pasteFromClipboardId);
    EXPECT_NEAR (width(), 55.0f, 1e-3f);
    EXPECT_TRUE (editor->getWindowsHolder().getWindow (Kind::message).isShown());
    EXPECT_FALSE (editor->getWindowsHolder().getLastMessage().isEmpty());
}

// Pasted settings are no preset here: they show by the name they were copied under, as modified. A text that names
// nothing (copied by an older version) leaves the current preset's name, modified.
TEST_F (HeaderFixture, PastedSettingsGoByTheNameTheyWereCopiedUnder)
{
    const auto shown = [this] { return header().getButtons().presetName->getButtonText(); };
    load (installed.user.getChildFile ("Mine/U1.nvpreset"));
    setWidth (42.0);
    header().clipboardMenuItemChosen (skelda::PluginHeaderComponent::copyToClipboardId);
    const auto copied = juce::SystemClipboard::getTextFromClipboard();

    load (installed.user.getChildFile ("Other/U3.nvpreset"));
    header().clipboardMenuItemChosen (skelda::PluginHeaderComponent::pasteFromClipboardId);
    // The pasted state came from U1 with width 42, so the name shows as U1 with the mark even
    // though U3 was loaded.
    EXPECT_TRUE (waitFor ([&] { return shown() == "U1 *"; })) << shown();
    EXPECT_NEAR (width(), 42.0f, 1e-3f);
    // The current preset path is cleared, since no file on disk holds these settings.
    EXPECT_TRUE (presets().getCurrentPreset().isEmpty()) << "no file holds the pasted settings";

    load (installed.user.getChildFile ("Other/U3.nvpreset"));
    // Removing the name attribute, together with its value U1, gives a text that names nothing;
    // the name then stays U3, with the mark.
    juce::SystemClipboard::copyTextToClipboard (copied.replace (juce::String (skelda::StateClipboard::nameAttribute) + "=\"U1\"", {}));
    header().clipboardMenuItemChosen (skelda::PluginHeaderComponent::pasteFromClipboardId);
    EXPECT_TRUE (waitFor ([&] { return shown() == "U3 *"; })) << shown();
}

// The mark follows the settings, not the steps: undone back to the preset's values, or moved back to them by hand,
// they are the preset again.
TEST_F (HeaderFixture, SettingsBackAtThePresetsOwnValuesLoseTheModifiedMark)
{
    const auto shown = [this] { return header().getButtons().presetName->getButtonText(); };
    auto& undo = processor.getUndoManager();
    auto& param = *processor.getParams().width;
    load (installed.user.getChildFile ("Mine/U1.nvpreset"));
    const auto own = param.getValue();
    // Each edit opens its own transaction, so the two edits below are two undo steps, not one.
    const auto edit = [&] (double value) {
        undo.beginNewTransaction();
        param.setValue (skelda::Param::fromEditor, &undo, value);
    };

    edit (own + 25.0);
    edit (own + 30.0);
    ASSERT_TRUE (waitFor ([&] { return shown() == "U1 *"; })) << shown();

    // One undo leaves width at own + 25, which is still not the preset's value. The second undo
    // brings it back to own, and the mark goes.
    click (header().getButtons().undo);
    EXPECT_TRUE (presets().isDirty()) << "one step back is still not the preset";
    click (header().getButtons().undo);
    EXPECT_TRUE (waitFor ([&] { return shown() == "U1"; })) << shown();
    EXPECT_FALSE (presets().isDirty());

    // Redo moves width to own + 25 again, so the mark returns.
    click (header().getButtons().redo);
    EXPECT_TRUE (waitFor ([&] { return shown() == "U1 *"; })) << shown();

    // Setting own again as a new edit also clears the mark: the mark compares values, not the undo
    // history.
    edit (own);
    EXPECT_TRUE (waitFor ([&] { return shown() == "U1"; })) << shown();
}
