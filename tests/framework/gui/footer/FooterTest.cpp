// The footer through its real buttons and menu: the MIDI switch and channel, learn mode, MIDI presets.
#include "support/gui/EditorHarness.h"

#include "plugin/gui/CorvelPrefsComp.h"

#include <algorithm>
#include <map>

using namespace nv::corvel;

using namespace testing_support;
using Footer = skelda::PluginFooterComponent;

namespace
{
    // The factory MIDI presets in the source tree; FooterFixture::install copies them into the
    // private factory folder.
    const juce::File sourceMidiPresets = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/midi");

    // Any of the three MIDI notifications adds to one shared counter, so a count of zero means
    // none of them fired.
    struct ProcessorEvents : skelda::PluginProcessor::Listener
    {
        void midiEnabledChanged (skelda::PluginProcessor*, bool) override { ++calls; }
        void midiChannelChanged (skelda::PluginProcessor*, int) override { ++calls; }
        void midiProgramChangeEnabledChanged (skelda::PluginProcessor*, bool) override { ++calls; }
        int calls = 0;
    };

    // The search walks submenus too. It returns a pointer into the menu's own item, or nullptr
    // when no item has that id; the tests dereference it without checking.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return &it.getItem();

        return nullptr;
    }

    // The texts come in menu order, with submenus included. Only ids from firstPresetId up to, but
    // not including, allChannelsId are kept, so the list holds the preset entries and leaves out
    // headings, channels and other items.
    juce::StringArray itemTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID >= Footer::firstPresetId && it.getItem().itemID < Footer::allChannelsId)
                texts.add (it.getItem().text);

        return texts;
    }

    /** The editor over private folders holding the factory MIDI presets and two user ones in a bank. */
    struct FooterFixture : ::testing::Test
    {
        // The members are built in declaration order. The folders and paths exist first, install()
        // copies the files while installed is initialised, and only then is processor constructed,
        // so it starts with the presets already on disk.
        const juce::ScopedJuceInitialiser_GUI gui;
        PrivateFolders folders;
        juce::File factory = folders.root.getChildFile ("system/Nuvara/Corvel/midi");
        juce::File user = folders.root.getChildFile ("data/Nuvara/Corvel/midi");
        bool installed = install();
        CorvelProcessor processor;
        std::unique_ptr<CorvelEditor> editor;

        FooterFixture()
        {
            // createEditor is cast to CorvelEditor and owned here. The editor goes on the desktop
            // and the message loop runs for 50 ms so that its first layout and timers have
            // happened before any test.
            editor.reset (dynamic_cast<CorvelEditor*> (processor.createEditor()));
            editor->addToDesktop (0);
            editor->setVisible (true);
            runMessageLoop (50);
        }

        bool install()
        {
            sourceMidiPresets.copyDirectoryTo (factory);
            // Whichever .nvpreset file the search lists first becomes the content of both user
            // presets. Their names alone are what the ordering checks use.
            const auto any = factory.findChildFiles (juce::File::findFiles, false, "*.nvpreset")[0];
            user.getChildFile ("Live").createDirectory();
            any.copyFileTo (user.getChildFile ("Live/Pads 10.nvpreset"));
            any.copyFileTo (user.getChildFile ("Live/Pads 9.nvpreset"));
            return true;
        }

        Footer& footer() { return editor->getFooter(); }
        Footer::Buttons buttons() { return footer().getButtons(); }
        skelda::PresetFileManager& midiPresets() { return processor.getMidiPresetManager(); }

        // idOf looks for an exact text match anywhere in the MIDI menu. If none is found it
        // records a failure and returns 0, and the test carries on.
        int idOf (const juce::String& text)
        {
            for (juce::PopupMenu::MenuItemIterator it (footer().getMidiMenu(), true); it.next();)
                if (it.getItem().text == text)
                    return it.getItem().itemID;

            ADD_FAILURE() << "no item " << text;
            return 0;
        }

        // A click reaches the button through the message queue.
        void click (juce::Button& b)
        {
            b.triggerClick();
            // An ASSERT inside a void helper returns only from the helper, so a failed delivery is
            // reported but the calling test keeps running.
            ASSERT_TRUE (deliverPostedMessages()) << b.getName();
        }

        /** One controller message through the audio path. */
        void sendController (int channel, int controller, int value)
        {
            // A silent two-channel, 64-sample block carries the message at sample 0. This size
            // matches the prepareToPlay call in the tests that send controllers.
            juce::AudioBuffer<float> audio (2, 64);
            audio.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), 0);
            processor.processBlock (audio, midi);
        }
    };
}

TEST_F (FooterFixture, TheMidiSwitchAndTheChannelReachTheEngine)
{
    ASSERT_FALSE (processor.isMidiEnabled());
    EXPECT_FALSE (buttons().midiSwitch->getToggleState());
    EXPECT_EQ (buttons().midiSwitch->getTooltip(), "Enable MIDI");
    EXPECT_FALSE (buttons().midiMenu->isVisible());

    // Turning the switch on also turns program changes on and shows the menu button, as the checks
    // that follow show.
    click (*buttons().midiSwitch);
    EXPECT_TRUE (processor.isMidiEnabled());
    EXPECT_TRUE (processor.isMidiProgramChangeEnabled()) << "the switch turns program changes on with mapping";
    EXPECT_EQ (buttons().midiSwitch->getTooltip(), "Disable MIDI");
    EXPECT_TRUE (buttons().midiMenu->isVisible());

    // The item at allChannelsId + 5 chooses channel 5. The item at allChannelsId itself loses its
    // tick once a single channel is chosen.
    footer().midiMenuItemChosen (Footer::allChannelsId + 5);
    EXPECT_EQ (processor.getMidiChannel(), 5);
    EXPECT_TRUE (findItem (footer().getMidiMenu(), Footer::allChannelsId + 5)->isTicked);
    EXPECT_FALSE (findItem (footer().getMidiMenu(), Footer::allChannelsId)->isTicked);

    // The processor is prepared before any processBlock call.
    processor.prepareToPlay (48000.0, 64);
    processor.getMidiMapper().setMapping (20, "width");
    auto& width = *processor.getParamSet().getParam ("width");
    const auto before = width.getValue();

    // Controller 20 is mapped to width. Full value on channel 3 leaves width as it was, while the
    // same message on channel 5, the chosen one, moves it.
    sendController (3, 20, 127);
    EXPECT_EQ (width.getValue(), before) << "another channel than the one chosen";
    sendController (5, 20, 127);
    EXPECT_NE (width.getValue(), before);

    // Switching off undoes both the MIDI and the program-change flags and hides the menu.
    click (*buttons().midiSwitch);
    EXPECT_FALSE (processor.isMidiEnabled());
    EXPECT_FALSE (processor.isMidiProgramChangeEnabled());
    EXPECT_FALSE (buttons().midiMenu->isVisible());
}

// The state comes from a second processor with MIDI on and channel 5. The footer catches up
// asynchronously, hence the waitFor.
TEST_F (FooterFixture, FollowsARestoredHostStateAndChoosingTheSameChannelNotifiesNobody)
{
    CorvelProcessor other;
    other.setMidiEnabled (true);
    other.setMidiChannel (5);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (waitFor ([&] { return buttons().midiSwitch->getToggleState() && buttons().midiMenu->isVisible(); })) << "the footer did not follow the restored state";
    EXPECT_TRUE (buttons().midiSwitch->getToggleState());
    EXPECT_TRUE (buttons().midiMenu->isVisible());
    EXPECT_TRUE (findItem (footer().getMidiMenu(), Footer::allChannelsId + 5)->isTicked);

    // The listener is attached only around the repeated choice, so notifications from the restore
    // are not counted. Zero calls means that choosing the current channel again changes nothing.
    ProcessorEvents events;
    processor.addListener (&events);
    footer().midiMenuItemChosen (Footer::allChannelsId + 5);
    processor.removeListener (&events);
    EXPECT_EQ (events.calls, 0);
}

TEST_F (FooterFixture, LearnStartsFromTheMenuBlinksAndEndsByTheFooter)
{
    click (*buttons().midiSwitch);
    // Learn mode hides the menu, shows the stop button and disables the other footer buttons.
    footer().midiMenuItemChosen (Footer::learnId);

    EXPECT_TRUE (editor->isMidiLearnMode());
    EXPECT_TRUE (buttons().stop->isVisible());
    EXPECT_FALSE (buttons().midiMenu->isVisible());

    for (auto* b : { buttons().midiSwitch, buttons().freezer, buttons().preferences })
        EXPECT_FALSE (b->isEnabled());

    // The stop button's text alternates between two colours every 400 ms.
    juce::Array<juce::Colour> seen;
    // The colour is read afresh on each call. Waiting for two changes gives three samples, and
    // seen[0] == seen[2] with seen[0] != seen[1] shows a blink between exactly two colours.
    const auto textColour = [this] { return buttons().stop->findColour (juce::TextButton::textColourOffId); };
    seen.add (textColour());

    ASSERT_TRUE (waitFor ([&] { return textColour() != seen.getLast(); }));
    seen.add (textColour());
    ASSERT_TRUE (waitFor ([&] { return textColour() != seen.getLast(); }));
    seen.add (textColour());
    EXPECT_NE (seen[0], seen[1]);
    EXPECT_EQ (seen[0], seen[2]) << "two colours, alternating";

    // Stop ends learn mode and puts back the menu, the enabled switch and the first colour.
    click (*buttons().stop);
    EXPECT_FALSE (editor->isMidiLearnMode());
    EXPECT_FALSE (buttons().stop->isVisible());
    EXPECT_TRUE (buttons().midiMenu->isVisible());
    EXPECT_TRUE (buttons().midiSwitch->isEnabled());
    EXPECT_EQ (textColour(), seen[0]) << "the blink stops on the normal colour";

    // Learn mode also ends when MIDI goes off elsewhere, e.g. a restored state.
    footer().midiMenuItemChosen (Footer::learnId);
    // There is no waitFor here: the editor is expected to have left learn mode by the time
    // setMidiEnabled returns.
    processor.setMidiEnabled (false);
    EXPECT_FALSE (editor->isMidiLearnMode());
    EXPECT_FALSE (buttons().stop->isVisible());
    EXPECT_FALSE (buttons().midiMenu->isVisible());
}

// A section's heading in the MIDI menu is one of its rows, in the rows' size of words, with no gap above it.
TEST_F (FooterFixture, TheMenusHeadingsAreRowsLikeItsItems)
{
    click (*buttons().midiSwitch);
    auto& menuButton = *buttons().midiMenu;
    ASSERT_TRUE (menuButton.isShowing());
    // The menu is opened with a real mouse click on the button's centre, so JUCE builds its item
    // components. The heading is then found by its component name.
    MouseDriver (*editor).click (menuButton, menuButton.getLocalBounds().getCentre().toFloat());

    juce::Component* heading = nullptr;
    ASSERT_TRUE (waitFor ([&] { return (heading = findChild (*editor, "FACTORY Presets:")) != nullptr && heading->isShowing(); }));
    // The items' height is the one most rows have: the headings and separators are few.
    auto* row = heading->getParentComponent();
    // The heights of all sibling rows are counted, and the most common one is taken as the item
    // height. On a tie, max_element keeps the first, which is the smallest height.
    std::map<int, int> heights;

    for (auto* other : row->getParentComponent()->getChildren())
        ++heights[other->getHeight()];

    const auto itemHeight = std::max_element (heights.begin(), heights.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first;
    EXPECT_GT (itemHeight, 0);
    // JUCE adds half again to a heading's height: where thirds do not divide a row, it comes out a pixel lower.
    EXPECT_NEAR (row->getHeight(), itemHeight, 1);

    // The menu is closed, and the test waits until its heading component has gone, so no open menu
    // outlives the test.
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (waitFor ([this] { return findChild (*editor, "FACTORY Presets:") == nullptr; }));
}

TEST_F (FooterFixture, ListsLoadsSavesAndForgetsMidiPresets)
{
    click (*buttons().midiSwitch);
    // Natural order puts "Pads 9" before "Pads 10", where a plain text compare would put "Pads 10"
    // first.
    const auto listed = itemTexts (footer().getMidiMenu());
    EXPECT_TRUE (listed.contains ("Full Control"));
    EXPECT_LT (listed.indexOf ("Pads 9"), listed.indexOf ("Pads 10")) << "natural order";
    EXPECT_LT (listed.indexOf ("Pads 10"), listed.indexOf ("Full Control")) << "user presets first";

    // A factory preset cannot be overwritten; a user one can.
    footer().midiMenuItemChosen (idOf ("Full Control"));
    // The caption reads "MIDI : " followed by the current preset's name. Save stays disabled while
    // a factory preset is current.
    EXPECT_EQ (buttons().midiMenu->getButtonText(), "MIDI : Full Control");
    EXPECT_FALSE (findItem (footer().getMidiMenu(), Footer::saveId)->isEnabled);

    footer().midiMenuItemChosen (idOf ("Pads 9"));
    EXPECT_EQ (buttons().midiMenu->getButtonText(), "MIDI : Pads 9");
    EXPECT_TRUE (findItem (footer().getMidiMenu(), Footer::saveId)->isEnabled);

    // A mapping change marks the caption once, however often it changes.
    auto& mapper = processor.getMidiMapper();
    // Two mapping changes in a row still give a single " *" suffix.
    mapper.setMapping (21, "width");
    mapper.setMapping (22, "dry");
    ASSERT_TRUE (waitFor ([&] { return buttons().midiMenu->getButtonText() == "MIDI : Pads 9 *"; })) << buttons().midiMenu->getButtonText();
    EXPECT_EQ (buttons().midiMenu->getButtonText(), "MIDI : Pads 9 *");

    // Save asks first through the update window. Pressing its second button hides it, and the star
    // goes once the file is written.
    footer().midiMenuItemChosen (Footer::saveId);
    ASSERT_TRUE (footer().getUpdateWindow().isVisible());
    click (footer().getUpdateDialog().getSecondButton());
    EXPECT_FALSE (footer().getUpdateWindow().isVisible());
    ASSERT_TRUE (waitFor ([&] { return buttons().midiMenu->getButtonText() == "MIDI : Pads 9"; })) << buttons().midiMenu->getButtonText();
    EXPECT_EQ (buttons().midiMenu->getButtonText(), "MIDI : Pads 9");

    // The saved file holds the mapping: loading another preset and this one again brings it back.
    footer().midiMenuItemChosen (idOf ("Full Control"));
    // Full Control does not map width to 21. Getting 21 back on reloading Pads 9 therefore shows
    // it came from the saved file.
    EXPECT_NE (mapper.getMappedController ("width"), 21);
    footer().midiMenuItemChosen (idOf ("Pads 9"));
    EXPECT_EQ (mapper.getMappedController ("width"), 21);
    EXPECT_EQ (mapper.getMappedController ("dry"), 22);

    // Deleting the current one forgets it.
    ASSERT_TRUE (midiPresets().deletePreset (user.getChildFile ("Live/Pads 9.nvpreset")).wasOk());
    // The caption falls back to "MIDI..." straight after the delete, with no wait, and Save is
    // disabled again.
    EXPECT_EQ (buttons().midiMenu->getButtonText(), "MIDI...");
    EXPECT_FALSE (findItem (footer().getMidiMenu(), Footer::saveId)->isEnabled);
    EXPECT_FALSE (itemTexts (footer().getMidiMenu()).contains ("Pads 9"));
}

TEST_F (FooterFixture, SaveAsBrowseFreezerAndPreferencesOpenTheirWindows)
{
    using Kind = skelda::PluginWindowsHolder::Kind;
    auto& windows = editor->getWindowsHolder();
    click (*buttons().midiSwitch);

    footer().midiMenuItemChosen (Footer::saveAsId);
    EXPECT_TRUE (windows.getWindow (Kind::saveMidiPreset).isVisible());
    footer().midiMenuItemChosen (Footer::browseId);
    EXPECT_TRUE (windows.getWindow (Kind::midiPresetsBrowser).isVisible());
    click (*buttons().freezer);
    EXPECT_TRUE (windows.getWindow (Kind::freezer).isVisible());

    // The preferences button opens no window itself here; it calls onPreferencesClicked exactly
    // once per click.
    int preferences = 0;
    footer().onPreferencesClicked = [&] { ++preferences; };
    click (*buttons().preferences);
    EXPECT_EQ (preferences, 1);
}

// The settings window disables the footer while it is up; a theme chosen there rebuilt the icon buttons with that
// disabled state as their own, and they stayed dead once it closed.
TEST_F (FooterFixture, ItsButtonsWorkAgainAfterAThemeChosenInTheSettingsWindow)
{
    auto& windows = editor->getWindowsHolder();
    windows.showSettingsWindow (true, 0);
    ASSERT_FALSE (buttons().preferences->isEnabled()) << "the settings window disables the footer while it is up";

    auto& themes = editor->getPrefsComponent().getCurrentThemeBox();
    // The other index is chosen so that the theme really changes. sendNotificationSync applies it
    // before the settings window closes, which is the case where the buttons used to keep their
    // disabled state.
    themes.setSelectedItemIndex (themes.getSelectedItemIndex() == 0 ? 1 : 0, juce::sendNotificationSync);
    windows.showSettingsWindow (false, 0);

    for (auto* b : { buttons().midiSwitch, buttons().freezer, buttons().preferences })
        EXPECT_TRUE (b->isEnabled()) << b->getName();

    int preferences = 0;
    footer().onPreferencesClicked = [&] { ++preferences; };
    click (*buttons().preferences);
    EXPECT_EQ (preferences, 1) << "the way back to the preferences";
}

TEST_F (FooterFixture, ButtonsKeepTheirSideAndTheMenuShrinksInANarrowFooter)
{
    click (*buttons().midiSwitch);
    const auto H = footer().getHeight();
    // The round buttons are square and d pixels wide: for a 40-pixel footer, d = round(26.0) = 26,
    // and the full menu width is round(4.5 * 26) = 117.
    const auto d = juce::roundToInt (0.65 * H);

    struct Case
    {
        int width;
        bool menuFullWidth;
    };

    for (auto c : { Case { 640, true }, Case { 120, false } })
    {
        footer().setSize (c.width, H);
        SCOPED_TRACE (c.width);

        for (auto* b : { buttons().midiSwitch, buttons().freezer, buttons().preferences })
            EXPECT_EQ (b->getBounds().getWidth(), d);

        // At 640 pixels the preferences button ends at least 27 pixels before the right edge and
        // the menu has its full width. At 120 pixels neither holds, though the menu width never
        // goes negative and the menu always ends where the stop button ends.
        EXPECT_EQ (buttons().preferences->getRight() <= c.width - 27, c.menuFullWidth);
        EXPECT_EQ (buttons().midiMenu->getWidth() == juce::roundToInt (4.5 * d), c.menuFullWidth);
        EXPECT_GE (buttons().midiMenu->getWidth(), 0);
        EXPECT_EQ (buttons().midiMenu->getRight(), buttons().stop->getRight());
    }
}
