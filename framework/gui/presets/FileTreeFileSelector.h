#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** Selection in a juce::FileTreeComponent of items that may not have been scanned yet. */
    struct FileTreeFileSelector
    {
        /** Opens the target's folders one level at a time as the tree scans them and selects the target once its item
            exists. Gives up after giveUpAfterMs, so that a target that never appears does not keep a timer running. */
        class SelectDeeplyNestedFile : private juce::Timer
        {
        public:
            SelectDeeplyNestedFile (juce::FileTreeComponent& tree, const juce::File& target, std::function<void (bool selected)> onDone = {},
                                    int intervalMs = 20, int giveUpAfterMs = 3000);
            ~SelectDeeplyNestedFile() override;

            const juce::File& getTarget() const noexcept { return target; }
            bool isPending() const noexcept { return isTimerRunning(); }

            /** One attempt; true once the target is selected. */
            bool step();

        private:
            void timerCallback() override;
            void finish (bool selected);

            juce::Component::SafePointer<juce::FileTreeComponent> tree;
            const juce::File target;
            std::function<void (bool)> onDone;
            const juce::uint32 deadline;
        };

        /** The item showing file, or null when it is not in the tree (yet). */
        static juce::TreeViewItem* findItem (juce::TreeView& tree, const juce::File& file);
    };
}
