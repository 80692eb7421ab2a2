#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** A question with two answers; it never closes itself, its listener does. */
    class ConfirmDialogComponent : public juce::Component, private juce::Button::Listener
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            /** cancelled is true when the first button was clicked. */
            virtual void confirmDialogClosed (ConfirmDialogComponent* dialog, bool cancelled) = 0;
        };

        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void layoutConfirmDialog (ConfirmDialogComponent& dialog, juce::Label& label, juce::TextButton& first,
                                              juce::TextButton& second);
        };

        ConfirmDialogComponent (const juce::String& message, const juce::String& firstButtonText,
                                const juce::String& secondButtonText);
        ~ConfirmDialogComponent() override;

        void addListener (Listener* listener) { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        juce::Label& getMessageLabel() noexcept { return label; }
        juce::TextButton& getFirstButton() noexcept { return firstButton; }
        juce::TextButton& getSecondButton() noexcept { return secondButton; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override;

    private:
        void buttonClicked (juce::Button* button) override;

        juce::ListenerList<Listener> listeners;
        juce::LookAndFeel_V4 labelLookAndFeel;
        juce::Label label;
        juce::TextButton firstButton, secondButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialogComponent)
    };
}
