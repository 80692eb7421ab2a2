#pragma once

#include "framework/gui/presets/FileTreeFileSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skelda
{
    /** The folders (banks) below one root, scanned on the tree's own "Presets Navigator thread"; scan results reach
        the tree on the message thread. Message thread only. */
    class PresetsBanksTreeComponent : public juce::Component, private juce::FileBrowserListener
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            /** folder is juce::File() when nothing is selected. */
            virtual void bankSelectionChanged (PresetsBanksTreeComponent* tree, const juce::File& folder) = 0;
        };

        /** folderIconStyle: 2 presets, 3 MIDI presets; the look-and-feel reads it as "iconFolderStyle". */
        PresetsBanksTreeComponent (const juce::File& root, int folderIconStyle);
        ~PresetsBanksTreeComponent() override;

        void setRoot (const juce::File& root);
        juce::File getRoot() const;
        /** The selected folder, also while a level being scanned drops its highlight for a moment; juce::File() when none. */
        juce::File getSelectedFolder() const;
        /** Opens the folder's parents level by level as they are scanned, then selects it; the selection is empty
            while it waits. A folder outside the root, or the root itself, clears the selection. */
        void selectFolder (const juce::File& folder);
        /** Rescans every level, keeping the selected folder selected while it exists. */
        void refresh();
        void setRowHeight (int height);
        /** The width that shows the first level's bank names whole; 0 under a look-and-feel that cannot tell. */
        int getIdealWidth();

        void addListener (Listener* listener) { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        juce::FileTreeComponent& getTree() noexcept { return *tree; }
        /** The folder a selectFolder waits for, or juce::File() when none. */
        juce::File getPendingFolder() const;
        /** True while a selectFolder waits for the tree to scan; nothing is selected meanwhile. */
        bool isSelectionPending() const noexcept { return pendingSelection != nullptr && pendingSelection->isPending(); }

        void resized() override;

    private:
        juce::File getHighlightedFolder() const;
        void selectionChanged() override;
        void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
        void fileDoubleClicked (const juce::File&) override {}
        void browserRootChanged (const juce::File&) override {}
        void notifyListeners();

        juce::ListenerList<Listener> listeners;
        juce::TimeSliceThread thread { "Presets Navigator thread" };
        juce::WildcardFileFilter filter { {}, "*", "folders only" };
        std::unique_ptr<juce::DirectoryContentsList> contents;
        std::unique_ptr<juce::FileTreeComponent> tree;
        std::unique_ptr<FileTreeFileSelector::SelectDeeplyNestedFile> pendingSelection;
        juce::File lastNotified, chosen;
        bool notifying = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsBanksTreeComponent)
    };
}
