#include "framework/gui/footer/PluginFooterComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    PluginFooterComponent::PluginFooterComponent()
    {
        setName ("footer");
        tooltipDisplay.setJustification (juce::Justification::centredLeft);
        addAndMakeVisible (tooltipDisplay);
        tooltipDisplay.startTimer (40);
    }

    void PluginFooterComponent::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (colourIds::headerBackground));
    }

    void PluginFooterComponent::resized()
    {
        tooltipDisplay.setBounds (0, 0, juce::roundToInt (getWidth() * 0.7f), getHeight());
    }
}
