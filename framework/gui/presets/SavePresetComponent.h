#pragma once

#include "framework/gui/presets/CreateBankComponent.h"
#include "framework/gui/presets/PresetsBanksTreeComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/state/PresetFileManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skelda
{
    class SavePresetComponent;

    struct SavePresetComponentListener
    {
        virtual ~SavePresetComponentListener() = default;
        /** The dialog saved, or was cancelled: its window hides. */
        virtual void savePresetComponentFinished (SavePresetComponent* dialog) = 0;
    };

    /** Saves the current state as a new preset in a bank of the manager's user folder: a form (state 1), the question
        before replacing a file (state 2), and a message with an OK button (state 3) for a missing bank or a name or
        write that failed. A panel slides up from the bottom to create a bank. Message thread only. */
    class SavePresetComponent : public juce::Component, private juce::Button::Listener, private juce::TextEditor::Listener
    {
    public:
        enum ColourIds
        {
            backgroundColourId = colourIds::savePresetBackground,
            textColourId = colourIds::savePresetText
        };

        enum State
        {
            formState = 1,
            replaceState = 2,
            messageState = 3
        };

        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void layoutSavePresetForm (SavePresetComponent& dialog, juce::Label& nameLabel, juce::TextEditor& nameEditor,
                                               juce::Label& authorLabel, juce::TextEditor& authorEditor, juce::Label& descriptionLabel,
                                               juce::TextEditor& descriptionEditor, juce::TextButton& newBankButton, juce::TextButton& saveButton,
                                               juce::TextButton& cancelButton, juce::Label& bankLabel, PresetsBanksTreeComponent& bankTree);
            virtual void layoutReplaceQuestion (SavePresetComponent& dialog, juce::Label& existsMessage, juce::Label& replaceQuestion,
                                                juce::TextButton& cancelButton, juce::TextButton& replaceButton);
            virtual void layoutNoBankMessage (SavePresetComponent& dialog, juce::Label& message, juce::Label& hint, juce::TextButton& okButton);
            virtual int getCreateBankPanelHeight (SavePresetComponent& dialog);
        };

        /** kind: 2 presets, 3 MIDI presets (the bank tree's folder icons). The user root is read once, here. */
        SavePresetComponent (PresetFileManager& manager, int kind);
        ~SavePresetComponent() override;

        void addListener (SavePresetComponentListener* listener) { listeners.addIfNotAlreadyThere (listener); }
        void removeListener (SavePresetComponentListener* listener) { listeners.removeAllInstancesOf (listener); }

        /** Back to the form with the create-bank panel closed at once; when the dialog is showing, the name editor
            takes the focus and, with no bank selected, the user bank (userBankName) is offered. Its window calls this
            on every visibility change; the texts stay. */
        void resetToForm();
        /** The bank a save goes to when none is selected: "User", made first when the user folder holds no bank but
            "MIDI Programs". Other banks and no "User" leave the choice to the user. */
        static constexpr const char* userBankName = "User";
        /** Fills the name in, as for a preset the user cannot overwrite and saves as their own. */
        void proposeName (const juce::String& name);
        int getState() const noexcept { return state; }

        /** Slides the create-bank panel up when the selected bank, or else the user folder, exists. */
        void openCreateBankPanel();
        void closeCreateBankPanel();
        bool isCreateBankPanelOpen() const noexcept { return panelOpen; }
        /** The create-bank panel's "create bank": a legal, allowed name becomes a folder in the current folder,
            which is then selected. Refusals and failures show in state 3. */
        void createBank (const juce::String& name);

        PresetsBanksTreeComponent& getBankTree() noexcept { return *bankTree; }
        CreateBankComponent& getCreateBankComponent() noexcept { return *createBankPanel; }
        const juce::String& getCurrentFolder() const noexcept { return currentFolder; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override;
        void visibilityChanged() override;

    private:
        void buttonClicked (juce::Button* button) override;
        void textEditorTextChanged (juce::TextEditor& editor) override;
        void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

        void offerUserBank();
        void save();
        /** Writes the pending or new file; false (with state 3 showing why) when it could not be written. */
        bool write (const juce::File& target);
        void showMessage (const juce::String& message, const juce::String& hint);
        void setState (int newState);
        void finish();
        SkeldaLookAndFeelMethods& hooks();

        juce::Array<SavePresetComponentListener*> listeners;
        PresetFileManager* const manager;
        const juce::String defaultFolder;

        juce::Label nameLabel, bankLabel, authorLabel, descriptionLabel;
        juce::TextEditor nameEditor, authorEditor, descriptionEditor;
        std::unique_ptr<PresetsBanksTreeComponent> bankTree;
        juce::TextButton newBankButton, saveButton, cancelButton;
        juce::Label existsMessage, replaceQuestion;
        juce::TextButton replaceCancelButton, replaceButton;
        juce::Label message, hint;
        juce::TextButton okButton;
        std::unique_ptr<CreateBankComponent> createBankPanel;

        int panelHeight = 0;
        bool panelOpen = false;
        juce::ComponentAnimator animator;
        juce::String currentFolder, pendingFile;
        int state = formState;

        JUCE_DECLARE_WEAK_REFERENCEABLE (SavePresetComponent)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SavePresetComponent)
    };
}
