/*
 * Shared fixture for the widget tests: it builds GUI support, a processor, and a desktop window
 * that the widgets are added to. add() hands each widget to the fixture for the rest of the test.
 * refreshWidgets() refreshes widgets whose parameters changed. click() and drag() send mouse
 * events through a driver on the window, so input arrives as the windowing system would send it.
 */
#pragma once

#include "framework/gui/widgets/PluginWidget.h"
#include "processor/CorvelProcessor.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

namespace widget_tests
{
    using ScratchFolders = testing_support::PrivateFolders;
    using testing_support::GestureCounter;
    using testing_support::runMessageLoop;

    /** A real processor and a desktop window holding the widgets under test; mouse input goes through the window's
        peer, as the windowing system delivers it. */
    struct WidgetFixture
    {
        WidgetFixture()
        {
            window.setSize (600, 400);
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            window.setTopLeftPosition (40, 40);
            window.setVisible (true);
        }

        ~WidgetFixture()
        {
            // Widgets are deleted first, while the window, processor and GUI support they use
            // still exist.
            widgets.clear();
            window.removeFromDesktop();
        }

        // Takes ownership of a raw new, shows the widget in the window and sets its bounds; the
        // reference stays valid until the fixture is destroyed.
        template <class Widget>
        Widget& add (Widget* widget, juce::Rectangle<int> bounds)
        {
            widgets.add (widget);
            window.addAndMakeVisible (widget);
            widget->setBounds (bounds);
            return *widget;
        }

        /** What the editor's 40 ms timer does. */
        void refreshWidgets()
        {
            // Only widgets whose update flag was set are refreshed, and taking the flag clears it,
            // so a second refresh with no change does nothing.
            for (auto* w : widgets)
                if (w->takeUpdateFlag())
                    w->updateFromParam();
        }

        skelda::Param& param (const juce::String& id) { return *processor.getParamSet().getParam (id); }
        int hostIndex (const juce::String& id) { return processor.getParamSet().indexOf (id); }

        void mouse (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods) { driver.send (c, p, mods); }

        void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            mouse (c, p, {});
            // Any keyboard modifiers passed in go with the left-button press; the release keeps
            // those modifiers but drops the mouse buttons.
            mouse (c, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
            mouse (c, p, mods.withoutMouseButtons());
        }

        void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, int steps = 4)
        {
            const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
            mouse (c, from, {});
            mouse (c, from, left);

            // Moves in equal steps ending exactly at the target: from x 40 to 150 in 4 steps gives
            // 67.5, 95, 122.5 and 150, all with the button held.
            for (int i = 1; i <= steps; ++i)
                mouse (c, from + (to - from) * ((float) i / (float) steps), left);

            mouse (c, to, {});
        }

        // Members are built in this order and destroyed in reverse, so GUI support comes first and
        // is torn down last.
        const juce::ScopedJuceInitialiser_GUI gui;
        ScratchFolders folders;
        nv::corvel::CorvelProcessor processor;
        juce::Component window;
        juce::OwnedArray<skelda::PluginWidget> widgets;
        testing_support::MouseDriver driver { window };
    };
} // namespace widget_tests
