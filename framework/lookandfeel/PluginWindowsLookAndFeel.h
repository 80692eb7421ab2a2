#pragma once

#include "framework/lookandfeel/SkeldaFlatLookAndFeel.h"

namespace skelda
{
    /** The floating windows' look-and-feel: dialogs, browsers and settings, outlined buttons on a raised surface. */
    class PluginWindowsLookAndFeel : public SkeldaFlatLookAndFeel
    {
    public:
        PluginWindowsLookAndFeel();

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
        juce::Font getPopupMenuFont() override;
        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    };
} // namespace skelda
