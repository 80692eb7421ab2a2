#pragma once

#include "framework/gui/widgets/AnimatedComponent.h"
#include "framework/params/Param.h"

namespace skelda
{
    /** The framework's slider: an animated slider that writes its parameter's values and value texts, and gives each
        thumb of a two- or three-value slider its own tooltip. */
    class SkeldaSlider : public AnimatedComponent<juce::Slider>
    {
    public:
        SkeldaSlider (const juce::String& name, Param* boundParam);

        /** A value text for the rounded value; else the value with decimals (never for integer parameters) and the
            suffix after a space. */
        static juce::String formatValue (const Param& param, double value, const juce::String& suffix, int decimals);
        /** 1 for the lower thumb, 2 for the upper; equal distances choose the upper thumb. */
        static int nearestThumb (double mousePosition, double lowerPosition, double upperPosition);

        juce::String getTextFromValue (double value) override;
        void mouseMove (const juce::MouseEvent&) override;

        Param* getParam() const noexcept { return param; }
        void setThumbTooltips (const juce::String& lower, const juce::String& upper);
        /** 0 none, 1 lower, 2 upper. */
        int getThumbUnderMouse() const noexcept { return thumbUnderMouse; }
        /** -1 uses the slider's own number of decimals. */
        void setDecimalPlacesOverride (int places) noexcept { decimalPlacesOverride = places; }
        int getDecimalPlacesOverride() const noexcept { return decimalPlacesOverride; }
        void setKeepPopup (bool shouldKeep) noexcept { keepPopup = shouldKeep; }
        bool getKeepPopup() const noexcept { return keepPopup; }

    private:
        bool isMultiValue() const;

        Param* param;
        int thumbUnderMouse = 0;
        juce::String lowerThumbTooltip, upperThumbTooltip;
        bool keepPopup = false;
        int decimalPlacesOverride = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkeldaSlider)
    };
} // namespace skelda
