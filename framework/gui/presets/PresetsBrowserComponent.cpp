/*
 * Combines a banks tree, a presets table and an info panel: a bank selected in the tree fills the
 * table with that bank's preset paths via listBank, a preset selected in the table shows in the
 * info panel, and preset-manager events reread, reselect or refresh only what they touch.
 * shownFolder records which folder the table lists, and root stands in whenever the tree has no
 * selection. showPreset drives the other direction, moving table, tree and info panel to one file.
 * SmallVerticalCompHolder stacks two components with a bar between them.
 */
#include "framework/gui/presets/PresetsBrowserComponent.h"

#include <unordered_set>

namespace skelda
{
    namespace
    {
        using KnownPresets = std::unordered_set<juce::String>;

        // Appends preset paths under folder depth-first, sorting each level by full path in
        // natural, case-insensitive order so that "2" comes before "10"; a file counts when its
        // path is already known or the manager accepts it as a preset.
        void walkBank (const PresetFileManager& manager, const KnownPresets& known, const juce::File& folder, int depth, juce::StringArray& paths)
        {
            auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
            std::sort (children.begin(), children.end(), [] (const juce::File& a, const juce::File& b) { return a.getFullPathName().compareNatural (b.getFullPathName(), false) < 0; });

            for (const auto& child : children)
            {
                if (child.isDirectory())
                {
                    // A folder linked to its own parent would otherwise recurse for ever.
                    if (depth < PresetsBrowserComponent::maxFolderDepth)
                        walkBank (manager, known, child, depth + 1, paths);
                }
                else
                {
                    // The manager's lists hold files it has already parsed; only others are read here.
                    auto path = child.getFullPathName();

                    if (known.count (path) != 0 || manager.isValidPresetFile (child))
                        paths.add (std::move (path));
                }
            }
        }
    } // namespace

    //==============================================================================
    PresetsBrowserComponent::SmallVerticalCompHolder::SmallVerticalCompHolder (juce::Component& topComponent, juce::Component& bottomComponent)
        : top (topComponent),
          bottom (bottomComponent)
    {
        setUpLayout (layout);
        addAndMakeVisible (top);
        addAndMakeVisible (bar);
        addAndMakeVisible (bottom);
    }

    void PresetsBrowserComponent::SmallVerticalCompHolder::setUpLayout (juce::StretchableLayoutManager& layout)
    {
        // Negative values are proportions of the total: top takes 20 to 90% and prefers 70%, the
        // bar is fixed at 8 pixels, bottom takes 10 to 80% and prefers 30%.
        layout.setItemLayout (0, -0.2, -0.9, -0.7);
        layout.setItemLayout (1, 8, 8, 8);
        layout.setItemLayout (2, -0.1, -0.8, -0.3);
    }

    void PresetsBrowserComponent::SmallVerticalCompHolder::stack (juce::StretchableLayoutManager& layout, juce::Component& top, juce::Component& bar, juce::Component& bottom, juce::Rectangle<int> area)
    {
        juce::Component* items[] = { &top, &bar, &bottom };
        // The two trailing flags lay the items out vertically and stretch each to the full width.
        layout.layOutComponents (items, 3, area.getX(), area.getY(), area.getWidth(), area.getHeight(), true, true);
    }

    void PresetsBrowserComponent::SmallVerticalCompHolder::resized()
    {
        stack (layout, top, bar, bottom, getLocalBounds());
    }

    //==============================================================================
    PresetsBrowserComponent::PresetsBrowserComponent (PresetFileManager& presetManager, juce::UndoManager* undoManager, const juce::File& rootFolder, int kind)
        : manager (presetManager),
          root (rootFolder),
          tree (rootFolder, kind),
          table (presetManager, undoManager)
    {
        // Horizontal split: tree 20 to 50% preferring 25%, a fixed 8-pixel bar, and the holder 50
        // to 80% preferring 75%.
        layout.setItemLayout (0, -0.2, -0.5, -0.25);
        layout.setItemLayout (1, 8, 8, 8);
        layout.setItemLayout (2, -0.5, -0.8, -0.75);

        addAndMakeVisible (tree);
        addAndMakeVisible (bar);
        addAndMakeVisible (holder);

        tree.addListener (this);
        table.addListener (this);
        // Lists the root at once, before any bank is selected in the tree.
        showFolder (root);
    }

    PresetsBrowserComponent::~PresetsBrowserComponent()
    {
        table.removeListener (this);
        tree.removeListener (this);
    }

    juce::StringArray PresetsBrowserComponent::listBank (const PresetFileManager& manager, const juce::File& folder)
    {
        juce::StringArray paths;

        // A path that is not a folder, such as a deleted bank, gives an empty list.
        if (! folder.isDirectory())
            return paths;

        KnownPresets known;

        // The manager's three lists go into one hash set, so each file found costs a lookup
        // instead of being validated again.
        for (const auto* list : { &manager.getFactoryPresets(), &manager.getDesignerPresets(), &manager.getUserPresets() })
            for (const auto& path : *list)
                known.insert (path);

        walkBank (manager, known, folder, 0, paths);

        return paths;
    }

    void PresetsBrowserComponent::setRoot (const juce::File& newRoot)
    {
        if (newRoot == root)
            return;

        root = newRoot;
        tree.setRoot (newRoot);
        showFolder (root);
    }

    void PresetsBrowserComponent::showFolder (const juce::File& folder)
    {
        // An empty folder means the root.
        shownFolder = folder == juce::File() ? root : folder;
        table.setPresets (listBank (manager, shownFolder));
    }

    void PresetsBrowserComponent::rereadBank()
    {
        table.setPresets (listBank (manager, shownFolder));
    }

    void PresetsBrowserComponent::showPreset (const juce::File& file)
    {
        const auto folder = file.getParentDirectory();

        // The table follows at once; the tree selects the bank once it has scanned that far.
        if (folder != shownFolder || ! table.getPresets().contains (file.getFullPathName()))
            showFolder (folder);

        // Skips selecting when the tree already shows this folder, and when the preset sits in the
        // root while the tree has no selection, since an empty selection already stands for the
        // root and selectFolder on the root clears it.
        if (tree.getSelectedFolder() != folder && ! (folder == root && tree.getSelectedFolder() == juce::File()))
            tree.selectFolder (folder);

        // The table selection moves before the info panel, which reads the file asynchronously.
        table.selectPreset (file.getFullPathName());
        info.showPreset (file);
    }

    void PresetsBrowserComponent::resized()
    {
        juce::Component* items[] = { &tree, &bar, &holder };
        const auto area = getLocalBounds().withTrimmedTop (topGap);

        // The banks' column is never narrower than its names need, up to half the browser; the bar moves above that.
        double minimum, maximum, preferred;
        layout.getItemLayout (0, minimum, maximum, preferred);
        // Example: with a 800-pixel area and an ideal width of 240, 240 / 800 = 0.3 gives needed =
        // -0.3, so the minimum becomes 30% and the preferred size min(-0.25, -0.3) = -0.3, also
        // 30%; an ideal width of 0 clamps to 20%, and jmax guards a zero-width area.
        const auto needed = -juce::jlimit (0.2, 0.5, tree.getIdealWidth() / juce::jmax (1.0, (double) area.getWidth()));
        layout.setItemLayout (0, needed, maximum, juce::jmin (preferred, needed));
        // false lays the items out side by side; true stretches each to the full height.
        layout.layOutComponents (items, 3, area.getX(), area.getY(), area.getWidth(), area.getHeight(), false, true);
    }

    void PresetsBrowserComponent::bankSelectionChanged (PresetsBanksTreeComponent*, const juce::File& folder)
    {
        // An empty tree selection shows the root; the table is relisted only when the target
        // differs from what it already shows.
        const auto target = folder == juce::File() ? root : folder;

        if (target != shownFolder)
            showFolder (target);
    }

    void PresetsBrowserComponent::presetSaved (PresetFileManager*, const juce::File& file, const juce::String&)
    {
        if (contains (file))
            rereadBank();
    }

    void PresetsBrowserComponent::presetLoaded (PresetFileManager*, const juce::File& file, const juce::String&)
    {
        if (contains (file))
            showPreset (file);
    }

    void PresetsBrowserComponent::presetRenamed (PresetFileManager*, const juce::File& oldFile, const juce::File& newFile)
    {
        if (! contains (oldFile) && ! contains (newFile))
            return;

        // Captured before rereadBank replaces the table's list, so the selection can follow the
        // file to its new name.
        const bool wasSelected = table.getSelectedPreset() == oldFile.getFullPathName();
        rereadBank();

        if (wasSelected)
            table.selectPreset (newFile.getFullPathName());
    }

    void PresetsBrowserComponent::presetDeleted (PresetFileManager*, const juce::File& file, const juce::String&)
    {
        if (contains (file))
            rereadBank();
    }

    void PresetsBrowserComponent::bankCreated (PresetFileManager*, const juce::File& folder)
    {
        // The tree rescans so the new bank appears, keeping the selected folder selected.
        if (contains (folder))
            tree.refresh();
    }

    void PresetsBrowserComponent::presetSelected (PresetsTable*, const juce::String& path)
    {
        // An empty path leaves the info panel showing what it had.
        if (path.isNotEmpty())
            info.showPreset (juce::File (path));
    }
} // namespace skelda
