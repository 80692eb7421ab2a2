#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** The editor's undo and redo keys: command-Z undoes, command-shift-Z and command-Y redo (command is Ctrl outside
        macOS). A focused text field keeps them for its own text: its keys never reach the editor. */
    class UndoKeys : public juce::KeyListener
    {
    public:
        explicit UndoKeys (juce::UndoManager& undoManager) : undoManager (undoManager) {}

        /** -1 for undo, 1 for redo, 0 for any other key. */
        static int stepFor (const juce::KeyPress& key);

        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;

    private:
        juce::UndoManager& undoManager;
    };
}
