#pragma once

#include "framework/gui/presets/SavePresetComponent.h"
#include "framework/gui/windows/NonModalTopWindow.h"

namespace skelda
{
    /** The floating window of a save dialog; the dialog is its member and its content. */
    class SavePresetWindow : public NonModalTopWindow, private SavePresetComponentListener
    {
    public:
        SavePresetWindow (const juce::String& title, juce::Colour background, juce::Component* editor, PresetFileManager& manager, int kind);
        ~SavePresetWindow() override;

        SavePresetComponent& getDialog() noexcept { return dialog; }
        /** Fills the name in, for a preset the user cannot overwrite and saves as their own. */
        void proposeName (const juce::String& name)
        {
            proposedName = name;
            dialog.proposeName (name);
        }
        const juce::String& getProposedName() const noexcept { return proposedName; }
        void visibilityChanged() override;

    private:
        void savePresetComponentFinished (SavePresetComponent*) override { setVisible (false); }

        SavePresetComponent dialog;
        juce::String proposedName;
    };
}
