/*
 * Turns a key press into an undo step and applies it to the undo manager it holds. stepFor decides
 * from the key alone; keyPressed only acts on the answer.
 */
#include "framework/gui/editor/UndoKeys.h"

namespace skelda
{
    int UndoKeys::stepFor (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();

        // Alt combinations are never undo or redo keys, so those keys can still reach other uses.
        if (! mods.isCommandDown() || mods.isAltDown())
            return 0;

        // With Ctrl held some systems report the letter's upper case, some its lower.
        const auto letter = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

        if (letter == 'Z')
            return mods.isShiftDown() ? 1 : -1;

        return letter == 'Y' && ! mods.isShiftDown() ? 1 : 0;
    }

    bool UndoKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        const auto step = stepFor (key);

        if (step < 0 && undoManager.canUndo())
            undoManager.undo();
        else if (step > 0 && undoManager.canRedo())
            undoManager.redo();

        // An undo or redo key is consumed even when there is nothing to undo or redo.
        return step != 0;
    }
}
