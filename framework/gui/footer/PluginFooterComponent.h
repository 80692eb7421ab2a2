#pragma once

#include "framework/gui/tips/TooltipDisplayComponent.h"

namespace skelda
{
    /** The bar along the bottom of the editor: the tooltip of whatever the pointer is over on its left 70 %. */
    class PluginFooterComponent : public juce::Component
    {
    public:
        PluginFooterComponent();

        std::function<void()> onPreferencesClicked;
        TooltipDisplayComponent& getTooltipDisplay() noexcept { return tooltipDisplay; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        TooltipDisplayComponent tooltipDisplay;
    };
}
