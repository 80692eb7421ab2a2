#pragma once

#include "framework/gui/widgets/PluginWidget.h"
#include "framework/gui/widgets/SkeldaSlider.h"

namespace skelda
{
    /** A slider bound to one parameter: each drag is one undo transaction and one host gesture. */
    class Fader : public PluginWidget,
                  public juce::Slider::Listener
    {
    public:
        Fader (PluginProcessor&, const juce::String& paramId, juce::Slider::SliderStyle);
        ~Fader() override;

        /** Decimals shown for a step: log10 of the nearest integer to 1 / interval, at least 0; 0 without a step. */
        static int decimalsForInterval (double interval);
        /** Values closer to 0 than a tenth of the step become exactly 0. */
        static double snapToZero (double value, double interval);

        juce::Slider& getSlider() noexcept { return *slider; }
        SkeldaSlider& getSkeldaSlider() noexcept { return *slider; }
        bool isDraggingSlider() const noexcept { return isDragging; }

        void updateFromParam() override;
        void setTooltip (const juce::String& newTooltip) override;

        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;

        void resized() override;
        void enablementChanged() override;

    private:
        bool interceptsClicks = true, interceptsChildClicks = true;
        bool clicksDiverted = false;
        std::unique_ptr<SkeldaSlider> slider;
        juce::UndoManager* undoManager;
        bool isDragging = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
    };
} // namespace skelda
