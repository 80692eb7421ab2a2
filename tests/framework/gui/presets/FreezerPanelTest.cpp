/*
 * Tests a real processor's freeze panel as a user meets it: each fixture builds a processor and a
 * panel over its frozen-state manager, parameter set, global preferences and state parameter ids,
 * then puts the panel in a window on the desktop. Rows are ticked by synthetic mouse clicks sent
 * through a driver bound to that window. Every read of the ticks goes through ticked(), which also
 * checks that the list selection, the manager's frozen flags and the on-screen toggle buttons
 * agree. Beyond ticking, the tests cover the row names, preset loads, the saved default across
 * instances, host state restores, the close button, the layout and the background drawing.
 */
#include "framework/gui/presets/PresetsFreezerComponent.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace nv::corvel;

using skelda::PresetsFreezerComponent;
using testing_support::runMessageLoop;

namespace
{
    // Uses the four-argument constructor, with no name lookup, so every row comes from the
    // processor's own parameter set; the fixture and the tests that rebuild a panel all go through
    // it.
    std::unique_ptr<PresetsFreezerComponent> makePanel (CorvelProcessor& processor)
    {
        return std::make_unique<PresetsFreezerComponent> (processor.getFrozenState(), processor.getParamSet(),
                                                          processor.getGlobalPreferences(), processor.getStateParameterIds());
    }

    /** A real processor and its freezer panel in a window on the desktop. */
    struct FreezerPanel : testing::Test
    {
        // The window is shown and filled by the panel before the message loop runs, so work queued
        // by showing it has been handled before a test body starts clicking.
        FreezerPanel()
        {
            window.setSize (400, 600);
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window.setTopLeftPosition (40, 40);
            window.addAndMakeVisible (*panel);
            panel->setBounds (window.getLocalBounds());
            window.setVisible (true);
            runMessageLoop (30);
        }

        // The panel goes first, while the window it sits in and the processor whose state it
        // references still exist.
        ~FreezerPanel() override
        {
            panel.reset();
            window.removeFromDesktop();
        }

        // Gives -1 for an id that has no row, which clickRow turns into a failed assertion.
        int row (const juce::String& id) { return panel->getRowIds().indexOf (id); }

        /** Clicks a component where the user would, scrolling its row into view first. */
        void click (juce::Component& c)
        {
            // Three events at the same point, with no button, then the left button, then none
            // again, give the component a hover, a press and a release, so a button sees a whole
            // click.
            const auto centre = c.getLocalBounds().getCentre().toFloat();
            driver.send (c, centre, {});
            driver.send (c, centre, juce::ModifierKeys::leftButtonModifier);
            driver.send (c, centre, {});
        }

        void clickRow (const juce::String& id)
        {
            // Since ASSERT returns from this void method, a missing row or component stops the
            // click rather than dereferencing null.
            const auto r = row (id);
            ASSERT_GE (r, 0) << id;
            // The list only has row components for rows in view, so the row is scrolled on screen
            // before its component is looked up.
            panel->getList().getListBox().scrollToEnsureRowIsOnscreen (r);
            auto* component = panel->getList().getRowComponent (r);
            ASSERT_NE (component, nullptr) << id;
            click (component->getButton());
        }

        /** Ids of the ticked rows, checked against the manager and against the buttons on screen. */
        juce::StringArray ticked()
        {
            // Ids are gathered in row order, not in the order they were ticked, which is why
            // expectations such as { "hipassFreq", "dry" } follow the list.
            juce::StringArray ids;
            auto& list = panel->getList();

            for (int r = 0; r < panel->getRowIds().size(); ++r)
            {
                const auto& id = panel->getRowIds()[r];
                EXPECT_EQ (list.isRowSelected (r), frozen().isFrozen (id)) << id;

                // Rows scrolled out of view have no component, so only the visible buttons can be
                // compared with the selection.
                if (auto* component = list.getRowComponent (r))
                {
                    EXPECT_EQ (component->getButton().getToggleState(), list.isRowSelected (r)) << id;
                }

                if (list.isRowSelected (r))
                    ids.add (id);
            }

            return ids;
        }

        skelda::FrozenPresetStateManager& frozen() { return processor.getFrozenState(); }
        skelda::Param& param (const char* id) { return *processor.getParamSet().getParam (id); }

        // Declaration order matters: the GUI initialiser is built before every component and
        // destroyed after them, the processor exists before the panel's initialiser reads it, and
        // the driver is built after the window it holds.
        const juce::ScopedJuceInitialiser_GUI gui;
        testing_support::PrivateFolders folders;
        CorvelProcessor processor;
        std::unique_ptr<PresetsFreezerComponent> panel = makePanel (processor);
        juce::Component window;
        testing_support::MouseDriver driver { window };
    };
} // namespace

TEST_F (FreezerPanel, EveryFreezableParameterHasARowNamedAfterItAndTheCounterHasNone)
{
    // Every state parameter except "internal" must have a row, in the processor's order; the size
    // check keeps the comparison from passing on a near-empty list.
    auto expected = processor.getStateParameterIds();
    expected.removeString ("internal");
    ASSERT_GT (expected.size(), 10);
    EXPECT_EQ (panel->getRowIds(), expected);

    // Row texts come from the parameter names, e.g. "masterDecay" is shown as "Master Decay".
    const auto& texts = panel->getList().getRowTexts();
    ASSERT_EQ (texts.size(), expected.size());
    EXPECT_EQ (texts[row ("width")], "Width");
    EXPECT_EQ (texts[row ("masterDecay")], "Master Decay");

    // ticked() only walks rows, so a frozen id without a row cannot show up as ticked.
    frozen().setFrozen ("internal", true); // no row: nothing to tick
    EXPECT_EQ (ticked(), juce::StringArray());
}

TEST_F (FreezerPanel, ParametersFrozenBeforeThePanelOpensAreTicked)
{
    // The panel is destroyed before the freezes, so the new panel can only learn of them when it
    // is built.
    panel.reset();
    frozen().setFrozen ("dry", true);
    frozen().setFrozen ("hipassFreq", true);

    panel = makePanel (processor);
    window.addAndMakeVisible (*panel);
    panel->setBounds (window.getLocalBounds());
    EXPECT_EQ (ticked(), juce::StringArray ({ "hipassFreq", "dry" }));
}

TEST_F (FreezerPanel, HostParametersOutsideTheSetTakeTheirNamesAndNamelessOnesAreSkipped)
{
    // With an empty parameter set every row name comes from the lambda, which gives an empty
    // string for an id it does not know. Of the six ids, "dashes" ("--"), "blank" (""), "digits"
    // ("12") and "unknown" are left out, and only "gain" and "mix" become rows.
    skelda::ParamSet empty;
    const std::map<juce::String, juce::String> names { { "gain", "Gain" }, { "dashes", "--" }, { "blank", "" }, { "digits", "12" }, { "mix", "Mix 2" } };
    PresetsFreezerComponent hostPanel (frozen(), empty, processor.getGlobalPreferences(), { "gain", "dashes", "blank", "digits", "mix", "unknown" },
                                       [&names] (const juce::String& id) {
                                           const auto found = names.find (id);
                                           return found != names.end() ? found->second : juce::String();
                                       });

    EXPECT_EQ (hostPanel.getRowIds(), juce::StringArray ({ "gain", "mix" }));
    EXPECT_EQ (hostPanel.getList().getRowTexts(), juce::StringArray ({ "Gain", "Mix 2" }));
}

TEST_F (FreezerPanel, TickingWidthFreezesItThroughPresetLoadsAndClearAllUnticksEverything)
{
    // Ticking a row freezes the parameter itself, as isFrozen() on "width" confirms.
    clickRow ("width");
    clickRow ("dry");
    EXPECT_EQ (ticked(), juce::StringArray ({ "width", "dry" }));
    EXPECT_TRUE (param ("width").isFrozen());

    // Width gets a value the preset cannot hold, and masterDecay gets a marker value that a
    // successful load replaces; the later checks tell a frozen parameter from one that missed the
    // load.
    param ("width").setValue (1, nullptr, 37.0);
    param ("masterDecay").setValue (1, nullptr, 9.87);

    const auto preset = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/Metals and Bells/Church Bell.nvpreset");
    ASSERT_TRUE (processor.getPresetManager().loadPresetFile (preset, nullptr));
    ASSERT_TRUE (testing_support::deliverPostedMessages()); // what the load told the panel through the queue

    EXPECT_NE (param ("masterDecay").getValue(), 9.87) << "the preset did not load";
    EXPECT_EQ (param ("width").getValue(), 37.0);
    EXPECT_EQ (ticked(), juce::StringArray ({ "width", "dry" })) << "a preset load leaves the frozen set alone";

    // Clicking a ticked row unticks it and leaves the other ticks as they were.
    clickRow ("width");
    EXPECT_EQ (ticked(), juce::StringArray ({ "dry" }));

    // Clear All unticks every row and also unfreezes the parameters, so "dry" reports isFrozen()
    // false.
    click (panel->getClearAllButton());
    EXPECT_EQ (ticked(), juce::StringArray());
    EXPECT_FALSE (param ("dry").isFrozen());
}

TEST_F (FreezerPanel, RecallDefaultTicksTheSavedSetAgainAlsoInANewInstance)
{
    // The default saved here is { "dry", "wet" }. Clear All then empties the ticks, and "width" is
    // ticked so that recalling has ticks to replace.
    clickRow ("dry");
    clickRow ("wet");
    click (panel->getSaveAsDefaultButton());
    click (panel->getClearAllButton());
    ASSERT_EQ (ticked(), juce::StringArray());

    clickRow ("width");
    click (panel->getRecallDefaultButton());
    EXPECT_EQ (ticked(), juce::StringArray ({ "dry", "wet" })) << "the recalled set replaces the ticks";

    // The preferences file is written shortly after the last change.
    ASSERT_TRUE (testing_support::waitFor ([&] { return ! processor.getGlobalPreferences().getFile().needsToBeSaved(); })) << "the preferences file was not written";

    // A second processor and panel, built after the preferences are written, start with "dry"
    // ticked.
    CorvelProcessor second;
    auto secondPanel = makePanel (second);
    EXPECT_TRUE (secondPanel->getList().isRowSelected (secondPanel->getRowIds().indexOf ("dry"))) << "a new instance starts with the default";

    // Reads the selection of the second panel only; ticked() would check it against the fixture's
    // processor instead.
    const auto selectedIds = [&secondPanel] {
        juce::StringArray ids;
        for (int r = 0; r < secondPanel->getRowIds().size(); ++r)
            if (secondPanel->getList().isRowSelected (r))
                ids.add (secondPanel->getRowIds()[r]);
        return ids;
    };

    // Clicks reach the buttons through the message queue.
    secondPanel->getClearAllButton().triggerClick();
    ASSERT_TRUE (testing_support::waitFor ([&] { return selectedIds().isEmpty(); })) << selectedIds().joinIntoString (",");
    ASSERT_EQ (selectedIds(), juce::StringArray());

    secondPanel->getRecallDefaultButton().triggerClick();
    ASSERT_TRUE (testing_support::waitFor ([&] { return selectedIds() == juce::StringArray ({ "dry", "wet" }); })) << selectedIds().joinIntoString (",");
    const auto recalled = selectedIds();
    EXPECT_EQ (recalled, juce::StringArray ({ "dry", "wet" }));
}

TEST_F (FreezerPanel, AHostStateRestoreUpdatesTheTicksWhileThePanelIsHidden)
{
    // The state captured here holds width and lowpassFreq frozen; the panel is then changed to a
    // different set and hidden before the restore.
    frozen().setFrozen ("width", true);
    frozen().setFrozen ("lowpassFreq", true);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    click (panel->getClearAllButton());
    clickRow ("dry");
    panel->setVisible (false);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The ticks follow the restore at once, though the panel is hidden, and they stay the same
    // once it is shown again and posted messages are delivered.
    EXPECT_EQ (ticked(), juce::StringArray ({ "lowpassFreq", "width" }));

    panel->setVisible (true);
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_EQ (ticked(), juce::StringArray ({ "lowpassFreq", "width" }));
}

namespace
{
    // Counts close requests and only hides itself, so the test can check that the panel's close
    // button asked the window to close.
    struct FloatingWindow : juce::DocumentWindow
    {
        FloatingWindow() : juce::DocumentWindow ("Freeze Parameters", juce::Colours::black, juce::DocumentWindow::closeButton) {}
        void closeButtonPressed() override
        {
            ++closeRequests;
            setVisible (false);
        }
        int closeRequests = 0;
    };
} // namespace

TEST_F (FreezerPanel, CloseShowsOnlyInAWindowAndClosesIt)
{
    // The panel sits in a plain component here, and its close button stays hidden.
    EXPECT_FALSE (panel->getCloseButton().isVisible()) << "a plain parent has nothing to close";

    FloatingWindow floating;
    floating.setUsingNativeTitleBar (false);
    // Non-owned content: the window must not delete the panel, which the fixture still owns and
    // puts back in its own window at the end.
    floating.setContentNonOwned (panel.get(), false);
    floating.setBounds (60, 60, 400, 600);
    floating.addToDesktop();
    floating.setVisible (true);
    // A loaded machine maps the window late: click once it is on screen, not after a guessed time.
    ASSERT_TRUE (testing_support::waitFor ([&] { return panel->getCloseButton().isShowing(); }));
    EXPECT_GT (panel->getCloseButton().getWidth(), 0);

    testing_support::MouseDriver inWindow (floating);
    // The same press sequence as click(), but sent through a driver bound to the floating window
    // the panel now lives in.
    const auto centre = panel->getCloseButton().getLocalBounds().getCentre().toFloat();
    inWindow.send (panel->getCloseButton(), centre, {});
    inWindow.send (panel->getCloseButton(), centre, juce::ModifierKeys::leftButtonModifier);
    inWindow.send (panel->getCloseButton(), centre, {});

    EXPECT_TRUE (testing_support::waitFor ([&] { return floating.closeRequests > 0; }));
    EXPECT_EQ (floating.closeRequests, 1);
    EXPECT_FALSE (floating.isVisible());

    // The panel is taken out of the floating window before it is destroyed, and once it is back in
    // a plain parent its close button hides again.
    floating.clearContentComponent();
    window.addAndMakeVisible (*panel);
    EXPECT_FALSE (panel->getCloseButton().isVisible()) << "back outside a window, nothing to close";
}

TEST_F (FreezerPanel, LayoutKeepsEveryPartInsideAndApartAtAnySize)
{
    // Sizes run from the fixture's 400x600 down to 12x12. At 12x12 a part may be left with empty
    // bounds, which counts as in place, and an empty rectangle never intersects another.
    for (const auto& [w, h] : { std::pair { 400, 600 }, std::pair { 250, 300 }, std::pair { 600, 200 }, std::pair { 12, 12 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        panel->setSize (w, h);

        const auto area = panel->getLocalBounds();
        const auto& list = panel->getList();
        juce::Array<juce::Component*> buttons { &panel->getSaveAsDefaultButton(), &panel->getRecallDefaultButton(),
                                                &panel->getClearAllButton(), &panel->getCloseButton() };

        for (auto* c : buttons)
        {
            EXPECT_TRUE (area.contains (c->getBounds()) || c->getBounds().isEmpty()) << c->getName() << " " << c->getBounds().toString();
            // Every button sits at or below the list's bottom edge, and the list itself starts
            // below the label.
            EXPECT_GE (c->getY(), list.getBottom()) << c->getName();

            for (auto* other : buttons)
                if (other != c)
                {
                    EXPECT_FALSE (c->getBounds().intersects (other->getBounds())) << c->getName() << " and " << other->getName();
                }
        }

        EXPECT_TRUE (area.contains (list.getBounds()) || list.getBounds().isEmpty()) << list.getBounds().toString();
        EXPECT_GE (list.getY(), panel->getLabel().getBottom());
    }
}

TEST_F (FreezerPanel, ABoxInTheListsColourIsDrawnBehindTheList)
{
    const auto colour = juce::Colour (0xff4080c0);
    panel->setColour (skelda::colourIds::panelBackground, colour);
    // With the list's own background transparent, the pixels inside the list show whatever the
    // panel draws behind it.
    panel->getList().setColour (skelda::ButtonsListBox::backgroundColourId, juce::Colours::transparentBlack);

    // The snapshot is converted to RGB, and colours are compared by their RGB display strings.
    const auto image = panel->createComponentSnapshot (panel->getLocalBounds()).convertedToFormat (juce::Image::RGB);
    const auto list = panel->getList().getBounds();

    // The box is the panel colour darkened by 0.04. It must show 3 pixels left of the list and at
    // the list's centre, but not 8 pixels left of it.
    const auto fill = colour.darker (0.04f);
    for (const auto& p : { juce::Point<int> (list.getX() - 3, list.getCentreY()), juce::Point<int> (list.getCentreX(), list.getCentreY()) })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).toDisplayString (false), fill.toDisplayString (false)) << p.toString();

    EXPECT_NE (image.getPixelAt (list.getX() - 8, list.getCentreY()).toDisplayString (false), fill.toDisplayString (false))
        << "the box starts five pixels left of the list";
}
