#pragma once

#include "framework/gui/widgets/PluginWidget.h"

namespace skelda
{
    /** A switch bound to one parameter, optionally inverted; each click is one undo transaction and one host gesture. */
    class Toggle : public PluginWidget,
                   public juce::Button::Listener
    {
    public:
        Toggle (PluginProcessor&, const juce::String& paramId, juce::Button* buttonToOwn, bool inverted);
        ~Toggle() override;

        /** Whether the button shows "on" for a parameter value. */
        static bool isOnFor (double value, bool inverted) noexcept { return inverted ? value <= 0.5 : value >= 0.5; }
        /** The parameter value a button state writes. */
        static double valueFor (bool buttonOn, bool inverted) noexcept { return buttonOn != inverted ? 1.0 : 0.0; }

        juce::Button& getButton() noexcept { return *button; }
        bool isInverted() const noexcept { return inverted; }
        void setOnOffTooltips (const juce::String& off, const juce::String& on);

        void updateFromParam() override;
        void setTooltip (const juce::String& newTooltip) override;
        void buttonClicked (juce::Button*) override;
        void buttonStateChanged (juce::Button*) override {}

        void resized() override;
        void colourChanged() override;

    private:
        juce::UndoManager* undoManager;
        juce::String offTooltip, onTooltip;
        bool inverted;
        std::unique_ptr<juce::Button> button;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
    };
} // namespace skelda
