/*
 * Shows text in a read-only, multi-line, caret-less text editor over a rounded background that the
 * component paints itself. The editor is inset by one pixel so the outline drawn in paint stays
 * visible around it. colourChanged copies this component's display-text and outline colours onto
 * the editor, so callers set those colours here and not on the editor.
 */
#include "framework/gui/tips/DisplayTextComponent.h"

#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/lookandfeel/SkeldaLookAndFeel.h"

namespace skelda
{
    DisplayTextComponent::DisplayTextComponent()
    {
        editor.setMultiLine (true, true);
        editor.setReadOnly (true);
        editor.setCaretVisible (false);
        editor.setFont (juce::Font ("Arial", 12.0f, juce::Font::plain));
        // colourChanged copies this outline colour onto the editor, so setting it before that call
        // decides the editor's initial outline.
        setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        addAndMakeVisible (editor);
        setOpaque (false);
        colourChanged();
    }

    void DisplayTextComponent::setText (const juce::String& text)
    {
        editor.setText (text, false);
    }

    void DisplayTextComponent::colourChanged()
    {
        editor.setColour (juce::TextEditor::backgroundColourId, findColour (colourIds::displayTextBackground));
        editor.setColour (juce::TextEditor::textColourId, findColour (colourIds::displayText));
        editor.setColour (juce::TextEditor::outlineColourId, findColour (juce::TextEditor::outlineColourId));
        // The editor's text colour only affects text typed or set afterwards, so existing text is
        // recoloured explicitly.
        editor.applyColourToAllText (findColour (colourIds::displayText));
        repaint();
    }

    void DisplayTextComponent::resized()
    {
        // Leaves a one-pixel ring around the editor where paint draws the outline.
        editor.setBounds (getLocalBounds().reduced (1));
    }

    void DisplayTextComponent::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        // Inset by half a pixel so a one-pixel stroke lands on whole pixels, e.g. 100 by 20 gives
        // a 99 by 19 area at 0.5; jmax keeps the size non-negative below one pixel.
        const juce::Rectangle<float> fillArea (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));
        g.setColour (findColour (colourIds::displayTextBackground));
        g.fillRoundedRectangle (fillArea, 2.0f);

        g.setColour (findColour (juce::TextEditor::outlineColourId));
        auto* skeldaLookAndFeel = dynamic_cast<SkeldaLookAndFeel*> (&getLookAndFeel());

        if (skeldaLookAndFeel == nullptr)
        {
            g.drawRoundedRectangle (fillArea, 2.0f, 1.0f);
            return;
        }

        const auto highResolution = skeldaLookAndFeel->isHighResolution();
        // High resolution halves both the inset and the stroke, e.g. width 100 gives 99.5 wide at
        // 0.25 with a 0.5 stroke.
        const auto e = highResolution ? 0.25f : 0.5f;
        g.drawRoundedRectangle ({ e, e, juce::jmax (0.0f, w - 2.0f * e), juce::jmax (0.0f, h - 2.0f * e) }, 2.0f, highResolution ? 0.5f : 1.0f);
    }
} // namespace skelda
