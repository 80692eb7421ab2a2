#pragma once

#include "framework/gui/tips/DisplayTextComponent.h"

namespace skelda
{
    /** The read-only list of usage tips, one bullet each. */
    class TipsComponent : public juce::Component
    {
    public:
        TipsComponent();

        /** Joins the tips into the shown text: bullet, two spaces, tip, blank line. */
        static juce::String joinTips (const juce::StringArray& tips, const juce::String& bullet);

        /** An empty text is ignored. */
        void addTip (const juce::String& text, bool atStart);
        const juce::StringArray& getTips() const noexcept { return tips; }
        const juce::String& getJoinedText() const noexcept { return joinedText; }
        DisplayTextComponent& getDisplay() noexcept { return display; }

        /** Above 0, every layout applies a font of factor times the height to all the text; 0 keeps the font. */
        void setFontFactor (float factor) { fontFactor = factor; }
        float getFontFactor() const noexcept { return fontFactor; }
        /** Applies a font to all the text. */
        void applyFont (const juce::Font& font);

        void resized() override;

    private:
        DisplayTextComponent display;
        juce::StringArray tips;
        juce::String bullet { juce::CharPointer_UTF8 ("\xe2\x80\xa2") };
        juce::String joinedText;
        float fontFactor = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TipsComponent)
    };
} // namespace skelda
