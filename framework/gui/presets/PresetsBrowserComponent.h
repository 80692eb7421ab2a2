#pragma once

#include "framework/gui/presets/PresetInfoComponent.h"
#include "framework/gui/presets/PresetsBanksTreeComponent.h"
#include "framework/gui/presets/PresetsTable.h"
#include "framework/state/PresetFileManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** One root tab of the presets browser: the bank tree, the table of the selected bank and the information panel.
        With no bank selected the table lists the whole root. */
    class PresetsBrowserComponent : public juce::Component,
                                    public PresetsBanksTreeComponent::Listener,
                                    public PresetFileManagerListener,
                                    public PresetsTableListener
    {
    public:
        /** Stacks two components with a resizer bar between them. */
        class SmallVerticalCompHolder : public juce::Component
        {
        public:
            SmallVerticalCompHolder (juce::Component& top, juce::Component& bottom);
            void resized() override;

            /** Stacks top, an 8-pixel bar and bottom in an area: top 20..90 % (70 %), bottom 10..80 % (30 %). */
            static void stack (juce::StretchableLayoutManager& layout, juce::Component& top, juce::Component& bar, juce::Component& bottom, juce::Rectangle<int> area);
            static void setUpLayout (juce::StretchableLayoutManager& layout);

        private:
            juce::Component& top;
            juce::Component& bottom;
            juce::StretchableLayoutManager layout;
            juce::StretchableLayoutResizerBar bar { &layout, 1, false };
        };

        static constexpr int topGap = 5;
        static constexpr int maxFolderDepth = 32;

        /** kind: 2 presets, 3 MIDI presets; the tree draws its folders in that style. */
        PresetsBrowserComponent (PresetFileManager& manager, juce::UndoManager* undoManager, const juce::File& root, int kind);
        ~PresetsBrowserComponent() override;

        /** The valid presets below a folder: each level sorted naturally by path ignoring case, sub-folders listed
            in place. Hidden files and folders are skipped. */
        static juce::StringArray listBank (const PresetFileManager& manager, const juce::File& folder);

        const juce::File& getRoot() const noexcept { return root; }
        void setRoot (const juce::File& newRoot);
        bool contains (const juce::File& file) const { return root != juce::File() && file.isAChildOf (root); }
        /** The folder the table lists: the selected bank, or the root when none is selected. */
        const juce::File& getShownFolder() const noexcept { return shownFolder; }
        /** Lists a folder in the table (the root for juce::File()) without touching the tree. */
        void showFolder (const juce::File& folder);
        /** Re-reads the listed folder, keeping the remembered row selected while it exists. */
        void rereadBank();
        /** Selects the preset's bank in the tree and its row in the table and shows its information. */
        void showPreset (const juce::File& file);
        void setFilter (const juce::String& text) { table.setFilter (text); }

        PresetsBanksTreeComponent& getTree() noexcept { return tree; }
        PresetsTable& getTable() noexcept { return table; }
        PresetInfoComponent& getInfo() noexcept { return info; }

        void resized() override;

        void bankSelectionChanged (PresetsBanksTreeComponent*, const juce::File& folder) override;

        // The tabbed component passes on what concerns this tab.
        void presetSaved (PresetFileManager*, const juce::File& file, const juce::String&) override;
        void presetLoaded (PresetFileManager*, const juce::File& file, const juce::String&) override;
        void presetRenamed (PresetFileManager*, const juce::File& oldFile, const juce::File& newFile) override;
        void presetDeleted (PresetFileManager*, const juce::File& file, const juce::String&) override;
        void bankCreated (PresetFileManager*, const juce::File& folder) override;

        void presetSelected (PresetsTable*, const juce::String& path) override;

    private:
        PresetFileManager& manager;
        juce::File root, shownFolder;
        PresetsBanksTreeComponent tree;
        PresetsTable table;
        PresetInfoComponent info;
        SmallVerticalCompHolder holder { table, info };
        juce::StretchableLayoutManager layout;
        juce::StretchableLayoutResizerBar bar { &layout, 1, true };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsBrowserComponent)
    };
} // namespace skelda
