/*
 * Builds the translated list of built-in tips and shows them as one bulleted text in a transparent
 * DisplayTextComponent. Each added tip rebuilds the whole joined text from the tips array and
 * replaces the display's text. When a positive font factor is set, each layout scales the font
 * with the component's height.
 */
#include "framework/gui/tips/TipsComponent.h"

#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    TipsComponent::TipsComponent()
    {
        // Each tip is marked for translation and translated on add; empty translations are dropped
        // by addTip.
        for (const auto* tip : { NEEDS_TRANS ("The interface is fully resizable (drag the bottom-right corner)"),
                                 NEEDS_TRANS ("If you need more precision while dragging a knob, press ctrl (win) or cmd (osx)"),
                                 NEEDS_TRANS ("Double-click a knob to reset it to its default factory value"),
                                 NEEDS_TRANS ("Right-click on the preset name to copy/paste the current state using the system clipboard"),
                                 NEEDS_TRANS ("If you want to lock a parameter so that it does not change when you load a preset, check it in the 'freezer' which is accessible through the 'presets' menu"),
                                 NEEDS_TRANS ("In the presets browser : right click on a preset to show a contextual menu with some options (rename, show, set as default...) renaming is only available for user's presets. Double-clicking on a user's preset name also turns on renaming. press enter to validate the new name or click anywhere to cancel.") })
            addTip (TRANS (tip), false);

        // Transparent outline and background let the parent show through the display.
        display.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentWhite);
        display.setColour (colourIds::displayTextBackground, juce::Colours::transparentWhite);
        addAndMakeVisible (display);
    }

    juce::String TipsComponent::joinTips (const juce::StringArray& tipsToJoin, const juce::String& bulletText)
    {
        juce::String text;

        // E.g. tips A and B with bullet "-" give "-  A\n\n-  B\n\n", so the text ends with a blank
        // line.
        for (const auto& tip : tipsToJoin)
            text << bulletText << "  " << tip << "\n\n";

        return text;
    }

    void TipsComponent::addTip (const juce::String& text, bool atStart)
    {
        if (text.isEmpty())
            return;

        // Index 0 puts the tip first; -1 appends it.
        tips.insert (atStart ? 0 : -1, text);
        joinedText = joinTips (tips, bullet);
        display.setText (joinedText);
    }

    void TipsComponent::applyFont (const juce::Font& font)
    {
        auto& editor = display.getTextEditor();
        editor.setFont (font);
        // setFont alone only affects text added later, so the font is applied to the existing text
        // as well.
        editor.applyFontToAllText (font);
    }

    void TipsComponent::resized()
    {
        display.setBounds (getLocalBounds());

        if (fontFactor > 0.0f)
            applyFont (juce::Font (juce::jlimit (0.1f, 10000.0f, (float) juce::roundToInt (fontFactor * (float) getHeight()))));
    }
} // namespace skelda
