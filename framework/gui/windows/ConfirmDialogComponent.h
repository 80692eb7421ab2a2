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
            /** The height at which the dialog, at its width, shows its whole message in the size of words a dialog
                `oneRowHeight` high gives a message of one row. */
            virtual int getConfirmDialogHeight (ConfirmDialogComponent& dialog, juce::Label& label, int oneRowHeight);
        };

        ConfirmDialogComponent (const juce::String& message, const juce::String& firstButtonText,
                                const juce::String& secondButtonText);
        ~ConfirmDialogComponent() override;

        void addListener (Listener* listener) { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        juce::Label& getMessageLabel() noexcept { return label; }
        /** See SkeldaLookAndFeelMethods::getConfirmDialogHeight. */
        int getHeightToShowMessage (int oneRowHeight);
        /** The height `text` takes in `font`, wrapped at `width` as the message is drawn. */
        static float wrappedHeight (const juce::String& text, const juce::Font& font, float width);
        juce::TextButton& getFirstButton() noexcept { return firstButton; }
        juce::TextButton& getSecondButton() noexcept { return secondButton; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override;

    private:
        void buttonClicked (juce::Button* button) override;

        /** Words that do not fit one row wrap over the rows the layout gives them, never cut. */
        struct WrappingLabelLookAndFeel : juce::LookAndFeel_V4
        {
            void drawLabel (juce::Graphics&, juce::Label&) override;
        };

        SkeldaLookAndFeelMethods& hooks();

        juce::ListenerList<Listener> listeners;
        WrappingLabelLookAndFeel labelLookAndFeel;
        juce::Label label;
        juce::TextButton firstButton, secondButton;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmDialogComponent)
    };
}
