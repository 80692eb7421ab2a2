/*
 * Exercises the tips panel, its read-only text display and the popup bubble, each built inside a
 * JUCE GUI initialiser scope. The tips tests check the six default tips, how addTip grows the list
 * while keeping getJoinedText and the display's text in step, the format joinTips produces, and
 * how setFontFactor ties the font height to the component height. The display test checks that
 * colours set on the wrapper reach its inner TextEditor. The bubble tests check that the content
 * size stays zero until the bubble is shown, and that the bubble takes its target's look-and-feel.
 */
#include "framework/gui/tips/DisplayTextComponent.h"
#include "framework/gui/tips/PopupBubbleComponent.h"
#include "framework/gui/tips/TipsComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/lookandfeel/SkeldaLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using skelda::TipsComponent;

TEST (TipsComponent, StartsWithTheSixFrameworkTipsInOrder)
{
    // Components need the GUI subsystem alive, so the initialiser is declared first and is
    // destroyed after the component below it.
    const juce::ScopedJuceInitialiser_GUI gui;
    TipsComponent tips;
    // ASSERT rather than EXPECT, so the reads at index 5 below never run past the end of a shorter
    // list.
    ASSERT_EQ (tips.getTips().size(), 6);
    EXPECT_EQ (tips.getTips()[0], "The interface is fully resizable (drag the bottom-right corner)");
    EXPECT_EQ (tips.getTips()[2], "Double-click a knob to reset it to its default factory value");
    EXPECT_TRUE (tips.getTips()[5].startsWith ("In the presets browser : right click on a preset"));
    EXPECT_TRUE (tips.getTips()[5].endsWith ("press enter to validate the new name or click anywhere to cancel."));
    // The display already holds the joined text right after construction, with no setter called.
    EXPECT_EQ (tips.getDisplay().getText(), tips.getJoinedText());
    EXPECT_TRUE (tips.getJoinedText().startsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + "  The interface"));
    // The tips component gives its display a transparent background.
    EXPECT_EQ (tips.getDisplay().findColour (skelda::colourIds::displayTextBackground), juce::Colours::transparentWhite);
}

TEST (TipsComponent, AddTipIgnoresEmptyTextAndCanPutATipFirst)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        const char* text;
        bool atStart;
        int expectedSize;
        int expectedIndex;
    };

    // An empty text with either flag leaves six tips, and the index -1 marks "unchanged". "Curves
    // : Shift-click" put first lands at index 0, making seven. "Last one" put last lands at index
    // 6, also making seven.
    for (const auto& c : { Case { "", true, 6, -1 }, Case { "", false, 6, -1 }, Case { "Curves : Shift-click", true, 7, 0 }, Case { "Last one", false, 7, 6 } })
    {
        // A fresh component for each case, so one case's addition does not shift the next case's
        // sizes or indices.
        TipsComponent tips;
        const auto before = tips.getJoinedText();
        tips.addTip (c.text, c.atStart);
        EXPECT_EQ (tips.getTips().size(), c.expectedSize) << c.text;

        if (c.expectedIndex < 0)
        {
            EXPECT_EQ (tips.getJoinedText(), before);
            continue;
        }

        EXPECT_EQ (tips.getTips()[c.expectedIndex], c.text);
        // After an addition, the stored joined text is rebuilt to match joinTips over the new
        // list.
        EXPECT_EQ (tips.getJoinedText(), TipsComponent::joinTips (tips.getTips(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2"))));
        EXPECT_EQ (tips.getDisplay().getText(), tips.getJoinedText());
    }
}

TEST (TipsComponent, JoinsTipsWithBulletsAndBlankLines)
{
    // Each tip becomes the prefix, two spaces, the tip and two newlines, the last tip included. An
    // empty list joins to an empty string.
    EXPECT_EQ (TipsComponent::joinTips ({ "a", "b" }, "*"), "*  a\n\n*  b\n\n");
    EXPECT_EQ (TipsComponent::joinTips ({}, "*"), "");
}

TEST (TipsComponent, AFontFactorScalesTheTextWithTheHeight)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    TipsComponent tips;
    tips.setSize (400, 300);
    const auto unscaled = tips.getDisplay().getTextEditor().getFont().getHeight();
    // With no factor set, the font stays 12 high even at a height of 300.
    EXPECT_FLOAT_EQ (unscaled, 12.0f);

    // 0.06 × 500 = 30, so once a factor is set the font follows the height the component is next
    // sized to.
    tips.setFontFactor (0.06f);
    tips.setSize (400, 500);
    EXPECT_FLOAT_EQ (tips.getDisplay().getTextEditor().getFont().getHeight(), 30.0f);
}

TEST (DisplayTextComponent, IsReadOnlyAndTakesItsColours)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    skelda::DisplayTextComponent display;
    display.setColour (skelda::colourIds::displayTextBackground, juce::Colours::navy);
    display.setColour (skelda::colourIds::displayText, juce::Colours::yellow);
    display.setText ("hello");
    display.setSize (100, 50);

    auto& editor = display.getTextEditor();
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_TRUE (editor.isMultiLine());
    EXPECT_EQ (editor.getText(), "hello");
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colours::navy);
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), juce::Colours::yellow);
    // A 100×50 wrapper places its editor at (1, 1, 98, 48), one pixel in from each side.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (1, 1, 98, 48));
    // The wrapper is not opaque, so whatever lies behind it shows through.
    EXPECT_FALSE (display.isOpaque());
}

TEST (PopupBubble, HasNoSizeWhileHiddenAndFitsItsTextWhenShown)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component target;
    skelda::PopupBubbleComponent bubble (&target);
    bubble.setText ("0.5 s");
    EXPECT_TRUE (bubble.isAlwaysOnTop());

    // Starting at -1 proves that getContentSize writes both outputs.
    int w = -1, h = -1;
    bubble.getContentSize (w, h);
    // Hidden, the bubble reports a zero size even though it has text.
    EXPECT_EQ (w, 0);
    EXPECT_EQ (h, 0);

    bubble.setVisible (true);
    EXPECT_TRUE (bubble.isShown());
    bubble.getContentSize (w, h);
    // Shown, the width is the text's width rounded up plus 18, and the height is the font height ×
    // 1.6, truncated.
    EXPECT_EQ (w, (int) std::ceil (bubble.getFont().getStringWidthFloat ("0.5 s")) + 18);
    EXPECT_EQ (h, (int) (bubble.getFont().getHeight() * 1.6f));

    bubble.setVisible (false);
    EXPECT_FALSE (bubble.isShown());
}

TEST (PopupBubble, ATargetWithoutEditorGetsATwentyHighFont)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    skelda::SkeldaLookAndFeel lookAndFeel;
    juce::Component target;
    // The look-and-feel is set on the target before the bubble exists, and the bubble picks it up
    // when it is constructed.
    target.setLookAndFeel (&lookAndFeel);
    {
        // An inner scope, so the bubble is destroyed while the target still uses the local
        // look-and-feel.
        skelda::PopupBubbleComponent bubble (&target);
        EXPECT_EQ (&bubble.getLookAndFeel(), &lookAndFeel);
        bubble.setVisible (true);
        // With this look-and-feel and a plain Component as target, the bubble's font is 20 high.
        EXPECT_FLOAT_EQ (bubble.getFont().getHeight(), 20.0f);
    }
    // Detaches the target from the local look-and-feel before the test's objects go out of scope.
    target.setLookAndFeel (nullptr);
}
