#pragma once

#include "framework/state/PresetFileManager.h"

namespace skelda
{
    /** The A/B compare: two in-memory copies of the presets' state, one of them live. Message thread. */
    class ABStateSlots
    {
    public:
        /** Switching is undoable: perform and undo both switch. */
        class SwitchActiveStateAction : public juce::UndoableAction
        {
        public:
            explicit SwitchActiveStateAction (ABStateSlots& s) : slots (s) {}
            bool perform() override
            {
                slots.switchActiveState();
                return true;
            }
            bool undo() override
            {
                slots.switchActiveState();
                return true;
            }
            int getSizeInUnits() override { return 10; }

        private:
            ABStateSlots& slots;
        };

        explicit ABStateSlots (PresetFileManager& presets);

        /** Stores the live state in the side being left and restores the side being entered, if it was ever filled. */
        void switchActiveState();
        /** Switches through the undo manager, as one transaction. */
        void switchWithUndo (juce::UndoManager& undoManager);
        /** Copies the live state over the other side. */
        void copyActiveToOther();

        bool isAActive() const noexcept { return activeSlot; }
        const juce::XmlElement& getSlot (bool a) const noexcept { return a ? stateAxml : stateBxml; }

        std::function<void (bool aActive)> onActiveSlotChanged;

    private:
        PresetFileManager& presets;
        juce::XmlElement stateAxml { "stateAxml" }, stateBxml { "stateBxml" };
        bool activeSlot = true;
    };
}
