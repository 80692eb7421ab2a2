#pragma once

#include "framework/lookandfeel/SkeldaFlatLookAndFeel.h"

namespace nv::corvel
{
    /** The look-and-feel of Corvel's own pages: main view, curve views and editor. */
    class CorvelLookAndFeel : public skelda::SkeldaFlatLookAndFeel
    {
    public:
        /** 0 dark, 1 light. */
        explicit CorvelLookAndFeel (int themeIndex = 0);

        /** Thumb radius of a slider of a given style and size; doubled for the two-thumb fader. */
        static int computeThumbRadius (juce::Slider::SliderStyle, int width, int height, bool inTwoValueFader);

        juce::Font getLabelFont (juce::Label&) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
        /** The width that shows a toggle's box and whole text at this height, as drawToggleButton lays them out; with
            a squeeze below 1, the width at which the text, squeezed that far, still shows whole. */
        int getToggleButtonWidth (const juce::Button& button, int height, float squeeze = 1.0f) const;
        /** How far drawn text squeezes before it is cut, as JUCE's fitted text does it. */
        static constexpr float textSqueeze = 0.7f;
        void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
        juce::Font getPopupBubbleFont (skelda::PopupBubbleComponent&, juce::Component* target) override;
        juce::Font getPopupMenuFont() override;
        int getSliderThumbRadius (juce::Slider&) override;
        /** Transparent: the curve editors lie over the frequency grid. */
        void drawFunctionBackground (juce::Graphics&, skelda::FunctionComponent&) override {}
    };
} // namespace nv::corvel
