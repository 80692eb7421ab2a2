/*
 * Declares a bubble that shows one line of text next to a target component, and the interface a
 * look-and-feel implements to give it a font and allowed placements. The target is fixed at
 * construction and may be null.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** A speech bubble pointing at a target component, showing one line of text. */
    class PopupBubbleComponent : public juce::BubbleComponent,
                                 public juce::Timer
    {
    public:
        /** Font and placement hooks the look-and-feel implements. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            // Read when the bubble becomes visible and on look-and-feel changes; target may be
            // null.
            virtual juce::Font getPopupBubbleFont (PopupBubbleComponent&, juce::Component* target) = 0;
            // Passed straight to setAllowedPlacement on each look-and-feel change.
            virtual int getPopupBubbleAllowedPlacements (PopupBubbleComponent&, juce::Component* target) = 0;
        };

        explicit PopupBubbleComponent (juce::Component* target);
        ~PopupBubbleComponent() override;

        // Stores the text only; it neither resizes nor repaints the bubble.
        void setText (const juce::String& newText) { text = newText; }
        const juce::String& getText() const noexcept { return text; }
        const juce::Font& getFont() const noexcept { return font; }
        bool isShown() const noexcept { return shown; }
        juce::Component* getTarget() const noexcept { return target; }

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;
        void visibilityChanged() override;
        void lookAndFeelChanged() override;
        void timerCallback() override {}

    private:
        SkeldaLookAndFeelMethods* getHooks() const;
        void takeFont();

        // Not owned; set once at construction, possibly null.
        juce::Component* const target;
        // Used until a look-and-feel with the hooks supplies a font.
        juce::Font font { 20.0f };
        juce::String text;
        // True only while the component is visible.
        bool shown = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupBubbleComponent)
    };
} // namespace skelda
