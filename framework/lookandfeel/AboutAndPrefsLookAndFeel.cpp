/*
 * Tab captions are 55% of the tab depth, passed through the legibility height rule; each tab is
 * its trimmed caption's width plus twice the depth, so a 30 px depth adds 60 px.
 */
#include "framework/lookandfeel/AboutAndPrefsLookAndFeel.h"

#include "framework/lookandfeel/Legibility.h"

namespace skelda
{
    juce::Font AboutAndPrefsLookAndFeel::getTabButtonFont (juce::TabBarButton&, float height)
    {
        return getRegularFont().withHeight (legibility::textHeight (height * 0.55f));
    }

    int AboutAndPrefsLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
    {
        const auto font = getTabButtonFont (button, (float) tabDepth);
        return font.getStringWidth (button.getButtonText().trim()) + tabDepth * 2;
    }
} // namespace skelda
