/*
 * Declares the panel that collects a name for a new bank inside the save dialog; it listens
 * privately to its own editor and buttons and reports to the dialog given at construction. The
 * accessors expose the child controls to the owner.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    class SavePresetComponent;

    /** The panel that slides up from the save dialog's bottom edge to name a new bank. */
    class CreateBankComponent : public juce::Component, private juce::Button::Listener, private juce::TextEditor::Listener
    {
    public:
        explicit CreateBankComponent (SavePresetComponent& dialog);
        ~CreateBankComponent() override;

        juce::TextEditor& getNameEditor() noexcept { return nameEditor; }
        juce::TextButton& getCreateButton() noexcept { return createButton; }
        juce::TextButton& getCancelButton() noexcept { return cancelButton; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        void buttonClicked (juce::Button* button) override;
        void textEditorTextChanged (juce::TextEditor& editor) override;
        void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

        juce::TextEditor nameEditor;
        juce::TextButton createButton, cancelButton;
        /* Weak so that a panel outliving its dialog never calls into a deleted object;
           buttonClicked checks it for null first. */
        juce::WeakReference<SavePresetComponent> dialog;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreateBankComponent)
    };
}
