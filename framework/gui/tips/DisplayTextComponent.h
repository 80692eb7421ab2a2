#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** A read-only, scrollable, word-wrapped text on a rounded background. */
    class DisplayTextComponent : public juce::Component
    {
    public:
        DisplayTextComponent();

        /** Replaces the text without a change message. */
        void setText (const juce::String& text);
        juce::String getText() const { return editor.getText(); }
        juce::TextEditor& getTextEditor() noexcept { return editor; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override { colourChanged(); }

    private:
        juce::TextEditor editor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DisplayTextComponent)
    };
} // namespace skelda
