#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace skelda
{
    /** Shows the tooltip of whatever the pointer is over, in place of floating tooltip windows; passages between
        "**" markers are bold. */
    class TooltipDisplayComponent : public juce::Component,
                                    public juce::Timer
    {
    public:
        /** One run of the shown text. */
        struct Run
        {
            juce::String text;
            bool bold = false;
            bool operator== (const Run& other) const { return text == other.text && bold == other.bold; }
        };

        static constexpr int timerMs = 40;

        TooltipDisplayComponent();

        /** Splits at each "**", alternating regular and bold; the rest after the last marker is regular. */
        static juce::Array<Run> splitMarkedText (const juce::String& text);
        /** The tooltip a component under the mouse gives: empty if it or a parent is disabled, the host is in the
            background, it is no tooltip client, or a modal component other than it or its parents blocks it. */
        static juce::String findTooltipFor (juce::Component* component, bool hostActive);

        void setJustification (juce::Justification j) { justification = j.getFlags(); }
        const juce::String& getShownText() const noexcept { return shownText; }
        const juce::String& getPlainText() const noexcept { return plainText; }
        const juce::AttributedString& getAttributedText() const noexcept { return attributedText; }
        const juce::Font& getFont() const noexcept { return font; }
        /** How often the text was rebuilt; lets tests see that an unchanged tip costs nothing. */
        int getRebuildCount() const noexcept { return rebuildCount; }

        /** One poll: reads the tooltip under the given component. The timer passes the one under the main mouse. */
        void pollComponent (juce::Component* componentUnderMouse);
        void timerCallback() override;

        void paint (juce::Graphics&) override;
        void resized() override { rebuild(); }
        void colourChanged() override;
        void lookAndFeelChanged() override { colourChanged(); }

        /** Whether the host is in front; replaceable for tests. */
        std::function<bool()> isHostActive;

    private:
        void rebuild();

        juce::String shownText;
        juce::Font font;
        juce::Component* lastComponent = nullptr;
        juce::String lastTooltip;
        juce::String plainText;
        int justification = juce::Justification::centredLeft;
        juce::AttributedString attributedText;
        int rebuildCount = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TooltipDisplayComponent)
    };
} // namespace skelda
