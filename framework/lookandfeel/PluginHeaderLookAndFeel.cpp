/*
 * Sizes the header's popup menus from the editor height times headerScale, and its text buttons
 * from their own height, each with a lower limit.
 */
#include "framework/lookandfeel/PluginHeaderLookAndFeel.h"

#include "framework/lookandfeel/Legibility.h"

namespace skelda
{
    PluginHeaderLookAndFeel::PluginHeaderLookAndFeel()
    {
        applyThemeColours (0);
    }

    juce::Font PluginHeaderLookAndFeel::getPopupMenuFont()
    {
        // With the default scale of 0.03, a 600-pixel editor gives 18-pixel menu text; below about
        // 367 pixels the 11-pixel minimum holds.
        return getRegularFont().withHeight (juce::jmax (11.0f, (float) getEditorHeight() * headerScale));
    }

    juce::Font PluginHeaderLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
    {
        const auto scale = (float) (double) button.getProperties().getWithDefault ("fontScale", 1.0);
        const auto& font = (bool) button.getProperties().getWithDefault ("bold", false) ? getBoldFont() : getRegularFont();
        // Half the button height times the optional fontScale property, then raised to the legible
        // floor: a 12-pixel button gives 6, which becomes 8.
        return font.withHeight (legibility::textHeight (0.5f * scale * (float) buttonHeight));
    }
} // namespace skelda
