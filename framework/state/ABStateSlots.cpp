/*
 * Keeps the A and B states as children of two XML elements, saved from and loaded into the preset
 * manager as the live side changes; switching is its own inverse, so the undo action calls it both
 * ways.
 */
#include "framework/state/ABStateSlots.h"

namespace skelda
{
    ABStateSlots::ABStateSlots (PresetFileManager& p) : presets (p)
    {
    }

    void ABStateSlots::switchActiveState()
    {
        const auto wasA = activeSlot;
        activeSlot = ! activeSlot;

        // activeSlot true means A is live; the side being left is emptied first so the saved state
        // replaces its old children.
        auto& leaving = wasA ? stateAxml : stateBxml;
        leaving.deleteAllChildElements();
        presets.saveStateToXml (leaving);

        // A side that was never filled loads nothing, so the live state carries over into it.
        if (const auto& entering = wasA ? stateBxml : stateAxml; entering.getNumChildElements() > 0)
            presets.loadFromXml (entering, {});

        if (onActiveSlotChanged != nullptr)
            onActiveSlotChanged (activeSlot);
    }

    void ABStateSlots::switchWithUndo (juce::UndoManager& undoManager)
    {
        undoManager.beginNewTransaction();
        undoManager.perform (new SwitchActiveStateAction (*this));
    }

    void ABStateSlots::copyActiveToOther()
    {
        auto& other = activeSlot ? stateBxml : stateAxml;
        other.deleteAllChildElements();
        presets.saveStateToXml (other);
    }
}
