#include "framework/gui/header/PluginHeaderComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    PluginHeaderComponent::PluginHeaderComponent()
    {
        setName ("header");
        leftLogo.onClick = [this] { if (onLeftLogoClicked) onLeftLogoClicked(); };
        rightLogo.onClick = [this] { if (onRightLogoClicked) onRightLogoClicked(); };
        addAndMakeVisible (leftLogo);
        addAndMakeVisible (rightLogo);
    }

    PluginHeaderComponent::~PluginHeaderComponent() = default;

    void PluginHeaderComponent::setLeftLogoPath (const juce::Path& path)
    {
        leftLogoPath = path;
        rebuildLogo (leftLogo, leftLogoPath);
    }

    void PluginHeaderComponent::setRightLogoPath (const juce::Path& path)
    {
        rightLogoPath = path;
        rebuildLogo (rightLogo, rightLogoPath);
    }

    void PluginHeaderComponent::rebuildLogo (juce::DrawableButton& button, const juce::Path& path)
    {
        const auto make = [&path] (juce::Colour colour)
        {
            auto d = std::make_unique<juce::DrawablePath>();
            d->setPath (path);
            d->setFill (colour);
            return d;
        };

        // The logos sit on the accent-coloured bar, so they are drawn in the bar's text colour.
        const auto normal = findColour (juce::TextButton::textColourOffId).withAlpha (0.85f);
        const auto over = findColour (juce::TextButton::textColourOffId);
        auto n = make (normal), o = make (over), d = make (over.withAlpha (0.6f));
        button.setImages (n.get(), o.get(), d.get());
    }

    void PluginHeaderComponent::colourChanged()
    {
        rebuildLogo (leftLogo, leftLogoPath);
        rebuildLogo (rightLogo, rightLogoPath);
        repaint();
    }

    void PluginHeaderComponent::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (colourIds::headerBackground));
    }

    void PluginHeaderComponent::resized()
    {
        const auto h = getHeight();
        const auto inset = juce::roundToInt (h * 0.15f);
        leftLogo.setBounds (juce::Rectangle<int> (0, 0, juce::roundToInt (h * 2.6f), h).reduced (inset));
        rightLogo.setBounds (juce::Rectangle<int> (getWidth() - h, 0, h, h).reduced (inset));
    }
}
