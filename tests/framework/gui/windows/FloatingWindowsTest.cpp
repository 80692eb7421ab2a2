// The editor's floating windows: inside the editor, sized in proportion to it, modal only where they must be, and out
// of the way while the host is in the background.
#include "support/gui/EditorHarness.h"

#include "plugin/gui/CorvelMainComponent.h"

using namespace nv::corvel;

using namespace testing_support;
using Kind = skelda::PluginWindowsHolder::Kind;

namespace
{
    struct HostActivity
    {
        HostActivity()
        {
            skelda::NonModalTopWindow::hostIsActive = [this] { return active; };
        }
        ~HostActivity() { skelda::NonModalTopWindow::hostIsActive = nullptr; }
        bool active = true;
    };
}

TEST (ConfirmDialog, LaysOutTheQuestionAndCentresTheAnswers)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    skelda::SkeldaLookAndFeel lookAndFeel;
    skelda::ConfirmDialogComponent dialog ("Update preset with current settings?", "cancel", "ok");
    dialog.setLookAndFeel (&lookAndFeel);
    dialog.setSize (300, 130);
    dialog.setVisible (true);

    EXPECT_EQ (dialog.getMessageLabel().getBounds(), juce::Rectangle<int> (6, 6, 288, 41));

    auto& first = dialog.getFirstButton();
    auto& second = dialog.getSecondButton();

    for (auto* b : { &first, &second })
    {
        EXPECT_EQ (b->getHeight(), 32);
        EXPECT_EQ (b->getY(), 66);
    }

    // The pair is centred on the inner width's middle, the gap between them 0.067 of it.
    EXPECT_EQ (second.getX() - first.getRight(), 19);
    EXPECT_NEAR ((first.getX() + second.getRight()) / 2.0, 144.0, 1.0);

    struct Answer : skelda::ConfirmDialogComponent::Listener
    {
        void confirmDialogClosed (skelda::ConfirmDialogComponent*, bool c) override { answers.add (c); }
        juce::Array<bool> answers;
    } answer;

    dialog.addListener (&answer);
    first.triggerClick();
    second.triggerClick();
    ASSERT_TRUE (waitFor ([&] { return answer.answers.size() == 2; })) << answer.answers.size() << " answers";
    EXPECT_EQ (answer.answers, juce::Array<bool> ({ true, false }));
    EXPECT_TRUE (dialog.isVisible()) << "the dialog never closes itself";
    dialog.setLookAndFeel (nullptr);
}

TEST (FloatingWindows, EveryWindowIsAHiddenChildOfTheEditor)
{
    EditorHarness h;
    auto& holder = h.editor->getWindowsHolder();

    for (auto kind : { Kind::savePreset, Kind::presetsBrowser, Kind::updatePreset, Kind::freezer, Kind::saveMidiPreset,
                       Kind::midiPresetsBrowser, Kind::settings, Kind::message })
    {
        auto& w = holder.getWindow (kind);
        EXPECT_EQ (w.getParentComponent(), h.editor.get()) << w.getName();
        EXPECT_FALSE (w.isOnDesktop()) << w.getName();
        EXPECT_FALSE (w.isVisible()) << w.getName();
    }
}

TEST (FloatingWindows, OnlyTheSettingsAndUpdateWindowsDisableTheRestOfTheEditor)
{
    EditorHarness h;
    auto& holder = h.editor->getWindowsHolder();
    auto& main = h.editor->getMainComponent();
    h.editor->getFooter().setEnabled (false); // disabled before: enabled again afterwards, as every child is

    holder.showSizedWindow (Kind::presetsBrowser);
    EXPECT_TRUE (h.editor->getHeader().isEnabled()) << "a browser disables nothing";
    holder.getWindow (Kind::presetsBrowser).setVisible (false);

    holder.showSettingsWindow (true, 0);
    auto& settings = holder.getWindow (Kind::settings);
    EXPECT_TRUE (settings.isVisible());
    EXPECT_TRUE (settings.isEnabled());
    EXPECT_FALSE (h.editor->getHeader().isEnabled());
    EXPECT_FALSE (main.isEnabled());
    EXPECT_TRUE (h.child ("dialogWorkaroundTb").isEnabled());

    holder.showSettingsWindow (false, 0);
    EXPECT_TRUE (h.editor->getHeader().isEnabled());
    EXPECT_TRUE (h.editor->getFooter().isEnabled());
    EXPECT_TRUE (main.isEnabled());
}

// JUCE repaints nothing when a component is enabled or disabled, and a child drawn from a cached picture kept its
// dimmed look after the settings window closed, until something else repainted it.
TEST (FloatingWindows, WhatTheSettingsWindowDisabledIsDrawnAgainEachTimeCachedPicturesIncluded)
{
    struct Probe : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            drawnEnabled = isEnabled();
            g.fillAll (drawnEnabled ? juce::Colours::red : juce::Colours::grey);
        }
        std::atomic<bool> drawnEnabled { false };
    };

    EditorHarness h;
    auto& holder = h.editor->getWindowsHolder();
    Probe probe;
    probe.setBufferedToImage (true);
    h.editor->getMainComponent().addAndMakeVisible (probe);
    probe.setBounds (0, 0, 24, 24);
    ASSERT_TRUE (waitFor ([&] { return probe.drawnEnabled.load(); }));

    for (int round = 0; round < 2; ++round)
    {
        holder.showSettingsWindow (true, 0);
        EXPECT_TRUE (waitFor ([&] { return ! probe.drawnEnabled; })) << "not drawn disabled, round " << round;
        holder.showSettingsWindow (false, 0);
        EXPECT_TRUE (waitFor ([&] { return probe.drawnEnabled.load(); })) << "still drawn disabled after the window closed, round " << round;
    }

    h.editor->getMainComponent().removeChildComponent (&probe);
}

TEST (FloatingWindows, AWindowStepsAsideWhileTheHostIsInTheBackground)
{
    HostActivity host;
    EditorHarness h;
    auto& holder = h.editor->getWindowsHolder();
    auto& freezer = holder.getWindow (Kind::freezer);
    holder.showSizedWindow (Kind::freezer);
    ASSERT_TRUE (freezer.isVisible());

    host.active = false;
    EXPECT_TRUE (waitFor ([&] { return ! freezer.isVisible(); }));
    EXPECT_TRUE (freezer.isShown()) << "still wanted: it comes back";
    EXPECT_FALSE (holder.getWindow (Kind::presetsBrowser).isVisible());

    host.active = true;
    EXPECT_TRUE (waitFor ([&] { return freezer.isVisible(); }));
    EXPECT_FALSE (holder.getWindow (Kind::presetsBrowser).isVisible()) << "a window the owner hid stays hidden";
}

TEST (FloatingWindows, ShowingAVisibleWindowOnlyBringsItToTheFrontAndEscapeLeavesItOpen)
{
    EditorHarness h;
    auto& holder = h.editor->getWindowsHolder();
    auto& freezer = holder.getWindow (Kind::freezer);
    holder.showSizedWindow (Kind::freezer);
    freezer.setTopLeftPosition (10, 12);

    freezer.setVisible (true);
    EXPECT_EQ (freezer.getPosition(), juce::Point<int> (10, 12)) << "not centred again";
    EXPECT_EQ (h.editor->getChildren().getLast(), &freezer);

    static_cast<juce::Component&> (freezer).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (freezer.isVisible());

    freezer.closeButtonPressed();
    EXPECT_FALSE (freezer.isVisible());
    EXPECT_FALSE (freezer.isShown());
}

TEST (FloatingWindows, WindowsTakeTheirShareOfTheEditorWithinTheirLimits)
{
    EditorHarness h;
    h.editor->setSize (956, 1000);
    runMessageLoop (20);
    auto& holder = h.editor->getWindowsHolder();

    struct Case
    {
        Kind kind;
        int width, height;
    };
    const Case cases[] = {
        { Kind::presetsBrowser, 717, 450 }, // 0.75 and 0.45 of the editor
        { Kind::savePreset, 621, 450 }, // 0.65 and 0.45
        { Kind::freezer, 430, 400 }, // 0.45 and 0.4
    };

    for (const auto& c : cases)
    {
        holder.showSizedWindow (c.kind);
        auto& w = holder.getWindow (c.kind);
        EXPECT_EQ (w.getWidth(), c.width);
        EXPECT_EQ (w.getHeight(), c.height);
        EXPECT_TRUE (h.editor->getLocalBounds().contains (w.getBounds())) << "centred inside the editor";
        w.setVisible (false);
    }

    // In the smallest editor a window keeps inside it, whole, title bar and close button included, rather than
    // keep a minimum size the editor cannot hold.
    h.editor->setSize (300, 314);
    runMessageLoop (20);

    for (auto kind : { Kind::presetsBrowser, Kind::savePreset, Kind::freezer })
    {
        holder.showSizedWindow (kind);
        EXPECT_TRUE (h.editor->getLocalBounds().contains (holder.getWindow (kind).getBounds())) << holder.getWindow (kind).getName();
        holder.getWindow (kind).setVisible (false);
    }
}

// A window without the keyboard focus still closes at the first click on its cross. Opened from the presets menu, a
// window sees the focus go back to the button that opened the menu; here another window takes it. Its cross must stay
// enabled meanwhile: where the windowing system hands the focus back only after the click, that click is the first
// thing the cross hears.
TEST (FloatingWindows, OneClickOnTheCrossClosesAWindowThatLostTheKeyboardFocus)
{
    EditorHarness h;
    auto& holder = h.editor->getWindowsHolder();
    auto mouse = h.mouse();

    for (auto kind : { Kind::presetsBrowser, Kind::savePreset, Kind::freezer })
    {
        auto& w = holder.getWindow (kind);
        SCOPED_TRACE (w.getName().toStdString());
        holder.showSizedWindow (kind);
        ASSERT_TRUE (waitFor ([&] { return w.isActiveWindow(); }));

        holder.showMessage ("elsewhere");
        ASSERT_TRUE (waitFor ([&] { return ! w.isActiveWindow(); })) << "the window kept the focus";
        w.toFront (false);

        auto* cross = w.getCloseButton();
        ASSERT_NE (cross, nullptr);
        EXPECT_TRUE (cross->isEnabled());
        const auto centre = cross->getLocalBounds().getCentre().toFloat();
        mouse.move (*cross, centre);
        mouse.click (*cross, centre);
        EXPECT_FALSE (w.isVisible());
        EXPECT_FALSE (w.isShown());
        w.setVisible (false);
        holder.getWindow (Kind::message).setVisible (false);
    }
}
