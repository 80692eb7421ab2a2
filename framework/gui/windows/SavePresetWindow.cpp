/*
 * Wraps a SavePresetComponent as a floating window's content, hides the window when the dialog
 * reports it has finished, and resets the dialog to its form whenever visibility changes.
 */
#include "framework/gui/windows/SavePresetWindow.h"

namespace skelda
{
    SavePresetWindow::SavePresetWindow (const juce::String& title, juce::Colour background, juce::Component* editor,
                                        PresetFileManager& manager, int kind)
        : NonModalTopWindow (title, background, nullptr, editor, true, nullptr), dialog (manager, kind)
    {
        dialog.addListener (this);
        setContentNonOwned (&dialog, false);
        setResizeLimits (240, 200, 2000, 2000);
    }

    SavePresetWindow::~SavePresetWindow()
    {
        dialog.removeListener (this);
        // Detaches the dialog while it still exists, before the member is destroyed.
        clearContentComponent();
    }

    void SavePresetWindow::visibilityChanged()
    {
        NonModalTopWindow::visibilityChanged();
        dialog.resetToForm();
    }
}
