// Undo and redo from the keyboard, as in every editor, once a click has given the editor the keyboard.
#include "framework/gui/editor/UndoKeys.h"
#include "support/gui/EditorHarness.h"

using namespace nv::corvel;

using namespace testing_support;
using skelda::UndoKeys;

// Each case runs through stepFor alone, with no editor, where -1 means undo, 1 means redo and 0
// means not an undo key. Command with z in either letter case undoes, and adding Shift makes it
// redo. Command with y redoes, but not with Shift added. The z key with no modifier, with Shift
// only or with Alt added gives 0, and so does another letter with Command.
TEST (UndoKeys, CommandZUndoesAndCommandShiftZOrCommandYRedo)
{
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;

    struct Case
    {
        int key, modifiers, step;
    };

    for (const auto& c : { Case { 'z', command, -1 }, Case { 'Z', command, -1 }, Case { 'z', command | shift, 1 }, Case { 'Z', command | shift, 1 },
                           Case { 'y', command, 1 }, Case { 'Y', command, 1 }, Case { 'y', command | shift, 0 }, Case { 'z', 0, 0 },
                           Case { 'z', shift, 0 }, Case { 'z', command | alt, 0 }, Case { 'x', command, 0 } })
        EXPECT_EQ (UndoKeys::stepFor (juce::KeyPress (c.key, juce::ModifierKeys (c.modifiers), 0)), c.step)
            << (char) c.key << " with modifiers " << c.modifiers;
}

// The key presses go in through the window's peer as a real key would, so they reach whichever
// component holds the keyboard focus, not the undo manager directly.
TEST (UndoKeys, AClickGivesTheEditorTheKeysThatUndoAndRedo)
{
    EditorHarness h;
    auto& undo = h.processor.getUndoManager();
    auto& width = *h.processor.getParams().width;
    const auto before = width.getValue();
    // The +40 change is a transaction of its own, so a single undo takes width back exactly to
    // before.
    undo.beginNewTransaction();
    width.setValue (skelda::Param::fromEditor, &undo, before + 40.0);

    // A click on the main view's background, where no control takes the keyboard.
    auto& main = h.editor->getMainComponent();
    auto mouse = h.mouse();
    // The click lands two pixels in from the lower left corner, on background rather than on a
    // control.
    mouse.click (main, { 2.0f, (float) main.getHeight() - 2.0f });
    ASSERT_TRUE (waitFor ([&] { return h.editor->hasKeyboardFocus (true); })) << "the editor did not take the keyboard";

    auto* peer = h.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // handleKeyPress returns whether some component used the key.
    const auto press = [peer] (int key, int modifiers) { return peer->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys (modifiers), 0)); };
    const auto command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

    EXPECT_TRUE (press ('z', command));
    EXPECT_DOUBLE_EQ (width.getValue(), before);
    EXPECT_TRUE (press ('z', command | shift));
    EXPECT_DOUBLE_EQ (width.getValue(), before + 40.0);
    // The direct undo leaves something on the stack for the Command-Y that follows to redo.
    undo.undo();
    EXPECT_TRUE (press ('y', command));
    EXPECT_DOUBLE_EQ (width.getValue(), before + 40.0);
    EXPECT_TRUE (press ('z', command));
    // By now the earlier press has undone the change and the history is empty, yet the press is
    // still reported as used.
    EXPECT_TRUE (press ('z', command)) << "nothing left to undo: the key is still the editor's";
    EXPECT_DOUBLE_EQ (width.getValue(), before);

    // A text field keeps the keys for its own text.
    auto& holder = h.editor->getWindowsHolder();
    holder.showSizedWindow (skelda::PluginWindowsHolder::Kind::savePreset);
    auto& name = *dynamic_cast<juce::TextEditor*> (findChild (holder.getContent (skelda::PluginWindowsHolder::Kind::savePreset), "nameEditor"));
    name.grabKeyboardFocus();
    ASSERT_TRUE (waitFor ([&] { return name.hasKeyboardFocus (false); }));
    name.insertTextAtCaret ("Bell");
    // Redo brings width back to before + 40, so a Command-Z that reached the undo manager instead
    // of the text field would show up as a change in width.
    undo.redo();
    press ('z', command);
    EXPECT_TRUE (name.isEmpty());
    EXPECT_DOUBLE_EQ (width.getValue(), before + 40.0) << "the settings stayed as they were";
}
