#include "framework/gui/tips/PopupBubbleComponent.h"
#include "framework/gui/widgets/Fader.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using namespace testing_support;

namespace
{
    struct PanelSize
    {
        int editorWidth, editorHeight, panelWidth, panelHeight;
    };
} // namespace

TEST (LearnPanelHooks, SizedFromTheEditorsWidthWithFloors)
{
    EditorHarness h;
    ASSERT_FALSE (h.editor->getWidgets().isEmpty());
    auto& widget = *h.editor->getWidgets().getFirst();
    auto& lnf = h.editor->getCorvelLookAndFeel();

    for (const auto& c : { PanelSize { 960, 1004, 96, 24 }, PanelSize { 880, 920, 88, 22 }, PanelSize { 640, 670, 80, 20 } })
    {
        h.editor->setSize (c.editorWidth, c.editorHeight);
        ASSERT_EQ (h.editor->getWidth(), c.editorWidth) << "the editor refused the size";

        EXPECT_EQ (lnf.getMidiLearnPanelWidth (widget), c.panelWidth) << c.editorWidth;
        EXPECT_EQ (lnf.getMidiLearnPanelHeight (widget), c.panelHeight) << c.editorWidth;
    }
}

TEST (LearnPanelHooks, WithoutAnEditorThePanelGetsItsMinimumSize)
{
    EditorHarness h; // for the processor and its folders
    CorvelLookAndFeel lnf;
    juce::Component page;
    page.setSize (2000, 2000);
    auto* fader = new skelda::Fader (h.processor, "masterDecay", juce::Slider::RotaryHorizontalVerticalDrag);
    std::unique_ptr<skelda::Fader> owner (fader);
    page.addAndMakeVisible (fader);
    fader->setBounds (0, 0, 1500, 1500);

    EXPECT_EQ (lnf.getMidiLearnPanelWidth (*fader), 80);
    EXPECT_EQ (lnf.getMidiLearnPanelHeight (*fader), 20);
}

TEST (LearnHighlight, CornerBracketsInTheLookAndFeelsColours)
{
    EditorHarness h;
    skelda::SkeldaLookAndFeel lnf;
    skelda::Fader widget (h.processor, "masterDecay", juce::Slider::RotaryHorizontalVerticalDrag);
    widget.setSize (100, 50);

    struct Case
    {
        bool mouseOver, popupOpen;
        juce::Colour colour;
    };

    for (const auto& c : { Case { false, false, juce::Colour (0xff9babda) }, Case { true, false, juce::Colour (0xffcd853f) }, Case { false, true, juce::Colour (0xffcd853f) } })
    {
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        {
            juce::Graphics g (image);
            lnf.drawMidiLearnHighlight (g, widget, c.mouseOver, c.popupOpen);
        }

        // Arms are a tenth of the side long: 10 px across, 5 px down.
        for (auto p : { juce::Point<int> (0, 0), { 9, 0 }, { 0, 4 }, { 90, 0 }, { 99, 4 }, { 0, 49 }, { 9, 49 }, { 0, 45 }, { 99, 49 }, { 99, 45 } })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), c.colour) << p.toString();

        for (auto p : { juce::Point<int> (10, 0), { 0, 5 }, { 89, 0 }, { 50, 25 }, { 1, 1 }, { 99, 44 } })
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0) << p.toString();
    }
}

TEST (PopupBubbleHooks, FontFollowsTheEditorsHeight)
{
    EditorHarness h;
    auto& target = *h.editor->getWidgets().getFirst();
    CorvelLookAndFeel corvel;
    skelda::SkeldaLookAndFeel framework;

    h.editor->setSize (960, 1004);
    ASSERT_EQ (h.editor->getHeight(), 1004);

    skelda::PopupBubbleComponent bubble (&target);
    EXPECT_FLOAT_EQ (corvel.getPopupBubbleFont (bubble, &target).getHeight(), 1004.0f / 60.0f);
    EXPECT_FLOAT_EQ (framework.getPopupBubbleFont (bubble, &target).getHeight(), 1004.0f / 35.0f);
    EXPECT_EQ (framework.getPopupBubbleAllowedPlacements (bubble, &target), 15);

    juce::Component loose;
    skelda::PopupBubbleComponent looseBubble (&loose);
    EXPECT_FLOAT_EQ (corvel.getPopupBubbleFont (looseBubble, &loose).getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (framework.getPopupBubbleFont (looseBubble, &loose).getHeight(), 20.0f);
}

TEST (PopupMenuFont, ScalesWithTheEditorHeightAboveAFloor)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel corvel;
    skelda::SkeldaLookAndFeel framework;

    struct Case
    {
        int editorHeight;
        float corvelHeight, frameworkHeight;
    };

    for (const auto& c : { Case { 100, 11.0f, 11.0f }, Case { 700, 14.0f, 20.0f }, Case { 500, 11.0f, 500.0f / 35.0f } })
    {
        corvel.setEditorSize (600, c.editorHeight);
        framework.setEditorSize (600, c.editorHeight);
        EXPECT_FLOAT_EQ (corvel.getPopupMenuFont().getHeight(), c.corvelHeight) << c.editorHeight;
        EXPECT_FLOAT_EQ (framework.getPopupMenuFont().getHeight(), c.frameworkHeight) << c.editorHeight;
    }
}

// A menu shown with rows smaller than the editor's menu font (the footer's MIDI menu, a preference's list) draws its
// text inside each row: ink above or below the row would overlap the neighbouring items.
TEST (PopupMenuFont, TextStaysInsideRowsSmallerThanTheFont)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel lnf;
    lnf.setEditorSize (1000, 1000);

    for (const auto rowHeight : { 12, 16, 40 })
    {
        juce::Image image (juce::Image::ARGB, 400, 3 * rowHeight, true);
        const juce::Rectangle<int> row (0, rowHeight, 400, rowHeight);
        {
            juce::Graphics g (image);
            const auto ink = juce::Colours::white;
            lnf.drawPopupMenuItem (g, row, false, true, false, false, false, "Glyph Height Jj", {}, nullptr, &ink);
        }

        int outside = 0, inside = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++(row.contains (x, y) ? inside : outside);

        EXPECT_GT (inside, 0) << rowHeight;
        EXPECT_EQ (outside, 0) << "rows of " << rowHeight << " px";

        int width = 0, height = 0;
        lnf.getIdealPopupMenuItemSize ("Glyph Height Jj", false, rowHeight, width, height);
        EXPECT_EQ (height, rowHeight);
        EXPECT_LE (lnf.getPopupMenuFontFor (rowHeight).getHeight(), (float) rowHeight / 1.3f + 1.0e-4f);
    }
}

// A menu window that goes asks every window it covered to draw the covered part again, without waiting for the
// window system's exposure (which was sometimes lost after a choice from a sub-menu, leaving pieces of the menu on
// the editor). The stand-in menu here is no window of its own, so nothing but that request repaints the window.
TEST (PopupMenuWindows, WhatAClosingMenuCoveredIsDrawnAgain)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel lnf;

    struct CountingWindow : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::black);
            clips.push_back (g.getClipBounds());
        }
        std::vector<juce::Rectangle<int>> clips;
    } window;

    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (waitFor ([&] { return ! window.clips.empty(); })) << "the window was never drawn";

    for (const auto closing : { "deleted", "hidden" })
    {
        auto menu = std::make_unique<juce::Component>();
        menu->setBounds (150, 120, 80, 60); // on the screen, over the window
        menu->setVisible (true);
        lnf.preparePopupMenuWindow (*menu);
        // Where the window manager put the window is its own affair; the covered area is found where the window is.
        const auto covered = window.getLocalArea (nullptr, menu->getScreenBounds());
        window.clips.clear();

        if (juce::String (closing) == "hidden")
            menu->setVisible (false);
        else
            menu.reset();

        const auto drawn = [&] { return std::any_of (window.clips.begin(), window.clips.end(), [&] (auto clip) { return clip.contains (covered); }); };
        ASSERT_TRUE (waitFor (drawn)) << "nothing drew again what the " << closing << " menu covered";
    }

    window.removeFromDesktop();
}
