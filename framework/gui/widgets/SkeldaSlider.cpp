/*
 * Formats slider values as parameter text and, on two- and three-value sliders, tracks the thumb
 * nearest the mouse so each thumb shows its own tooltip. getTextFromValue feeds the static
 * formatValue the decimals in force, and mouseMove feeds the static nearestThumb the two thumbs'
 * pixel positions.
 */
#include "framework/gui/widgets/SkeldaSlider.h"

#include <cmath>

namespace skelda
{
    SkeldaSlider::SkeldaSlider (const juce::String& name, Param* boundParam)
        : AnimatedComponent<juce::Slider> (name),
          param (boundParam)
    {
    }

    juce::String SkeldaSlider::formatValue (const Param& param, double value, const juce::String& suffix, int decimals)
    {
        // std::nearbyint rounds halves to even under the default rounding mode, so 2.5 looks up
        // and prints 2.
        const auto rounded = static_cast<int> (std::nearbyint (value));

        if (auto text = param.findValueText (rounded); text.isNotEmpty())
            return text;

        const auto spacedSuffix = suffix.isNotEmpty() ? " " + suffix : juce::String();

        // With two decimals and suffix dB, 3.7 gives 3.70 dB here, but 4 dB for an integer
        // parameter.
        if (param.kind != Param::integer && decimals > 0)
            return juce::String (value, decimals) + spacedSuffix;

        return juce::String (rounded) + spacedSuffix;
    }

    int SkeldaSlider::nearestThumb (double mousePosition, double lowerPosition, double upperPosition)
    {
        // Each thumb's point is pushed a tenth of a pixel apart, lower down and upper up. With
        // both thumbs at 50, a mouse at 49 picks the lower (0.9 against 1.1) and one at 51 picks
        // the upper.
        const auto toLower = std::abs (mousePosition - (lowerPosition - 0.1));
        const auto toUpper = std::abs (mousePosition - (upperPosition + 0.1));
        return toLower < toUpper ? 1 : 2;
    }

    juce::String SkeldaSlider::getTextFromValue (double value)
    {
        if (param == nullptr)
            return juce::Slider::getTextFromValue (value);

        const auto decimals = decimalPlacesOverride >= 0 ? decimalPlacesOverride : getNumDecimalPlacesToDisplay();
        return formatValue (*param, value, getTextValueSuffix(), decimals);
    }

    bool SkeldaSlider::isMultiValue() const
    {
        const auto style = getSliderStyle();
        return style == TwoValueHorizontal || style == TwoValueVertical || style == ThreeValueHorizontal || style == ThreeValueVertical;
    }

    void SkeldaSlider::setThumbTooltips (const juce::String& lower, const juce::String& upper)
    {
        lowerThumbTooltip = lower;
        upperThumbTooltip = upper;
    }

    void SkeldaSlider::mouseMove (const juce::MouseEvent& e)
    {
        juce::Slider::mouseMove (e);

        if (! isMultiValue() || ! isEnabled())
            return;

        const auto position = isHorizontal() ? e.position.x : e.position.y;
        const auto thumb = nearestThumb (position, getPositionOfValue (getMinValue()), getPositionOfValue (getMaxValue()));

        // The tooltip is set and the slider repainted only when the thumb changes. thumbUnderMouse
        // starts at 0, so the first move over a multi-value slider always sets one.
        if (thumb != thumbUnderMouse)
        {
            thumbUnderMouse = thumb;
            setTooltip (thumb == 1 ? lowerThumbTooltip : upperThumbTooltip);
            repaint();
        }
    }
} // namespace skelda
