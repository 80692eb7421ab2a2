#pragma once

#include "framework/lookandfeel/PluginWindowsLookAndFeel.h"

namespace skelda
{
    /** The about and preferences panels' look-and-feel: the windows' style with larger tab captions. */
    class AboutAndPrefsLookAndFeel : public PluginWindowsLookAndFeel
    {
    public:
        AboutAndPrefsLookAndFeel() = default;

        juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
        int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    };
} // namespace skelda
