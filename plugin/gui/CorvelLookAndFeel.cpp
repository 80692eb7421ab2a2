/*
 * Sizes and draws Corvel's widgets from their own sizes. Label fonts scale with the label's
 * height, or its width for vertical labels, and never drop below the framework's legible floor.
 * One ToggleLayout gives the toggle geometry, so getToggleButtonWidth measures exactly what
 * drawToggleButton draws. Popup fonts follow the editor's height.
 */
#include "plugin/gui/CorvelLookAndFeel.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/tips/TooltipDisplayComponent.h"
#include "framework/gui/widgets/TwoValueFader.h"
#include "framework/lookandfeel/Legibility.h"

namespace nv::corvel
{
    CorvelLookAndFeel::CorvelLookAndFeel (int themeIndex)
    {
        applyThemeColours (themeIndex);
    }

    int CorvelLookAndFeel::computeThumbRadius (juce::Slider::SliderStyle style, int width, int height, bool inTwoValueFader)
    {
        const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
                              || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;

        // Even radii are raised to the next odd number. For a vertical 50 × 200 slider, 50 × 0.12
        // = 6 becomes 7; a horizontal slider 30 high gives 5.34, rounded to 5, which stays.
        auto radius = juce::roundToInt (juce::jmin (width, height) * (vertical ? 0.12 : 0.178));
        if (radius % 2 == 0)
            ++radius;

        // Inside a two-value fader the thumb radius is doubled.
        return inTwoValueFader ? 2 * radius : radius;
    }

    int CorvelLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
    {
        // The fader case is detected from the slider's parent chain.
        return computeThumbRadius (slider.getSliderStyle(), slider.getWidth(), slider.getHeight(), slider.findParentComponentOfClass<skelda::TwoValueFader>() != nullptr);
    }

    juce::Font CorvelLookAndFeel::getLabelFont (juce::Label& label)
    {
        const auto& props = label.getProperties();
        // The var is read as a double and then narrowed to float; labels without the property get
        // a scale of 1.
        const auto scale = (float) (double) props.getWithDefault ("fontScale", 1.0);
        const bool vertical = props.getWithDefault ("vertical", false);
        const bool bold = props.getWithDefault ("bold", false);

        // Labels inside tooltips keep the framework's font rule unchanged.
        if (label.findParentComponentOfClass<skelda::TooltipDisplayComponent>() != nullptr)
            return SkeldaFlatLookAndFeel::getLabelFont (label);

        // Inside a slider the flat rule already reads "vertical"; only the choice of face is ours.
        if (label.findParentComponentOfClass<juce::Slider>() != nullptr)
        {
            const auto height = SkeldaFlatLookAndFeel::getLabelFont (label).getHeight();
            return (bold ? getBoldFont() : getRegularFont()).withHeight (height);
        }

        const auto side = (float) (vertical ? label.getWidth() : label.getHeight());
        // Example: a horizontal label 20 high with scale 1 asks for 14, which textHeight may raise
        // to the legible floor.
        return (bold ? getBoldFont() : getRegularFont()).withHeight (skelda::legibility::textHeight (0.7f * scale * side));
    }

    namespace
    {
        struct ToggleLayout
        {
            // For h = 20: the nominal text height is 14 (possibly raised by the floor), the tick
            // is 0.9 × 14 = 12.6, and the text starts at round(16.38) + 4 = 20.
            explicit ToggleLayout (int h)
                : textHeight (juce::roundToInt (skelda::legibility::textHeight (0.7f * (float) h))), tick (0.9f * (float) juce::roundToInt (0.7 * h)), textX (juce::roundToInt (1.3f * tick) + 4)
            {
            }
            int textHeight;
            float tick;
            int textX;
            static constexpr int rightMargin = 6;
        };
    } // namespace

    int CorvelLookAndFeel::getToggleButtonWidth (const juce::Button& button, int height, float squeeze) const
    {
        const ToggleLayout layout (height);
        // Measured with the same font and height that drawToggleButton uses, so the width matches
        // the drawing.
        const auto text = getRegularFont().withHeight ((float) layout.textHeight).getStringWidthFloat (button.getButtonText());
        // Example: textX 20, 50 pixels of text squeezed by 0.7 gives 35, plus the 6-pixel margin
        // and 1 more, for a width of 62.
        return layout.textX + (int) std::ceil (squeeze * text) + ToggleLayout::rightMargin + 1;
    }

    void CorvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
    {
        const auto h = button.getHeight();
        const ToggleLayout layout (h);
        const auto textHeight = layout.textHeight;
        const auto t = layout.tick;
        const bool enabled = isEnabledWithParents (button);

        // The tick box sits 4 pixels from the left and is centred vertically.
        drawTickBox (g, button, 4.0f, ((float) h - t) * 0.5f, t, t, button.getToggleState(), enabled, highlighted, down);

        if (button.getButtonText().isEmpty())
            return;

        const auto colour = button.findColour (juce::ToggleButton::textColourId);
        g.setColour (enabled ? colour : colour.withMultipliedAlpha (0.5f));
        g.setFont (getRegularFont().withHeight ((float) textHeight));

        const int x = layout.textX;
        // A word whose font sits at its legible floor keeps to one line, squeezed rather than broken.
        const auto lines = textHeight > juce::roundToInt (0.7 * h) ? 1 : 10;
        // In every other case drawFittedText may wrap onto up to ten lines.
        g.drawFittedText (button.getButtonText(), x, 0, button.getWidth() - x - ToggleLayout::rightMargin, h, juce::Justification::centredLeft, lines);
    }

    void CorvelLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
    {
        const auto base = findColour (resizerColourId);
        const auto colour = (isMouseOver || isMouseDragging) ? findColour (fillColourId) : base;
        const auto side = (float) juce::jmin (w, h);
        // Dots are at least 1.5 pixels wide, however small the corner.
        const auto dot = juce::jmax (1.5f, side * 0.12f);

        // Three rows of dots forming a triangle in the corner.
        g.setColour (colour);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col <= row; ++col)
            {
                // Row n holds n + 1 dots, stepping 0.28 × side along the diagonal, so the six dots
                // make a triangle whose right angle sits 0.2 × side in from the corner.
                const auto cx = (float) w - side * 0.2f - (float) col * side * 0.28f;
                const auto cy = (float) h - side * 0.2f - (float) (row - col) * side * 0.28f;
                g.fillEllipse (cx - dot * 0.5f, cy - dot * 0.5f, dot, dot);
            }
    }

    juce::Font CorvelLookAndFeel::getPopupBubbleFont (skelda::PopupBubbleComponent&, juce::Component* target)
    {
        if (target != nullptr)
            if (auto* editor = target->findParentComponentOfClass<skelda::PluginEditor>())
                return getRegularFont().withHeight (juce::jmax (11.0f, (float) editor->getHeight() / 60.0f));

        // With no target or no editor above it, a fixed height of 20 is used.
        return getRegularFont().withHeight (20.0f);
    }

    juce::Font CorvelLookAndFeel::getPopupMenuFont()
    {
        // The editor's resized passes its size through setEditorSize; a 1000-high editor gives 20.
        return getRegularFont().withHeight (juce::jmax (11.0f, (float) getEditorHeight() / 50.0f));
    }
} // namespace nv::corvel
