#pragma once

#include "framework/lookandfeel/SkeldaLookAndFeel.h"

namespace skelda
{
    /** The flat widget style used throughout the plug-in, with the dark and light colour themes and an accent colour. */
    class SkeldaFlatLookAndFeel : public SkeldaLookAndFeel
    {
    public:
        /** The value label the flat style puts into sliders: dragging it turns a knob, a double-click opens its editor. */
        class SliderLabelComp : public juce::Label
        {
        public:
            SliderLabelComp();

            void mouseDown (const juce::MouseEvent&) override;
            void mouseDrag (const juce::MouseEvent&) override;
            void mouseUp (const juce::MouseEvent&) override;
            void mouseDoubleClick (const juce::MouseEvent&) override;
            void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        protected:
            juce::TextEditor* createEditorComponent() override;

        private:
            juce::Slider* getRotarySlider() const;
        };

        SkeldaFlatLookAndFeel();

        /** 0 dark, 1 light. */
        void applyThemeColours (int themeIndex);
        /** Gives the accent (value fills, header, highlighted menu text, active button text) one colour. */
        void setAccentColour (juce::Colour accent);

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        /** The colour a text button's words are drawn in: dimmed, but legible on its box, when it is disabled. */
        juce::Colour getButtonTextColour (juce::TextButton&);
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled, bool highlighted, bool down) override;

        juce::Font getLabelFont (juce::Label&) override;
        juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider&) override;
        /** How far a ray from a point inside the box, at a knob's angle (radians, clockwise from up), runs before it
            leaves the box; 0 from a point outside. */
        static float rayExitFromBox (juce::Rectangle<float> box, juce::Point<float> from, float angle);
        int getSliderThumbRadius (juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
        int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
        /** The font of a tab's word in an active area `activeHeight` high; the word keeps tabTextMargin on each side. */
        juce::Font getTabTextFont (float activeHeight) const;
        static constexpr int tabTextMargin = 4;

        void drawFilledPathButton (juce::Graphics&, FilledPathButton&, bool highlighted, bool down) override;

        /** The flat tick box: nested rounded squares, the inner one in the value colour sized by onAmount (0..1). */
        void drawFlatTickBox (juce::Graphics&, juce::Component&, juce::Rectangle<float> box, bool ticked, bool enabled, float onAmount);

    protected:
        /** The track of a linear slider, with its value fill. */
        virtual void drawLinearTrack (juce::Graphics&, juce::Rectangle<float> bounds, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider&);
        virtual void drawLinearThumb (juce::Graphics&, juce::Point<float> centre, float radius, juce::Slider&);
    };
} // namespace skelda
