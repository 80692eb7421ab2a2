/*
 * Builds the presets browser as tabs over the preset file manager's root folders plus an optional
 * recent-presets tab, with a search field in the tab bar whose text is pushed to every table. Root
 * tabs live in fixed slots of rootTabs (factory, designers, user) and are created only when their
 * flag is allowed and their folder holds at least one preset file, so a tab can appear later when
 * the manager reports new presets or a new root. Manager events are routed to the one root tab
 * containing the file or broadcast to all root tabs. Recent-list changes are coalesced and applied
 * asynchronously.
 */
#include "framework/gui/presets/PresetsBrowserTabbedComponent.h"

#include "framework/lookandfeel/ColourFallbacks.h"

namespace skelda
{
    namespace
    {
        // Fallback colours passed to colourOr for the root tabs, the recent tab and the search
        // icons.
        constexpr juce::uint32 defaultTabColour = 0xff1a1a1a, defaultRecentTabColour = 0xff151515, defaultIconColour = 0xff8a8a8a;

        // With non-zero winding turned off the path fills even-odd, so the inner ellipse cuts a
        // hole and leaves a ring 1.5 units thick, and a 2-unit stroked handle runs out to (13,
        // 13).
        juce::Path makeMagnifierPath()
        {
            juce::Path p;
            p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);
            p.addEllipse (1.5f, 1.5f, 7.0f, 7.0f);
            p.setUsingNonZeroWinding (false);
            juce::Path handle;
            handle.addLineSegment ({ 8.5f, 8.5f, 13.0f, 13.0f }, 2.0f);
            p.addPath (handle);
            return p;
        }

        // Two 1.8-unit stroked diagonals in a 10-unit square; the clear button scales the drawable
        // to its own size.
        juce::Path makeCrossPath()
        {
            juce::Path p;
            p.addLineSegment ({ 0.0f, 0.0f, 10.0f, 10.0f }, 1.8f);
            p.addLineSegment ({ 10.0f, 0.0f, 0.0f, 10.0f }, 1.8f);
            return p;
        }
    } // namespace

    // Default layout, run after the tabbed component's own layout. Example: a 600 x 24 bar gives
    // fieldWidth 200 and iconSize 16, so the tools strip is 248 wide and the tabs keep 352; from
    // the right come a 22-pixel cell for the clear button, the 200-pixel field inset 3 pixels top
    // and bottom, then a 22-pixel cell for the magnifier, with the last 4 pixels left empty.
    void PresetsBrowserTabbedComponent::SkeldaLookAndFeelMethods::layoutPresetsBrowserTabs (PresetsBrowserTabbedComponent& browser, juce::TextEditor& searchField, juce::Button& clearButton, juce::Component& magnifier)
    {
        auto& bar = browser.getTabbedButtonBar();
        auto area = bar.getBounds();
        const auto height = area.getHeight();
        const auto fieldWidth = juce::jlimit (40, 220, area.getWidth() / 3);
        const auto iconSize = juce::jmax (1, height - 8);

        // The strip is capped at the bar's width, so a narrow bar gives everything to the tools
        // and leaves the tabs no width.
        auto tools = area.removeFromRight (juce::jmin (area.getWidth(), fieldWidth + 2 * iconSize + 16));
        bar.setBounds (area); // tabs never slide under the field

        clearButton.setBounds (tools.removeFromRight (iconSize + 6).withSizeKeepingCentre (iconSize, iconSize));
        searchField.setBounds (tools.removeFromRight (fieldWidth).reduced (0, 3));
        const auto iconArea = tools.removeFromRight (iconSize + 6).withSizeKeepingCentre (iconSize, iconSize);

        // A drawable is placed by its transform alone: bounds set over it would be moved by it again at each layout.
        if (auto* path = dynamic_cast<juce::DrawablePath*> (&magnifier))
            path->setTransformToFit (iconArea.toFloat(), juce::RectanglePlacement::centred);
        else
            magnifier.setBounds (iconArea);
    }

    //==============================================================================
    PresetsBrowserTabbedComponent::PresetsBrowserTabbedComponent (PresetFileManager& presetManager, juce::UndoManager* undo, int folderKind, int shownTabs)
        : manager (presetManager),
          undoManager (undo),
          kind (folderKind),
          tabFlags (shownTabs)
    {
        // The root tabs are tried in slot order, and the recent tab is added after them, so it
        // starts out last.
        setTabBarDepth (24);
        setOutline (0);

        for (const auto flag : { factoryTab, designersTab, userTab })
            addRootTabIfMissing (flag);

        if ((tabFlags & recentTab) != 0)
        {
            // The recent table reports row selection back here, where presetSelected updates its
            // information panel.
            recent = std::make_unique<RecentPresetsTableComponent> (manager, undoManager);
            recent->getTable().addListener (this);
            recent->getTable().setOverlayHost (this);
            recent->setPresets (manager.getRecentPresets());
            addTab (TRANS ("recent"), colourOr (*this, recentTabColourId, defaultRecentTabColour), recent.get(), false);
        }

        searchField.setTextToShowWhenEmpty (TRANS ("search"), colourOr (*this, colourIds::footerIcon, defaultIconColour));
        searchField.setSelectAllWhenFocused (true);
        searchField.addListener (this);
        addAndMakeVisible (searchField);

        magnifier.setName ("presetsSearchIcon");
        magnifier.setPath (makeMagnifierPath());
        magnifier.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (magnifier);

        clearButton.setTooltip (TRANS ("clear the search"));
        clearButton.addListener (this);
        addAndMakeVisible (clearButton);
        updateTabColours();

        // Last: the manager tells a new listener about the current preset at once.
        manager.addListener (this);
    }

    // Stops manager callbacks and any pending recent-list refresh before the tabs holding the
    // tables are torn down.
    PresetsBrowserTabbedComponent::~PresetsBrowserTabbedComponent()
    {
        manager.removeListener (this);
        cancelPendingUpdate();

        if (recent != nullptr)
            recent->getTable().removeListener (this);

        clearTabs();
    }

    // The iterator is recursive and matches the wildcard "*" followed by the extension, so a
    // preset in any sub-folder counts; a missing or non-folder root gives false.
    bool PresetsBrowserTabbedComponent::holdsPreset (const juce::File& root, const juce::String& extension)
    {
        if (! root.isDirectory())
            return false;

        // The first match answers: no need to walk the rest of the tree.
        juce::RangedDirectoryIterator files (root, true, "*" + extension, juce::File::findFiles | juce::File::ignoreHiddenFiles);
        return files != juce::RangedDirectoryIterator();
    }

    // Any flag other than factoryTab or designersTab maps to slot 2, so callers must filter flags
    // first, as getRootTab does.
    size_t PresetsBrowserTabbedComponent::slotOf (int flag)
    {
        return flag == factoryTab ? 0 : (flag == designersTab ? 1 : 2);
    }

    juce::String PresetsBrowserTabbedComponent::getTabName (int flag)
    {
        return flag == factoryTab ? TRANS ("factory") : (flag == designersTab ? TRANS ("designers") : TRANS ("user"));
    }

    juce::File PresetsBrowserTabbedComponent::getRootFolder (int flag) const
    {
        return flag == factoryTab ? manager.getFactoryRoot() : (flag == designersTab ? manager.getDesignerRoot() : manager.getUserRoot());
    }

    PresetsBrowserComponent* PresetsBrowserTabbedComponent::getRootTab (int flag) const
    {
        // Without this check recentTab would fall through slotOf into the user slot.
        if (flag != factoryTab && flag != designersTab && flag != userTab)
            return nullptr;

        return rootTabs[slotOf (flag)].get();
    }

    // The first root tab whose root is an ancestor of the file wins; a file outside every root
    // gives null.
    PresetsBrowserComponent* PresetsBrowserTabbedComponent::findTabFor (const juce::File& file) const
    {
        for (const auto& tab : rootTabs)
            if (tab != nullptr && tab->contains (file))
                return tab.get();

        return nullptr;
    }

    // Returns -1 when the component is not one of the tabs.
    int PresetsBrowserTabbedComponent::getTabIndexOf (const juce::Component* content) const
    {
        for (int i = 0; i < getNumTabs(); ++i)
            if (getTabContentComponent (i) == content)
                return i;

        return -1;
    }

    // Does nothing when the slot is filled, the flag is not allowed or the root holds no preset,
    // so it can be called after every manager change without doubling tabs.
    void PresetsBrowserTabbedComponent::addRootTabIfMissing (int flag)
    {
        auto& slot = rootTabs[slotOf (flag)];

        if (slot != nullptr || (tabFlags & flag) == 0)
            return;

        const auto root = getRootFolder (flag);

        if (! holdsPreset (root, manager.getExtension()))
            return;

        slot = std::make_unique<PresetsBrowserComponent> (manager, undoManager, root, kind);
        slot->getTable().setOverlayHost (this);
        // New tabs pick up the filter already typed, because filterText outlives the tabs.
        slot->setFilter (filterText);

        // Root tabs keep their order and stay ahead of "recent".
        int index = 0;

        // The insert index counts only filled slots before this one. Example: with factory shown
        // and designers missing, a user tab goes to index 1, ahead of a recent tab already at
        // index 1.
        for (size_t i = 0; i < slotOf (flag); ++i)
            index += rootTabs[i] != nullptr ? 1 : 0;

        const auto colour = colourOr (*this, flag == userTab ? userTabColourId : factoryTabColourId, defaultTabColour);
        addTab (getTabName (flag), colour, slot.get(), false, index);
    }

    // Recent uses its own colour, slot 2 (user) its own, and every other tab the factory colour,
    // which designers therefore shares.
    void PresetsBrowserTabbedComponent::updateTabColours()
    {
        for (int i = 0; i < getNumTabs(); ++i)
        {
            const auto* content = getTabContentComponent (i);
            const auto id = content == recent.get() ? recentTabColourId : (content == rootTabs[2].get() ? userTabColourId : factoryTabColourId);
            setTabBackgroundColour (i, colourOr (*this, id, content == recent.get() ? defaultRecentTabColour : defaultTabColour));
        }

        const auto iconColour = colourOr (*this, colourIds::footerIcon, defaultIconColour);
        // Highlight colour of the clear button's cross when the pointer is over it.
        const auto overColour = colourOr (*this, colourIds::footerIconOver, 0xffb88d00);
        magnifier.setFill (iconColour);

        juce::DrawablePath normal, over;
        normal.setPath (makeCrossPath());
        normal.setFill (iconColour);
        over.setPath (makeCrossPath());
        over.setFill (overColour);
        clearButton.setImages (&normal, &over);
    }

    // Uses the look and feel's layout hook when it implements one, else a shared default instance
    // with the base layout.
    PresetsBrowserTabbedComponent::SkeldaLookAndFeelMethods& PresetsBrowserTabbedComponent::getLookAndFeelMethods()
    {
        if (auto* methods = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            return *methods;

        static SkeldaLookAndFeelMethods defaults;
        return defaults;
    }

    // The base layout runs first, then the hook trims the tab bar to make room for the search
    // tools.
    void PresetsBrowserTabbedComponent::resized()
    {
        AnimatedTabbedComponent::resized();
        getLookAndFeelMethods().layoutPresetsBrowserTabs (*this, searchField, clearButton, magnifier);
    }

    void PresetsBrowserTabbedComponent::lookAndFeelChanged()
    {
        AnimatedTabbedComponent::lookAndFeelChanged();
        updateTabColours();
        // A new look and feel may place the search tools differently, so the layout is redone at
        // once.
        resized();
    }

    void PresetsBrowserTabbedComponent::parentHierarchyChanged()
    {
        // Colours are re-read once the component sits under a new parent chain.
        AnimatedTabbedComponent::parentHierarchyChanged();
        updateTabColours();
    }

    void PresetsBrowserTabbedComponent::buttonClicked (juce::Button* button)
    {
        // Sending the change notification runs textEditorTextChanged, which clears the filter in
        // every table.
        if (button == &clearButton)
            searchField.setText ({}, true);
    }

    void PresetsBrowserTabbedComponent::textEditorTextChanged (juce::TextEditor& editor)
    {
        if (&editor != &searchField)
            return;

        filterText = editor.getText();

        // Every root tab and the recent table get the same text, so switching tabs keeps the
        // filter.
        for (auto& tab : rootTabs)
            if (tab != nullptr)
                tab->setFilter (filterText);

        if (recent != nullptr)
            recent->getTable().setFilter (filterText);
    }

    //==============================================================================
    void PresetsBrowserTabbedComponent::presetSaved (PresetFileManager* m, const juce::File& file, const juce::String& name)
    {
        // Only the tab whose root holds the saved file is told.
        if (auto* tab = findTabFor (file))
            tab->presetSaved (m, file, name);
    }

    void PresetsBrowserTabbedComponent::presetLoaded (PresetFileManager*, const juce::File& file, const juce::String&)
    {
        // An empty file or one no longer on disk leaves the browser as it is.
        if (file == juce::File() || ! file.existsAsFile())
            return;

        // While the recent tab is in front it follows the loaded preset itself, and the browser
        // does not jump to a root tab.
        if (recent != nullptr && getCurrentContentComponent() == recent.get())
        {
            recent->getTable().selectPreset (file.getFullPathName());
            recent->getInfo().showPreset (file);
            return;
        }

        // Otherwise the containing root tab selects the preset and is brought to the front.
        if (auto* tab = findTabFor (file))
        {
            tab->showPreset (file);
            setCurrentTabIndex (getTabIndexOf (tab));
        }
    }

    void PresetsBrowserTabbedComponent::factoryRootChanged (PresetFileManager*, const juce::File& folder)
    {
        // An existing tab is re-rooted; a missing one is created only if the manager's current
        // root for the flag holds a preset.
        if (auto* tab = getRootTab (factoryTab))
            tab->setRoot (folder);
        else
            addRootTabIfMissing (factoryTab);
    }

    void PresetsBrowserTabbedComponent::designerRootChanged (PresetFileManager*, const juce::File& folder)
    {
        if (auto* tab = getRootTab (designersTab))
            tab->setRoot (folder);
        else
            addRootTabIfMissing (designersTab);
    }

    void PresetsBrowserTabbedComponent::userRootChanged (PresetFileManager*, const juce::File& folder)
    {
        if (auto* tab = getRootTab (userTab))
            tab->setRoot (folder);
        else
            addRootTabIfMissing (userTab);
    }

    // Preset changes can only add a missing tab here; no root tab is removed.
    void PresetsBrowserTabbedComponent::factoryPresetsChanged (PresetFileManager*)
    {
        addRootTabIfMissing (factoryTab);
    }

    void PresetsBrowserTabbedComponent::designerPresetsChanged (PresetFileManager*)
    {
        addRootTabIfMissing (designersTab);
    }

    void PresetsBrowserTabbedComponent::userPresetsChanged (PresetFileManager*)
    {
        addRootTabIfMissing (userTab);
    }

    // Renames, deletions and new banks go to every root tab, each of which decides whether the
    // file concerns it.
    void PresetsBrowserTabbedComponent::presetRenamed (PresetFileManager* m, const juce::File& oldFile, const juce::File& newFile)
    {
        for (auto& tab : rootTabs)
            if (tab != nullptr)
                tab->presetRenamed (m, oldFile, newFile);
    }

    void PresetsBrowserTabbedComponent::presetDeleted (PresetFileManager* m, const juce::File& file, const juce::String& name)
    {
        for (auto& tab : rootTabs)
            if (tab != nullptr)
                tab->presetDeleted (m, file, name);
    }

    void PresetsBrowserTabbedComponent::recentPresetsChanged (PresetFileManager*, const juce::StringArray&)
    {
        // Repeated changes before the message thread runs collapse into one handleAsyncUpdate.
        triggerAsyncUpdate();
    }

    void PresetsBrowserTabbedComponent::bankCreated (PresetFileManager* m, const juce::File& folder)
    {
        for (auto& tab : rootTabs)
            if (tab != nullptr)
                tab->bankCreated (m, folder);
    }

    // The list is read back from the manager, and the current preset is selected only while the
    // recent tab is in front.
    void PresetsBrowserTabbedComponent::handleAsyncUpdate()
    {
        if (recent == nullptr)
            return;

        recent->setPresets (manager.getRecentPresets());

        if (getCurrentContentComponent() == recent.get())
            recent->getTable().selectPreset (manager.getCurrentPreset());
    }

    void PresetsBrowserTabbedComponent::presetSelected (PresetsTable* table, const juce::String& path)
    {
        // Only rows of the recent table are handled here, and an empty path is ignored.
        if (recent != nullptr && table == &recent->getTable() && path.isNotEmpty())
            recent->getInfo().showPreset (juce::File (path));
    }
} // namespace skelda
