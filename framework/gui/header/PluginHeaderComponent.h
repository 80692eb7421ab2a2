#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** The bar across the top of the editor: the two logos at its ends; the preset and state controls sit between them. */
    class PluginHeaderComponent : public juce::Component
    {
    public:
        PluginHeaderComponent();
        ~PluginHeaderComponent() override;

        std::function<void()> onLeftLogoClicked, onRightLogoClicked;

        void setLeftLogoPath (const juce::Path& path);
        void setRightLogoPath (const juce::Path& path);
        juce::Button& getLeftLogo() noexcept { return leftLogo; }
        juce::Button& getRightLogo() noexcept { return rightLogo; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override { colourChanged(); }

    private:
        void rebuildLogo (juce::DrawableButton& button, const juce::Path& path);

        juce::DrawableButton leftLogo { "leftLogoButton", juce::DrawableButton::ImageFitted };
        juce::DrawableButton rightLogo { "rightLogoButton", juce::DrawableButton::ImageFitted };
        juce::Path leftLogoPath, rightLogoPath;
    };
}
