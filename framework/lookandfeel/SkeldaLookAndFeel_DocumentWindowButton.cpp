/*
 * Paints a title-bar button as one filled path in a single colour, taking the toggled shape when
 * the toggle state is on and the normal shape otherwise, and shading the colour by enabled,
 * pressed and hover state.
 */
#include "framework/lookandfeel/SkeldaLookAndFeel_DocumentWindowButton.h"

namespace skelda
{
    SkeldaLookAndFeel_DocumentWindowButton::SkeldaLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour c, const juce::Path& normal, const juce::Path& toggled)
        : juce::Button (name), colour (c), normalShape (normal), toggledShape (toggled)
    {
    }

    void SkeldaLookAndFeel_DocumentWindowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        auto c = colour;

        // Disabled takes precedence over pressed, and pressed over hover.
        if (! isEnabled())
            c = c.withMultipliedAlpha (0.4f);
        else if (down)
            c = c.darker (0.3f);
        else if (highlighted)
            c = c.brighter (0.4f);

        const auto& shape = getToggleState() ? toggledShape : normalShape;
        const auto side = (float) juce::jmin (getWidth(), getHeight());
        // The shape fits a centred square of the shorter side, inset by a quarter on each edge: a
        // 20x12 button draws it in a centred 6x6 square.
        const auto area = getLocalBounds().toFloat().withSizeKeepingCentre (side, side).reduced (side * 0.25f);

        g.setColour (c);
        g.fillPath (shape, shape.getTransformToScaleToFit (area, true));
    }
} // namespace skelda
