/*
 * Tests the tooltip display in two parts. The first is the static splitter that cuts marked text
 * into runs at each double asterisk. The second is a display that is polled with the component
 * under the mouse. TooltipScene builds a display with its three colours, two buttons that share
 * one marked tooltip, and a component with no tooltip, all under one parent. Each test polls
 * components into the display and then reads back the shown text, the plain text, the attributed
 * runs, the rebuild count or a painted snapshot. The display asks the scene's hostActive flag
 * whether the host is active, so a case can turn that flag off.
 */
#include "framework/gui/tips/TooltipDisplayComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using skelda::TooltipDisplayComponent;
using TipRun = TooltipDisplayComponent::Run;

TEST (TooltipMarkers, SplitIntoAlternatingRunsWithARegularRest)
{
    struct Case
    {
        const char* text;
        std::vector<TipRun> runs;
    };

    // Markers switch between regular and bold, starting regular. An empty string or one without
    // markers gives a single regular run. A leading marker gives an empty first run. A final run
    // that no marker closes stays regular: in "a**b**c**d", "d" follows an odd marker and is still
    // regular.
    const Case cases[] = {
        { "plain", { { "plain", false } } },
        { "", { { "", false } } },
        { "**Pad** : a soft preset", { { "", false }, { "Pad", true }, { " : a soft preset", false } } },
        { "a**b", { { "a", false }, { "b", false } } },
        { "a**b**c**d", { { "a", false }, { "b", true }, { "c", false }, { "d", false } } },
        { "****", { { "", false }, { "", true }, { "", false } } },
    };

    for (const auto& c : cases)
    {
        const auto runs = TooltipDisplayComponent::splitMarkedText (c.text);
        // ASSERT keeps the indexing below in range. The cast lets the size be compared with the
        // vector's size_t.
        ASSERT_EQ ((size_t) runs.size(), c.runs.size()) << c.text;

        for (int i = 0; i < runs.size(); ++i)
        {
            EXPECT_EQ (runs[i].text, c.runs[(size_t) i].text) << c.text << " run " << i;
            EXPECT_EQ (runs[i].bold, c.runs[(size_t) i].bold) << c.text << " run " << i;
        }
    }
}

/** A display and a few components to hover. */
struct TooltipScene
{
    TooltipScene()
    {
        // The display reads the flag through this scene, so a case can set hostActive to false to
        // stand for a host in the background.
        display.isHostActive = [this] { return hostActive; };
        display.setColour (skelda::colourIds::tooltipText, juce::Colours::grey);
        display.setColour (skelda::colourIds::tooltipBoldText, juce::Colours::orange);
        display.setColour (skelda::colourIds::tooltipBackground, juce::Colours::black);
        // A height of 30 drives the font height that is checked later as 0.33 × 30.
        display.setSize (300, 30);
        // Two components carry the same tooltip, so a test can move between them and check that no
        // rebuild follows.
        first.setTooltip ("**Pad** : soft");
        second.setTooltip ("**Pad** : soft");
        parent.addAndMakeVisible (first);
        parent.addAndMakeVisible (second);
        // A plain Component carries no tooltip, which gives the "no tooltip" case.
        parent.addAndMakeVisible (plain);
    }

    // Members are built in declaration order, so the GUI initialiser exists before the components
    // and outlives them.
    const juce::ScopedJuceInitialiser_GUI gui;
    TooltipDisplayComponent display;
    juce::Component parent;
    juce::TextButton first { "first" }, second { "second" };
    juce::Component plain;
    bool hostActive = true;
};

// The fixture inherits the scene, so TEST_F bodies reach its members directly.
struct TooltipDisplayTest : testing::Test, TooltipScene
{
};

TEST_F (TooltipDisplayTest, ShowsTheTooltipWithBoldPassagesInTheirColours)
{
    display.pollComponent (&first);
    // The shown text keeps the markers, and the plain text drops them.
    EXPECT_EQ (display.getShownText(), "**Pad** : soft");
    EXPECT_EQ (display.getPlainText(), "Pad : soft");
    // 0.33 × 30 = 9.9.
    EXPECT_FLOAT_EQ (display.getFont().getHeight(), 0.33f * 30.0f);

    const auto& text = display.getAttributedText();
    ASSERT_EQ (text.getNumAttributes(), 2) << "the empty run before the first marker adds nothing";
    // The bold run takes the bold colour and a bold font. The rest takes the regular colour.
    EXPECT_EQ (text.getAttribute (0).colour, juce::Colours::orange);
    EXPECT_TRUE (text.getAttribute (0).font.isBold());
    EXPECT_EQ (text.getAttribute (1).colour, juce::Colours::grey);
    EXPECT_FALSE (text.getAttribute (1).font.isBold());
    // The tooltip display paints itself opaque, unlike the text display.
    EXPECT_TRUE (display.isOpaque());
}

TEST_F (TooltipDisplayTest, SameTipOnAnotherComponentIsNotRebuilt)
{
    display.pollComponent (&first);
    const auto rebuilds = display.getRebuildCount();
    display.pollComponent (&second);
    // Polling the same component twice adds nothing to the count checked below.
    display.pollComponent (&second);
    EXPECT_EQ (display.getShownText(), "**Pad** : soft");
    EXPECT_EQ (display.getRebuildCount(), rebuilds + 1) << "only the change of component counts";
}

TEST_F (TooltipDisplayTest, ClearsForDisabledComponentsNoTooltipOrAHostInTheBackground)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component*(TooltipScene&)> setUp;
    };

    // Each setUp changes the scene if the case needs it and returns the component to poll. A
    // disabled parent is enough to clear the display, and so is a null component.
    const Case cases[] = {
        { "disabled", [] (TooltipScene& t) { t.first.setEnabled (false); return &t.first; } },
        { "disabled parent", [] (TooltipScene& t) { t.parent.setEnabled (false); return &t.first; } },
        { "no tooltip client", [] (TooltipScene& t) { return &t.plain; } },
        { "nothing under the mouse", [] (TooltipScene&) { return static_cast<juce::Component*> (nullptr); } },
        { "host in the background", [] (TooltipScene& t) { t.hostActive = false; return &t.first; } },
    };

    for (const auto& c : cases)
    {
        // A fresh scene per case, so a disabled component or a cleared flag does not carry into
        // the next case.
        TooltipScene t;
        // Something is shown first, so clearing is observable.
        t.display.pollComponent (&t.second);
        ASSERT_TRUE (t.display.getShownText().isNotEmpty());
        t.display.pollComponent (c.setUp (t));
        EXPECT_TRUE (t.display.getShownText().isEmpty()) << c.what;
        EXPECT_TRUE (t.display.getPlainText().isEmpty()) << c.what;
    }
}

TEST_F (TooltipDisplayTest, PaintsTheBackgroundAndTheText)
{
    display.pollComponent (&first);
    // The snapshot runs the paint code. The pixel at (2, 2) lies in the background, away from the
    // text.
    const auto image = display.createComponentSnapshot (display.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::black);

    bool textDrawn = false;

    // Looks for any pixel that is not the background colour, from x = 10 on, and stops at the
    // first one found.
    for (int x = 10; x < 200 && ! textDrawn; ++x)
        for (int y = 0; y < 30 && ! textDrawn; ++y)
            textDrawn = image.getPixelAt (x, y) != juce::Colours::black;

    EXPECT_TRUE (textDrawn);
}
