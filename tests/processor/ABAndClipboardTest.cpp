/*
 * Tests the A/B comparison slots and clipboard copy and paste, which both read and write a
 * processor's state through its preset manager. presetState serialises that state to XML without
 * any lastPreset element, so two instances can be compared on their settings alone.
 * StringClipboard routes put and get to a string the caller owns, so a test can read what copy
 * wrote and hand the same text to paste in another instance.
 */
#include "framework/state/ABStateSlots.h"
#include "framework/state/StateClipboard.h"
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    // Keeps a reference, so the string must outlive the clipboard object; put overwrites the whole
    // text and get returns what was last put.
    struct StringClipboard : skelda::StateClipboard::Access
    {
        explicit StringClipboard (juce::String& t) : text (t) {}
        void put (const juce::String& t) override { text = t; }
        juce::String get() override { return text; }
        juce::String& text;
    };

    juce::String presetState (CorvelProcessor& p)
    {
        juce::XmlElement root ("x");
        p.getPresetManager().saveStateToXml (root);

        // getChildByName finds only the first match, so the loop repeats until none is left; a
        // leftover lastPreset would make otherwise equal states compare unequal.
        while (auto* reference = root.getChildByName ("lastPreset"))
            root.removeChildElement (reference, true);

        return root.toString();
    }
}

// Width 30 is side A. Switching into B, which was never filled, must keep A's state rather than
// reset it. B then gets width 70 and a density point, and each later switch brings back its own
// side's state.
TEST (ABCompare, SwitchingKeepsTheLiveStateAndRestoresEachSide)
{
    CorvelProcessor p;
    skelda::ABStateSlots slots (p.getPresetManager());
    auto& width = *p.getParams().width;
    width.setValue (Param::fromHost, nullptr, 30.0);
    const auto stateA = presetState (p);

    slots.switchActiveState();
    EXPECT_FALSE (slots.isAActive());
    EXPECT_EQ (presetState (p), stateA) << "entering an empty B keeps the sound";

    width.setValue (Param::fromHost, nullptr, 70.0);
    p.getSpectrumBuilder().getDensityFunction().addPoint (nullptr, 0.4f, 1.0f);
    const auto stateB = presetState (p);

    slots.switchActiveState();
    EXPECT_EQ (presetState (p), stateA);
    slots.switchActiveState();
    EXPECT_EQ (presetState (p), stateB);

    auto& undo = p.getUndoManager();
    // Cleared so the single undo below can only revert the switch, which switchWithUndo records as
    // one step, and not any earlier edit.
    undo.clearUndoHistory();
    slots.switchWithUndo (undo);
    EXPECT_TRUE (slots.isAActive());
    EXPECT_EQ (presetState (p), stateA);
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (slots.isAActive());
    EXPECT_EQ (presetState (p), stateB);
}

TEST (StateClipboard, CopyAndPasteIntoAnotherInstance)
{
    juce::String clipboardText;
    CorvelProcessor source, target;
    source.getParams().masterDecay->setValue (Param::fromHost, nullptr, 4.5);
    source.getSpectrumBuilder().getAmplitudeFunction().addPoint (nullptr, 0.5f, 0.1f);
    source.getPresetManager().setAuthor ("Someone");
    source.getPresetManager().setDescription ("A bright metal");

    // Copy writes one line of XML whose root is the given tag, with author and description as
    // attributes, PARAMS as the first child, and no lastPreset.
    skelda::StateClipboard (source.getPresetManager(), "Corvel", std::make_unique<StringClipboard> (clipboardText)).copy();
    EXPECT_TRUE (clipboardText.startsWith ("<Corvel author=\"Someone\" description=\"A bright metal\"><PARAMS "));
    EXPECT_FALSE (clipboardText.contains ("lastPreset"));
    EXPECT_FALSE (clipboardText.containsChar ('\n'));

    const auto previousPreset = target.getPresetManager().getCurrentPreset();
    skelda::StateClipboard pasteInto (target.getPresetManager(), "Corvel", std::make_unique<StringClipboard> (clipboardText));
    ASSERT_TRUE (pasteInto.paste());
    EXPECT_EQ (presetState (target), presetState (source));
    EXPECT_EQ (target.getPresetManager().getAuthor(), "Someone");
    // Paste applies the settings and author but keeps the target's current preset and marks the
    // target dirty.
    EXPECT_EQ (target.getPresetManager().getCurrentPreset(), previousPreset);
    EXPECT_TRUE (target.getPresetManager().isDirty());

    const auto before = presetState (target);
    EXPECT_FALSE (pasteInto.pasteText ("not xml at all"));
    EXPECT_EQ (presetState (target), before);
}

TEST (StateClipboard, SettingsArriveUnsavedUnderTheNameTheyWereCopiedUnder)
{
    juce::String clipboardText;
    CorvelProcessor source, target;
    source.getParams().masterDecay->setValue (Param::fromHost, nullptr, 4.5);
    source.getPresetManager().nameUnsavedSettings ("Bell");

    skelda::StateClipboard (source.getPresetManager(), "Corvel", std::make_unique<StringClipboard> (clipboardText)).copy();
    // The name given to unsaved settings travels in the nameAttribute attribute; on paste it
    // becomes the target's current name, no preset is current, and the state is dirty.
    EXPECT_TRUE (clipboardText.contains (juce::String (skelda::StateClipboard::nameAttribute) + "=\"Bell\""));

    ASSERT_TRUE (skelda::StateClipboard (target.getPresetManager(), "Corvel", std::make_unique<StringClipboard> (clipboardText)).paste());
    EXPECT_EQ (presetState (target), presetState (source));
    EXPECT_EQ (target.getPresetManager().getCurrentName(), "Bell");
    EXPECT_TRUE (target.getPresetManager().getCurrentPreset().isEmpty());
    EXPECT_TRUE (target.getPresetManager().isDirty());
}
