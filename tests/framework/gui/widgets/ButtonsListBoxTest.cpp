/*
 * Tests a list box whose rows are buttons: clicks and calls in code select rows, and each row's
 * button tick must follow that selection. The fixture puts a four-row box in a real desktop window
 * and drives it through a mouse driver, so clicks go through the window's peer. Recorders write
 * listener calls into one shared log, which shows the order of calls across listeners. Further
 * tests cover row height against a minimum and a look-and-feel hook, opacity against the
 * background colour, and rows built from text buttons.
 */
#include "framework/gui/widgets/ButtonsListBox.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

#include <vector>

using skelda::ButtonsListBox;
using testing_support::runMessageLoop;

namespace
{
    /** Writes every call it gets, tagged with its own name, into a log shared by several recorders. */
    struct Recorder : ButtonsListBox::Listener
    {
        // The log is held by reference, so every recorder appends to the same array; that array
        // must outlive each recorder that writes to it.
        Recorder (const char* tagToUse, juce::StringArray& logToUse) : tag (tagToUse), log (logToUse) {}

        void buttonsListBoxRowChanged (ButtonsListBox*, const juce::String& text, int row) override
        {
            // Entries read like "first row 2 'c'"; a cleared selection appears as row -1 with
            // empty text.
            log.add (tag + " row " + juce::String (row) + " '" + text + "'");
        }

        void buttonsListBoxSelectionChanged (ButtonsListBox*, const juce::StringArray& texts, const juce::Array<bool>& selected) override
        {
            // One character per row, so rows a to d with only c selected log as "a,b,c,d 0010".
            juce::String flags;
            for (auto s : selected)
                flags << (s ? "1" : "0");
            log.add (tag + " selection " + texts.joinIntoString (",") + " " + flags);
        }

        juce::String tag;
        juce::StringArray& log;
    };

    /** A box of four rows in a window on the desktop, so that clicks arrive as the windowing system sends them. */
    struct ListBoxFixture : testing::Test
    {
        ListBoxFixture()
        {
            window.setSize (300, 400);
            // The window gets a desktop peer before the box is laid out, so clicks sent later
            // reach the buttons as platform mouse events.
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window.setTopLeftPosition (40, 40);
            window.addAndMakeVisible (box);
            box.setBounds (10, 10, 200, 200);
            box.setRowTexts ({ "a", "b", "c", "d" });
            window.setVisible (true);
            // Lets queued messages run, so the rows exist and are on screen before a test asks for
            // their components.
            runMessageLoop (30);
        }

        // The destructor body runs before any member is destroyed, so the peer goes away while the
        // box and window still exist.
        ~ListBoxFixture() override { window.removeFromDesktop(); }

        juce::Button& button (int row)
        {
            auto* component = box.getRowComponent (row);
            // gtest's ASSERT macros only work in functions that return void, so this helper can
            // only report with EXPECT.
            EXPECT_NE (component, nullptr) << "row " << row << " is not on screen";
            return component->getButton();
        }

        void click (int row)
        {
            auto& b = button (row);
            const auto centre = b.getLocalBounds().getCentre().toFloat();
            // Sends a move with no buttons, then a left press, then a release, all at the button's
            // centre, as one real click would arrive.
            driver.send (b, centre, {});
            driver.send (b, centre, juce::ModifierKeys::leftButtonModifier);
            driver.send (b, centre, {});
        }

        juce::String selection()
        {
            juce::String flags;
            // One '0' or '1' per row, read from the box's selection.
            for (int row = 0; row < box.getNumRows(); ++row)
                flags << (box.isRowSelected (row) ? "1" : "0");
            return flags;
        }

        juce::String ticks()
        {
            juce::String flags;
            // Reads the buttons' toggle states rather than the selection, so comparing ticks()
            // with selection() shows whether the buttons follow.
            for (int row = 0; row < box.getNumRows(); ++row)
                flags << (button (row).getToggleState() ? "1" : "0");
            return flags;
        }

        // Declared first so GUI support is set up before the window and box are built, and torn
        // down only after they are destroyed.
        const juce::ScopedJuceInitialiser_GUI gui;
        juce::Component window;
        ButtonsListBox box;
        testing_support::MouseDriver driver { window };
    };
} // namespace

TEST_F (ListBoxFixture, ClicksSelectOneRowOrManyAndTheButtonsFollowTheSelection)
{
    struct Case
    {
        bool multiple;
        std::vector<int> clicks;
        const char* selected;
    };

    // Single selection: clicking 0 and then 2 leaves only row 2, and clicking 2 twice still leaves
    // it on. Multiple selection: 0 and 2 both stay, and a third click on 0 clears it, giving
    // "0010".
    for (const auto& c : { Case { false, { 0, 2 }, "0010" },
                           Case { false, { 2, 2 }, "0010" }, // a radio row stays on when clicked again
                           Case { true, { 0, 2 }, "1010" },
                           Case { true, { 0, 2, 0 }, "0010" } }) // a second click unticks
    {
        SCOPED_TRACE (juce::String (c.multiple ? "multiple" : "single") + " selection");
        box.setMultipleSelection (c.multiple);
        // The same box serves every case, so each case starts from an empty selection.
        box.deselectAllRows();

        for (auto row : c.clicks)
            click (row);

        EXPECT_EQ (selection(), c.selected);
        EXPECT_EQ (ticks(), c.selected);
        // In single selection the buttons share radio group 1; in multiple selection they have
        // none (0).
        EXPECT_EQ (button (0).getRadioGroupId(), c.multiple ? 0 : 1);
    }
}

TEST_F (ListBoxFixture, SelectingInCodeTicksTheButtonsAndASingleSelectionBoxKeepsOneRow)
{
    box.setMultipleSelection (true);
    // The false argument is passed on every call in this test, even when other rows are selected
    // and should stay selected.
    box.selectRow (1, false);
    box.selectRow (3, false);
    EXPECT_EQ (ticks(), "0101");

    box.deselectRow (1);
    EXPECT_EQ (ticks(), "0001");

    box.selectRow (0, false);
    box.setMultipleSelection (false);
    // Removing the zeros leaves one character per selected row, so this checks that exactly one
    // row survives the switch without saying which one.
    EXPECT_EQ (selection().replace ("0", "").length(), 1) << selection();

    box.selectRow (2, false);
    EXPECT_EQ (selection(), "0010");
    EXPECT_EQ (ticks(), "0010");

    // There is no row 7 in a four-row box, so the selection stays as it was.
    box.selectRow (7, false); // no such row
    EXPECT_EQ (selection(), "0010");
}

TEST_F (ListBoxFixture, ListenersHearTheFirstSelectedRowThenEveryFlagLastRegisteredFirst)
{
    juce::StringArray log;
    Recorder first ("first", log), second ("second", log);
    box.setMultipleSelection (true);
    box.addListener (&first);
    box.addListener (&second);

    click (2);
    // The row change is reported before the selection, and each change reaches "second" before
    // "first", the reverse of registration.
    EXPECT_EQ (log, juce::StringArray ({ "second row 2 'c'", "first row 2 'c'",
                                         "second selection a,b,c,d 0010", "first selection a,b,c,d 0010" }));

    log.clearQuick();
    click (1);
    EXPECT_EQ (log, juce::StringArray ({ "second row 1 'b'", "first row 1 'b'",
                                         "second selection a,b,c,d 0110", "first selection a,b,c,d 0110" }));

    log.clearQuick();
    box.removeListener (&second);
    box.deselectAllRows();
    // With "second" removed only "first" hears the change; deselecting everything reports row -1
    // with empty text and all flags 0.
    EXPECT_EQ (log, juce::StringArray ({ "first row -1 ''", "first selection a,b,c,d 0000" }));

    box.removeListener (&first);
}

TEST_F (ListBoxFixture, AListenerMayRemoveItselfWhileBeingTold)
{
    juce::StringArray log;
    Recorder stays ("stays", log);

    struct Leaver : Recorder
    {
        using Recorder::Recorder;
        void buttonsListBoxRowChanged (ButtonsListBox* b, const juce::String& text, int row) override
        {
            Recorder::buttonsListBoxRowChanged (b, text, row);
            // The listener removes itself during the row callback; the call still reaches "stays",
            // and "leaves" gets no selection call afterwards.
            b->removeListener (this);
        }
    } leaves ("leaves", log);

    box.addListener (&stays);
    box.addListener (&leaves);
    box.selectRow (0, true);

    EXPECT_EQ (log, juce::StringArray ({ "leaves row 0 'a'", "stays row 0 'a'", "stays selection a,b,c,d 1000" }));
    box.removeListener (&stays);
}

namespace
{
    struct TallRowsLookAndFeel : juce::LookAndFeel_V4, ButtonsListBox::SkeldaLookAndFeelMethods
    {
        // A fixed 45-pixel row height from the look-and-feel, used below as the minimum.
        int getButtonsListBoxRowHeight (ButtonsListBox&) override { return 45; }
    };
} // namespace

TEST_F (ListBoxFixture, FewRowsShareTheHeightAndManyScrollAtTheMinimum)
{
    struct Case
    {
        int rows, minimum, boxHeight, rowHeight;
        bool scrolls;
    };

    // Rows get the box height divided by the row count unless that is below the minimum: 200/4 =
    // 50 and 200/3 = 66 with no scrolling (3 × 66 = 198). Thirty rows get 6, so the minimum of 20
    // gives 600 pixels of content, which scrolls. Four rows at minimum 80 give 320 pixels. Five
    // rows in a box of height 0 are 1 pixel each, so 5 > 0 scrolls.
    for (const auto& c : { Case { 4, 20, 200, 50, false },
                           Case { 3, 20, 200, 66, false }, // shared rows fit: no scroll bar for a pixel
                           Case { 30, 20, 200, 20, true },
                           Case { 4, 80, 200, 80, true }, // the minimum wins over sharing
                           Case { 5, 0, 0, 1, true } }) // a box without height still has rows of one pixel
    {
        SCOPED_TRACE (juce::String (c.rows) + " rows, minimum " + juce::String (c.minimum) + ", height " + juce::String (c.boxHeight));
        juce::StringArray texts;
        for (int i = 0; i < c.rows; ++i)
            texts.add ("row " + juce::String (i));

        box.setRowTexts (texts);
        box.setMinimumRowHeight (c.minimum);
        box.setSize (200, c.boxHeight);

        EXPECT_EQ (box.getListBox().getRowHeight(), c.rowHeight);
        const auto contentHeight = box.getListBox().getViewport()->getViewedComponent()->getHeight();
        // The viewport's content taller than the box means a scroll bar is needed.
        EXPECT_EQ (contentHeight > c.boxHeight, c.scrolls);
    }

    TallRowsLookAndFeel lookAndFeel;
    box.setRowTexts ({ "a", "b", "c", "d", "e", "f", "g", "h" });
    box.setSize (200, 200);
    box.setLookAndFeel (&lookAndFeel);
    // Eight rows in 200 pixels would share 25 each, but the hook's 45 is used, giving 360 pixels
    // of content.
    EXPECT_EQ (box.getListBox().getRowHeight(), 45) << "the look-and-feel's hook sets the minimum";
    box.setLookAndFeel (nullptr);
    // The minimum set by the last loop case is 0, so after the hook is removed the shared 200/8 =
    // 25 applies.
    EXPECT_EQ (box.getListBox().getRowHeight(), 25) << "without the hook eight rows share the height";
}

TEST_F (ListBoxFixture, TheBoxIsOpaqueExactlyWhenItsBackgroundIs)
{
    // The top byte is alpha: only a fully opaque background (0xff) makes the box opaque;
    // half-transparent (0x80) and fully transparent colours do not.
    for (const auto& [colour, opaque] : { std::pair { juce::Colour (0xff203040), true },
                                          std::pair { juce::Colour (0x80203040), false },
                                          std::pair { juce::Colour (0x00000000), false } })
    {
        box.setColour (ButtonsListBox::backgroundColourId, colour);
        EXPECT_EQ (box.isOpaque(), opaque) << colour.toDisplayString (true);
    }
}

TEST_F (ListBoxFixture, TextButtonRowsToggleOnClick)
{
    // A second box in the same window, built with text-button rows, to the right of the fixture's
    // box.
    ButtonsListBox textRows (ButtonsListBox::textButtonRows);
    window.addAndMakeVisible (textRows);
    textRows.setBounds (220, 10, 70, 100);
    textRows.setRowTexts ({ "x", "y" });
    textRows.setMultipleSelection (true);

    auto* row = textRows.getRowComponent (1);
    ASSERT_NE (row, nullptr);
    ASSERT_NE (dynamic_cast<juce::TextButton*> (&row->getButton()), nullptr);
    EXPECT_EQ (row->getButton().getButtonText(), "y");

    const auto centre = row->getButton().getLocalBounds().getCentre().toFloat();
    // Two clicks on the same row in multiple selection: the first selects row 1 and ticks its
    // button, the second clears both.
    for (const auto& [expectedRow1, expectedButton] : { std::pair { true, true }, std::pair { false, false } })
    {
        driver.send (row->getButton(), centre, {});
        driver.send (row->getButton(), centre, juce::ModifierKeys::leftButtonModifier);
        driver.send (row->getButton(), centre, {});
        EXPECT_EQ (textRows.isRowSelected (1), expectedRow1);
        EXPECT_EQ (row->getButton().getToggleState(), expectedButton);
    }
}
