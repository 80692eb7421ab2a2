/*
 * Gives the floating windows theme 0's palette with five surface colours of their own, and adds to
 * the flat style an outline on buttons and rounded, hairline-outlined text editors. The
 * constructor applies the theme first, so the explicit colours set after it overwrite any theme
 * entry with the same id.
 */
#include "framework/lookandfeel/PluginWindowsLookAndFeel.h"

namespace skelda
{
    PluginWindowsLookAndFeel::PluginWindowsLookAndFeel()
    {
        applyThemeColours (0);
        setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff1a1a1a));
        setColour (juce::TextButton::buttonColourId, juce::Colour (0xff242424));
        setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2e2e2e));
        setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff121212));
        setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff333333));
    }

    void PluginWindowsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted, bool down)
    {
        SkeldaFlatLookAndFeel::drawButtonBackground (g, button, background, highlighted, down);

        // Hover is the animated amount, or full while JUCE reports the button highlighted; it
        // mixes the outline from the track colour towards the fill colour.
        const auto hover = juce::jmax (getHoverAmount (button), highlighted ? 1.0f : 0.0f);
        const auto outline = button.findColour (trackColourId).interpolatedWith (button.findColour (fillColourId), hover);
        // The inset is half the hairline plus half a pixel, so the stroke, which is centred on the
        // rectangle, stays inside the button.
        const auto bounds = button.getLocalBounds().toFloat().reduced (getHairLine() * 0.5f + 0.5f);

        g.setColour (isEnabledWithParents (button) ? outline : outline.withMultipliedAlpha (0.5f));
        g.drawRoundedRectangle (bounds, juce::jmin (3.0f, bounds.getHeight() * 0.15f), getHairLine());
    }

    juce::Font PluginWindowsLookAndFeel::getPopupMenuFont()
    {
        return getRegularFont().withHeight (juce::jmax (11.0f, getEditorHeight() / 35.0f));
    }

    void PluginWindowsLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
        g.fillRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height), 2.0f);
    }

    void PluginWindowsLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        if (! editor.isEnabled())
            return;

        // hasKeyboardFocus(true) also counts focus held by a child. A read-only editor keeps the
        // plain outline even when focused.
        const auto id = editor.hasKeyboardFocus (true) && ! editor.isReadOnly() ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId;
        const auto e = getHairLine() * 0.5f;
        g.setColour (editor.findColour (id));
        g.drawRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (e), 2.0f, getHairLine());
    }
} // namespace skelda
