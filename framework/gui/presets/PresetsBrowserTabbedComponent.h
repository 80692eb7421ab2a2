#pragma once

#include "framework/gui/presets/PresetsBrowserComponent.h"
#include "framework/gui/presets/RecentPresetsTableComponent.h"
#include "framework/gui/widgets/AnimatedTabbedComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

#include <array>
#include <memory>

namespace skelda
{
    /** The presets browser: one tab per root folder holding presets plus the recent presets, a search field that
        filters every tab, and the whole browser's reaction to the preset file manager. */
    class PresetsBrowserTabbedComponent : public AnimatedTabbedComponent,
                                          public juce::Button::Listener,
                                          public juce::TextEditor::Listener,
                                          public PresetFileManagerListener,
                                          public PresetsTableListener,
                                          public juce::AsyncUpdater
    {
    public:
        enum TabFlags
        {
            factoryTab = 1,
            designersTab = 2,
            userTab = 4,
            recentTab = 8,
            allTabs = 15
        };

        // Tab colours: the factory and designers' tabs share one.
        static constexpr int factoryTabColourId = colourIds::panelBackground;
        static constexpr int userTabColourId = colourIds::displayTextBackground;
        static constexpr int recentTabColourId = colourIds::buttonsListBackground;

        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            /** Places the search field, its clear button and the magnifier in the tab bar, after the tabs' own layout. */
            virtual void layoutPresetsBrowserTabs (PresetsBrowserTabbedComponent& browser, juce::TextEditor& searchField, juce::Button& clearButton, juce::Component& magnifier);
        };

        /** kind: 2 presets, 3 MIDI presets. tabFlags: which of the tabs may show (TabFlags). */
        PresetsBrowserTabbedComponent (PresetFileManager& manager, juce::UndoManager* undoManager, int kind, int tabFlags);
        ~PresetsBrowserTabbedComponent() override;

        /** Whether a root holds a file with the extension, hidden files aside. */
        static bool holdsPreset (const juce::File& root, const juce::String& extension);

        /** The tab of factoryTab, designersTab or userTab, or null when it is not shown. */
        PresetsBrowserComponent* getRootTab (int flag) const;
        /** The root tab whose folder holds the file, or null. */
        PresetsBrowserComponent* findTabFor (const juce::File& file) const;
        RecentPresetsTableComponent* getRecentTab() const noexcept { return recent.get(); }
        int getTabIndexOf (const juce::Component* content) const;

        juce::TextEditor& getSearchField() noexcept { return searchField; }
        juce::Button& getClearButton() noexcept { return clearButton; }
        juce::Component& getMagnifier() noexcept { return magnifier; }
        /** The filter every table shows. */
        const juce::String& getFilterText() const noexcept { return filterText; }

        void resized() override;
        void lookAndFeelChanged() override;
        void parentHierarchyChanged() override;

        void buttonClicked (juce::Button*) override;
        void textEditorTextChanged (juce::TextEditor&) override;

        void presetSaved (PresetFileManager*, const juce::File& file, const juce::String& name) override;
        void presetLoaded (PresetFileManager*, const juce::File& file, const juce::String& name) override;
        void factoryRootChanged (PresetFileManager*, const juce::File& folder) override;
        void designerRootChanged (PresetFileManager*, const juce::File& folder) override;
        void userRootChanged (PresetFileManager*, const juce::File& folder) override;
        void factoryPresetsChanged (PresetFileManager*) override;
        void designerPresetsChanged (PresetFileManager*) override;
        void userPresetsChanged (PresetFileManager*) override;
        void presetRenamed (PresetFileManager*, const juce::File& oldFile, const juce::File& newFile) override;
        void presetDeleted (PresetFileManager*, const juce::File& file, const juce::String& name) override;
        void recentPresetsChanged (PresetFileManager*, const juce::StringArray&) override;
        void bankCreated (PresetFileManager*, const juce::File& folder) override;

        // The recent table's rows
        void presetSelected (PresetsTable*, const juce::String& path) override;

    private:
        void handleAsyncUpdate() override;
        void addRootTabIfMissing (int flag);
        juce::File getRootFolder (int flag) const;
        static juce::String getTabName (int flag);
        static size_t slotOf (int flag);
        void updateTabColours();
        SkeldaLookAndFeelMethods& getLookAndFeelMethods();

        PresetFileManager& manager;
        juce::UndoManager* const undoManager;
        const int kind;
        const int tabFlags;
        std::array<std::unique_ptr<PresetsBrowserComponent>, 3> rootTabs;
        std::unique_ptr<RecentPresetsTableComponent> recent;
        juce::String filterText;
        juce::TextEditor searchField { "presetsSearch" };
        juce::DrawablePath magnifier;
        juce::DrawableButton clearButton { "presetsSearchClear", juce::DrawableButton::ImageFitted };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsBrowserTabbedComponent)
    };
} // namespace skelda
