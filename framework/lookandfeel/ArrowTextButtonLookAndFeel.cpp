/*
 * Draws a text button as a rounded fill with its caption followed by a small downward triangle,
 * the pair centred together. Hover, from getHoverAmount, brightens the fill and moves text and
 * arrow toward the on-colour; a button disabled itself or through a parent is drawn at half alpha.
 */
#include "framework/lookandfeel/ArrowTextButtonLookAndFeel.h"

#include "framework/lookandfeel/Legibility.h"

namespace skelda
{

    void ArrowTextButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool, bool)
    {
        auto colour = button.getToggleState() ? button.findColour (juce::TextButton::buttonOnColourId) : background;
        colour = colour.brighter (0.15f * getHoverAmount (button));

        const auto bounds = button.getLocalBounds().toFloat();
        g.setColour (isEnabledWithParents (button) ? colour : colour.withMultipliedAlpha (0.5f));
        // The corner radius is 3 px at most and smaller on buttons under 20 px tall.
        g.fillRoundedRectangle (bounds, juce::jmin (3.0f, bounds.getHeight() * 0.15f));
    }

    void ArrowTextButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
    {
        const bool enabled = isEnabledWithParents (button);
        // A highlighted button counts as fully hovered.
        const auto hover = juce::jmax (getHoverAmount (button), highlighted ? 1.0f : 0.0f);
        const auto h = (float) button.getHeight();
        const auto font = getRegularFont().withHeight (legibility::textHeight (textShare * h));

        auto textColour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
        textColour = textColour.interpolatedWith (button.findColour (juce::TextButton::textColourOnId), 0.6f * hover);

        const auto arrowW = h * 0.3f, gap = h * 0.2f;
        // The caption is capped so caption, gap, arrow and 4 px fit: a 20 px tall, 100 px wide
        // button gives a 6 px arrow, 4 px gap and at most 86 px of text.
        const auto textW = juce::jmin ((float) font.getStringWidth (button.getButtonText()), (float) button.getWidth() - arrowW - gap - 4.0f);
        // Centres caption, gap and arrow as one group: 50 px of text in that button starts at (100
        // - 50 - 4 - 6) / 2 = 20.
        const auto startX = ((float) button.getWidth() - textW - gap - arrowW) * 0.5f;

        g.setColour (enabled ? textColour : textColour.withMultipliedAlpha (0.5f));
        g.setFont (font);
        g.drawFittedText (button.getButtonText(), juce::Rectangle<float> (startX, 0.0f, textW, h).toNearestInt(), juce::Justification::centred, 1, 0.8f);

        // The arrow's top edge sits 0.3 arrow widths above mid-height and its tip 0.3 below, so it
        // is centred vertically.
        const auto ax = startX + textW + gap, ay = h * 0.5f - arrowW * 0.3f;
        juce::Path arrow;
        arrow.addTriangle (ax, ay, ax + arrowW, ay, ax + arrowW * 0.5f, ay + arrowW * 0.6f);

        auto arrowColour = button.findColour (arrowColourId).interpolatedWith (textColour, hover);
        g.setColour (enabled ? arrowColour : arrowColour.withMultipliedAlpha (0.5f));
        g.fillPath (arrow);
    }
} // namespace skelda
