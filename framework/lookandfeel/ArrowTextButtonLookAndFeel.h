#pragma once

#include "framework/lookandfeel/SkeldaLookAndFeel.h"

namespace skelda
{
    /** Text buttons drawn with a small downward arrow after the text, announcing that a menu opens. */
    class ArrowTextButtonLookAndFeel : public skelda::SkeldaLookAndFeel
    {
    public:
        static constexpr int arrowColourId = skelda::colourIds::arrowButtonArrow;
        /** The word's height as a share of the button's, above the legible floor. */
        static constexpr float textShare = 0.6f;

        ArrowTextButtonLookAndFeel() = default;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };
} // namespace skelda

using ArrowTextButtonLookAndFeel = skelda::ArrowTextButtonLookAndFeel;
