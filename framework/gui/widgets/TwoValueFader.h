#pragma once

#include "framework/gui/widgets/PluginWidget.h"
#include "framework/gui/widgets/SkeldaSlider.h"

namespace skelda
{
    /** A two-thumb slider over a lower and an upper parameter, with an editable value label under each end. */
    class TwoValueFader : public PluginWidget,
                          public juce::Slider::Listener,
                          public juce::Label::Listener
    {
    public:
        /** Where the slider and the two labels go in a fader of the given size. */
        struct Layout
        {
            juce::Rectangle<int> slider, lowerLabel, upperLabel;
            static Layout compute (int width, int height);
        };

        TwoValueFader (PluginProcessor&, const juce::String& lowerId, const juce::String& upperId, juce::Slider::SliderStyle);
        ~TwoValueFader() override;

        juce::Slider& getSlider() noexcept { return *slider; }
        /** 0 the lower value's label, 1 the upper's; null until the look-and-feel made them. */
        juce::Label* getLabel (int index) const noexcept { return labels[index]; }
        /** 0 none, 1 lower, 2 upper. */
        int getDraggedThumb() const noexcept { return draggedThumb; }

        void updateFromParam() override;
        void setTooltip (const juce::String& newTooltip) override;

        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;
        void labelTextChanged (juce::Label*) override;

        void resized() override;
        void lookAndFeelChanged() override;

    private:
        void makeLabels();
        void refreshLabels();
        Param* thumbParam (int thumb) const { return thumb == 1 ? lowerParam : upperParam; }

        std::unique_ptr<SkeldaSlider> slider;
        juce::OwnedArray<juce::Label> labels;
        juce::UndoManager* undoManager;
        Param* lowerParam;
        Param* upperParam;
        bool isDragging = false;
        int draggedThumb = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TwoValueFader)
    };
} // namespace skelda
