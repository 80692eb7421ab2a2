#include "framework/gui/presets/PresetsBanksTreeComponent.h"

#include "framework/lookandfeel/SkeldaLookAndFeel.h"

namespace skelda
{
    PresetsBanksTreeComponent::PresetsBanksTreeComponent (const juce::File& root, int folderIconStyle)
    {
        thread.startThread (juce::Thread::Priority::low);
        contents = std::make_unique<juce::DirectoryContentsList> (&filter, thread);
        contents->setIgnoresHiddenFiles (true);
        contents->setDirectory (root, true, false);

        tree = std::make_unique<juce::FileTreeComponent> (*contents);
        tree->getProperties().set ("iconFolderStyle", folderIconStyle);
        getProperties().set ("iconFolderStyle", folderIconStyle);
        tree->addListener (this);
        addAndMakeVisible (*tree);
    }

    PresetsBanksTreeComponent::~PresetsBanksTreeComponent()
    {
        pendingSelection.reset();
        tree->removeListener (this);
        // The tree's items and the lists unregister from the thread before it stops; a scan in progress ends at its
        // next file, so the wait is short, and bounded in any case.
        tree.reset();
        contents.reset();
        thread.stopThread (2000);
    }

    void PresetsBanksTreeComponent::setRoot (const juce::File& root)
    {
        if (root == getRoot())
            return;

        pendingSelection.reset();
        chosen = juce::File();
        contents->setDirectory (root, true, false);
        tree->refresh();
        notifyListeners();
    }

    juce::File PresetsBanksTreeComponent::getRoot() const
    {
        return contents->getDirectory();
    }

    juce::File PresetsBanksTreeComponent::getSelectedFolder() const
    {
        if (const auto shown = getHighlightedFolder(); shown != juce::File())
            return shown;

        // A level still being scanned rebuilds its rows as files arrive, which drops the highlight for a moment: the
        // bank chosen is still the one meant.
        return ! isSelectionPending() && chosen.isDirectory() && chosen.isAChildOf (getRoot()) ? chosen : juce::File();
    }

    juce::File PresetsBanksTreeComponent::getHighlightedFolder() const
    {
        for (int i = 0; i < tree->getNumSelectedFiles(); ++i)
            if (const auto f = tree->getSelectedFile (i); f != juce::File() && f.isDirectory())
                return f;

        return {};
    }

    void PresetsBanksTreeComponent::selectFolder (const juce::File& folder)
    {
        pendingSelection.reset();
        chosen = folder.isAChildOf (getRoot()) ? folder : juce::File();

        if (! folder.isAChildOf (getRoot()))
        {
            tree->clearSelectedItems();
            notifyListeners();
            return;
        }

        // Until the folder shows up nothing is selected, so that nobody acts on the previous selection meanwhile;
        // listeners hear only of where the selection ends up, an empty one when the folder never shows up.
        {
            const juce::ScopedValueSetter<bool> quiet (notifying, false);
            tree->clearSelectedItems();
        }

        pendingSelection = std::make_unique<FileTreeFileSelector::SelectDeeplyNestedFile> (*tree, folder, [this] (bool selected) {
            if (! selected)
                notifyListeners();
        });

        // Levels already scanned select at once.
        if (pendingSelection->step())
            pendingSelection.reset();
    }

    juce::File PresetsBanksTreeComponent::getPendingFolder() const
    {
        return isSelectionPending() ? pendingSelection->getTarget() : juce::File();
    }

    void PresetsBanksTreeComponent::refresh()
    {
        const auto selected = getSelectedFolder();

        {
            // Rebuilding drops the selection for a moment; listeners hear only of where it ends up.
            const juce::ScopedValueSetter<bool> quiet (notifying, false);
            pendingSelection.reset();
            tree->refresh();
            contents->refresh();
        }

        if (selected.isDirectory())
            selectFolder (selected);
        else
            notifyListeners();
    }

    void PresetsBanksTreeComponent::setRowHeight (int height)
    {
        tree->setItemHeight (juce::jmax (1, height));
    }

    int PresetsBanksTreeComponent::getIdealWidth()
    {
        auto* look = dynamic_cast<SkeldaLookAndFeel*> (&getLookAndFeel());
        int widest = 0;

        if (look != nullptr)
            for (const auto& bank : getRoot().findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false))
                widest = juce::jmax (widest, look->getFileBrowserRowWidth (bank.getFileName(), tree->getItemHeight()));

        // The first level's rows start one indent in; a long list takes room for its scroll bar.
        return widest == 0 ? 0 : tree->getIndentSize() + widest + tree->getViewport()->getScrollBarThickness();
    }

    void PresetsBanksTreeComponent::resized()
    {
        tree->setBounds (getLocalBounds());
    }

    void PresetsBanksTreeComponent::selectionChanged()
    {
        if (const auto shown = getHighlightedFolder(); shown != juce::File())
            chosen = shown;

        notifyListeners();
    }

    void PresetsBanksTreeComponent::notifyListeners()
    {
        if (! notifying)
            return;

        const auto folder = getSelectedFolder();

        if (folder == lastNotified)
            return;

        lastNotified = folder;
        listeners.call ([this, &folder] (Listener& l) { l.bankSelectionChanged (this, folder); });
    }
}
