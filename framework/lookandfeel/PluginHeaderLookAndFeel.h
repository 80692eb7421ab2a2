#pragma once

#include "framework/lookandfeel/SkeldaFlatLookAndFeel.h"

namespace skelda
{
    /** The header and footer bars' look-and-feel: menus sized from the header's share of the editor height. */
    class PluginHeaderLookAndFeel : public SkeldaFlatLookAndFeel
    {
    public:
        PluginHeaderLookAndFeel();

        /** Fraction of the editor height that sets the header's text size. */
        void setHeaderScale (float newScale) { headerScale = newScale; }
        float getHeaderScale() const noexcept { return headerScale; }

        juce::Font getPopupMenuFont() override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    private:
        float headerScale = 0.03f;
    };
} // namespace skelda
