/*
 * Turns a source list of preset paths, narrowed by a filter text, into table rows of label cells,
 * and handles what the user does with them. The model caches the filtered rows until the source or
 * filter changes. It passes cell clicks, keys, selection and name edits to the table's own
 * listener methods, which act through the PresetFileManager (load, rename, delete, set default)
 * and then tell the registered listeners. The table remembers the selected path across refreshes,
 * so the row is reselected whenever it reappears. Deleting needs a confirmation dialog, and a
 * refused rename or delete shows its reason over the table until a timer hides it.
 */
#include "framework/gui/presets/PresetsTable.h"

#include "framework/lookandfeel/ColourFallbacks.h"

namespace skelda
{
    namespace
    {
        // The framework look-and-feel's own defaults, for look-and-feels that do not know these ids.
        constexpr juce::uint32 defaultSelectedRow = 0xff3a2e10, defaultOddRow = 0xff1a1a1a, defaultEvenRow = 0xff151515, defaultRowText = 0xffc8c8c8;
    } // namespace

    //==============================================================================
    PresetsTableModel::PresetsTableLabel::PresetsTableLabel()
    {
        // A scale of 1 means a long name is never squeezed narrower than the font's normal width
        // to make it fit.
        setMinimumHorizontalScale (1.0f);
    }

    void PresetsTableModel::PresetsTableLabel::resized()
    {
        // Font height follows the label: a 20 px row gets a 14 px font; the lower bound keeps a
        // zero-height label from asking for a zero-sized font.
        setFont (getFont().withHeight (juce::jlimit (0.1f, 10000.0f, 0.7f * (float) getHeight())));
        juce::Label::resized();
    }

    //==============================================================================
    PresetsTableModel::PresetsTableModel (PresetsTable& owner)
        : table (owner)
    {
    }

    // Only marks the rows stale; getRows filters again on its next call.
    void PresetsTableModel::setSource (const juce::StringArray& paths)
    {
        source = paths;
        rowsStale = true;
    }

    void PresetsTableModel::setFilter (const juce::String& text)
    {
        filter = text;
        rowsStale = true;
    }

    // Filters lazily, at most once per change of source or filter, however many cells ask for rows
    // in between.
    const juce::StringArray& PresetsTableModel::getRows()
    {
        if (rowsStale)
        {
            rows = filterPaths (source, filter);
            rowsStale = false;
        }

        return rows;
    }

    // StringArray's operator[] returns an empty string out of range, so row -1 or a row past the
    // end gives "", which every caller treats as no row.
    juce::String PresetsTableModel::getPath (int row)
    {
        return getRows()[row];
    }

    // For "/p/Leads/Bright Saw.ext", the text "saw" keeps it by name and "lead" keeps it by its
    // folder; an empty text returns the list untouched.
    juce::StringArray PresetsTableModel::filterPaths (const juce::StringArray& paths, const juce::String& text)
    {
        if (text.isEmpty())
            return paths;

        juce::StringArray kept;

        for (const auto& path : paths)
        {
            const juce::File file (path);

            if (file.getFileNameWithoutExtension().containsIgnoreCase (text) || file.getParentDirectory().getFileName().containsIgnoreCase (text))
                kept.add (path);
        }

        return kept;
    }

    int PresetsTableModel::getNumRows()
    {
        return getRows().size();
    }

    void PresetsTableModel::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
    {
        table.getLookAndFeelMethods().paintPresetsTableRow (g, row, width, height, selected);
    }

    // The list box hands back the component it gave earlier; a row with no path gets no component,
    // and the old one is deleted here.
    juce::Component* PresetsTableModel::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
    {
        const auto path = getPath (row);

        if (path.isEmpty())
        {
            delete existing;
            return nullptr;
        }

        auto* label = dynamic_cast<PresetsTableLabel*> (existing);

        // A new label is wired once to this model, for its edits and its mouse events, so a reused
        // label keeps its single registration.
        if (label == nullptr)
        {
            delete existing;
            label = new PresetsTableLabel();
            label->addListener (this);
            label->addMouseListener (this, false);
        }

        const juce::File file (path);
        const bool isName = columnId == nameColumnId;
        // Row and column are stored on the label because the mouse and edit callbacks receive only
        // the label.
        label->row = row;
        label->columnId = columnId;
        label->setName (isName ? "presetName" : "presetBank");
        label->setText (isName ? file.getFileNameWithoutExtension() : file.getParentDirectory().getFileName(), juce::dontSendNotification);
        // Only the name cell of an editable preset opens on double-click; losing focus discards
        // the edit instead of renaming.
        label->setEditable (false, isName && table.isEditable (path), true);

        // Even rows use the even-row text colour; both fall back to the same default.
        const bool odd = (row % 2) != 0;
        label->setColour (juce::Label::textColourId, odd ? colourOr (table, PresetsTable::oddRowTextColourId, defaultRowText) : colourOr (table, PresetsTable::evenRowTextColourId, defaultRowText));
        return label;
    }

    void PresetsTableModel::cellClicked (int row, int, const juce::MouseEvent& event)
    {
        if (const auto path = getPath (row); path.isNotEmpty())
            table.presetClicked (event, &table, path);
    }

    void PresetsTableModel::cellDoubleClicked (int row, int, const juce::MouseEvent& event)
    {
        if (const auto path = getPath (row); path.isNotEmpty())
            table.presetDoubleClicked (event, &table, path);
    }

    void PresetsTableModel::returnKeyPressed (int lastRowSelected)
    {
        if (const auto path = getPath (lastRowSelected); path.isNotEmpty())
            table.presetReturnPressed (&table, path);
    }

    void PresetsTableModel::deleteKeyPressed (int lastRowSelected)
    {
        if (const auto path = getPath (lastRowSelected); path.isNotEmpty())
            table.presetDeleteKeyPressed (&table, path);
    }

    // When nothing is selected lastRowSelected is -1, so the path is empty; presetSelected decides
    // what that means.
    void PresetsTableModel::selectedRowsChanged (int lastRowSelected)
    {
        table.presetSelected (&table, getPath (lastRowSelected));
    }

    // The labels cover the cells, so the list box never sees these clicks; selection is done here
    // with the same modifier rules. The row check skips a label left over from longer rows.
    void PresetsTableModel::mouseDown (const juce::MouseEvent& event)
    {
        if (auto* label = dynamic_cast<PresetsTableLabel*> (event.eventComponent); label != nullptr && label->row < getNumRows())
            table.getTableListBox().selectRowsBasedOnModifierKeys (label->row, event.mods, false);
    }

    // A drag that started on a label is not a click, so it neither loads nor opens the menu.
    void PresetsTableModel::mouseUp (const juce::MouseEvent& event)
    {
        if (auto* label = dynamic_cast<PresetsTableLabel*> (event.eventComponent); label != nullptr && ! event.mouseWasDraggedSinceMouseDown())
            cellClicked (label->row, label->columnId, event);
    }

    void PresetsTableModel::mouseDoubleClick (const juce::MouseEvent& event)
    {
        if (auto* label = dynamic_cast<PresetsTableLabel*> (event.eventComponent))
            cellDoubleClicked (label->row, label->columnId, event);
    }

    // Only name cells rename; a bank label never reaches the edit path.
    void PresetsTableModel::labelTextChanged (juce::Label* changed)
    {
        auto* label = dynamic_cast<PresetsTableLabel*> (changed);

        if (label == nullptr || label->columnId != nameColumnId)
            return;

        // The rename rebuilds the rows, which may delete this very label inside its own callback: rename later.
        juce::Component::SafePointer<PresetsTable> safeTable (&table);
        // The path is read now, while the label's row still maps to it; the SafePointer drops the
        // rename if the table is gone before the call runs.
        juce::MessageManager::callAsync ([safeTable, path = getPath (label->row), name = label->getText()] {
            if (auto* t = safeTable.getComponent(); t != nullptr && path.isNotEmpty())
                t->presetNameEdited (t, path, name);
        });
    }

    //==============================================================================
    void PresetsTable::SkeldaLookAndFeelMethods::paintPresetsTableRow (juce::Graphics& g, int row, int width, int height, bool selected)
    {
        // The methods are a mix-in: the cast finds a LookAndFeel only when a look-and-feel
        // implements them, not for the static defaults.
        const auto* lookAndFeel = dynamic_cast<const juce::LookAndFeel*> (this);
        const auto colour = selected ? colourOr (lookAndFeel, selectedRowColourId, defaultSelectedRow)
                                     : ((row % 2) != 0 ? colourOr (lookAndFeel, oddRowColourId, defaultOddRow)
                                                       : colourOr (lookAndFeel, evenRowColourId, defaultEvenRow));
        g.setColour (colour);
        g.fillRect (0, 0, width, height);
    }

    void PresetsTable::SkeldaLookAndFeelMethods::setUpPresetsTableHeader (juce::TableListBoxModel&, juce::TableHeaderComponent& header)
    {
        using Header = juce::TableHeaderComponent;
        const int flags = Header::visible | Header::resizable | Header::draggable;
        // Bank first, then name; each starts and shrinks to 20 px, grows to 400 px, and
        // stretch-to-fit shares the width between them.
        header.addColumn (TRANS ("Bank"), PresetsTableModel::bankColumnId, 20, 20, 400, flags);
        header.addColumn (TRANS ("Preset Name"), PresetsTableModel::nameColumnId, 20, 20, 400, flags);
        header.setStretchToFitActive (true);

        // A header inside a TableListBox takes its height from the box, so it is set there; a
        // loose header is sized directly.
        if (auto* tableListBox = dynamic_cast<juce::TableListBox*> (header.getParentComponent()))
            tableListBox->setHeaderHeight (22);
        else
            header.setSize (header.getWidth(), 22);
    }

    std::function<void (const juce::File&)> PresetsTable::revealFile = [] (const juce::File& file) {
        // Starts the file manager in a process of its own and returns at once.
        file.revealToUser();
    };

    PresetsTable::PresetsTable (PresetFileManager& presetManager, juce::UndoManager* undo)
        : manager (presetManager),
          undoManager (undo),
          model (*this),
          tableListBox ("presetsTable", &model)
    {
        // Single selection: every caller of getPath uses lastRowSelected as the one chosen row.
        tableListBox.setMultipleSelectionEnabled (false);
        addAndMakeVisible (tableListBox);
        getLookAndFeelMethods().setUpPresetsTableHeader (model, tableListBox.getHeader());

        refusalLabel.setName ("presetsRefusal");
        refusalLabel.setJustificationType (juce::Justification::centred);
        // The refusal sits over the rows but lets clicks through, so the table stays usable while
        // it shows.
        refusalLabel.setInterceptsMouseClicks (false, false);
        addChildComponent (refusalLabel);
        updateColours();
    }

    PresetsTable::~PresetsTable()
    {
        tableListBox.setModel (nullptr);
    }

    PresetsTable::SkeldaLookAndFeelMethods& PresetsTable::getLookAndFeelMethods()
    {
        // A look-and-feel without these methods falls back to one static default shared by every
        // table.
        if (auto* methods = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            return *methods;

        static SkeldaLookAndFeelMethods defaults;
        return defaults;
    }

    void PresetsTable::setPresets (const juce::StringArray& paths)
    {
        model.setSource (paths);
        refresh();
    }

    void PresetsTable::setFilter (const juce::String& text)
    {
        model.setFilter (text);
        refresh();
    }

    // The flag tells presetSelected that the empty selections made during the rebuild come from
    // here, so they do not erase selectedPath.
    void PresetsTable::refresh()
    {
        const juce::ScopedValueSetter<bool> programmatic (selectingProgrammatically, true);
        tableListBox.updateContent();

        // A filter that hides the remembered preset deselects it; clearing the filter later
        // reselects it, because selectedPath stayed.
        if (const auto row = model.getRows().indexOf (selectedPath); row >= 0)
            tableListBox.selectRow (row);
        else
            tableListBox.deselectAllRows();

        tableListBox.repaint();
        // Listeners hear of every rebuild, including ones from setPresets and setFilter.
        presetRowsChanged (this);
    }

    bool PresetsTable::selectPreset (const juce::String& path)
    {
        const auto row = model.getRows().indexOf (path);

        if (row < 0)
            return false;

        // Remembered before selecting, so the selection callback, which also stores the path,
        // agrees with it; listeners get presetSelected.
        selectedPath = path;
        tableListBox.selectRow (row);
        return true;
    }

    bool PresetsTable::isEditable (const juce::String& path) const
    {
        return ! manager.isFactoryOrDesignerPreset (juce::File (path));
    }

    juce::PopupMenu PresetsTable::createMenu (const juce::String& path) const
    {
        const bool editable = isEditable (path);
        juce::PopupMenu menu;
        // Rename and delete are greyed out for factory or designer presets; set default and reveal
        // work for any preset.
        menu.addItem (renameItemId, TRANS ("Rename"), editable);
        menu.addItem (deleteItemId, TRANS ("Delete Preset"), editable);
        menu.addSeparator();
        menu.addItem (setDefaultItemId, TRANS ("Set as default Preset"));
        menu.addSeparator();
        menu.addItem (revealItemId, TRANS ("Reveal in the finder"));
        return menu;
    }

    void PresetsTable::performMenuItem (int itemId, const juce::String& path)
    {
        const juce::File file (path);

        switch (itemId)
        {
            case renameItemId:
                startEditingName (path);
                break;
            case deleteItemId:
                // Checked again because performMenuItem is public and can be called with any id
                // and path.
                if (isEditable (path))
                    askToDelete (path);
                break;
            case setDefaultItemId:
                manager.setDefaultPreset (file);
                break;
            case revealItemId:
                // revealFile is a public static that may have been cleared, so an empty function
                // is skipped.
                if (revealFile)
                    revealFile (file);
                break;
            default:
                break;
        }
    }

    bool PresetsTable::startEditingName (const juce::String& path)
    {
        const auto row = model.getRows().indexOf (path);

        if (row < 0 || ! isEditable (path))
            return false;

        hideRefusal();

        // Cell components exist only for rows on screen, so the row is scrolled into view before
        // its label is looked up.
        tableListBox.scrollToEnsureRowIsOnscreen (row);
        auto* label = dynamic_cast<juce::Label*> (tableListBox.getCellComponent (PresetsTableModel::nameColumnId, row));

        if (label == nullptr)
            return false;

        label->showEditor();
        // The editor may still refuse to open, so success is read back from the label.
        return label->isBeingEdited();
    }

    void PresetsTable::showMenu (const juce::String& path)
    {
        juce::WeakReference<PresetsTable> weakThis (this);
        // Menu items are three quarters of a row: a 20 px row gives 15 px items.
        const auto itemHeight = juce::roundToInt (0.75 * tableListBox.getRowHeight());
        createMenu (path).showMenuAsync (juce::PopupMenu::Options().withStandardItemHeight (itemHeight).withMousePosition(),
                                         [weakThis, path] (int result) {
                                             // The menu answers after this call returns; the weak
                                             // reference skips the action if the table is gone,
                                             // and 0 means dismissed.
                                             if (auto* table = weakThis.get(); table != nullptr && result > 0)
                                                 table->performMenuItem (result, path);
                                         });
    }

    void PresetsTable::askToDelete (const juce::String& path)
    {
        // Falls back to the table itself when no overlay host was set or the host has been
        // deleted.
        auto* host = overlayHost != nullptr ? overlayHost.getComponent() : static_cast<juce::Component*> (this);
        const juce::String message = TRANS ("Move \"<name>\" to the trash?").replace ("<name>", juce::File (path).getFileNameWithoutExtension());

        // Kept for confirmDialogClosed, which receives only the dialog and the choice.
        pathToDelete = path;
        confirmDialog = std::make_unique<ConfirmDialogComponent> (message, TRANS ("cancel"), TRANS ("ok"));
        confirmDialog->setName ("presetDeleteConfirm");
        confirmDialog->addListener (this);

        // A 500x400 host gives 300x130; a 200x100 host gives 180 wide and 180*130/300 = 78 high,
        // within its 80 px limit.
        const auto width = juce::jlimit (1, 300, host->getWidth() - 20);
        const auto height = juce::jlimit (1, juce::jmax (1, host->getHeight() - 20), width * 130 / 300);
        confirmDialog->setBounds (juce::Rectangle<int> (width, height).withCentre (host->getLocalBounds().getCentre()));
        host->addAndMakeVisible (*confirmDialog);
        confirmDialog->toFront (true);
    }

    void PresetsTable::confirmDialogClosed (ConfirmDialogComponent* dialog, bool cancelled)
    {
        // The dialog is still inside its button's callback: hide it now, free it later.
        dialog->setVisible (false);
        juce::Component::SafePointer<PresetsTable> safeThis (this);
        // The delayed reset frees only a dialog that is still hidden, so a new one opened by
        // askToDelete in the meantime survives.
        juce::MessageManager::callAsync ([safeThis] {
            if (auto* t = safeThis.getComponent(); t != nullptr && t->confirmDialog != nullptr && ! t->confirmDialog->isVisible())
                t->confirmDialog.reset();
        });

        // Cleared at once, so a second close of the same dialog cannot delete again.
        const auto path = std::exchange (pathToDelete, {});

        if (cancelled || path.isEmpty())
            return;

        if (const auto result = manager.deletePreset (juce::File (path)); result.failed())
        {
            // The preset stays listed, and the reason appears next to its row.
            showRefusal (TRANS (result.getErrorMessage()), path);
            return;
        }

        // The owner usually re-reads the bank on the manager's notice; a table on its own drops the row itself.
        if (model.getSource().contains (path))
        {
            auto paths = model.getSource();
            paths.removeString (path);
            setPresets (paths);
        }
    }

    void PresetsTable::showRefusal (const juce::String& message, const juce::String& path)
    {
        const auto rowHeight = tableListBox.getRowHeight();
        // Default spot: one row tall, just under the header, for a path that is not among the
        // rows.
        auto area = getLocalBounds().withHeight (rowHeight).withY (tableListBox.getHeaderHeight());

        if (const auto row = model.getRows().indexOf (path); row >= 0)
        {
            const auto rowArea = getLocalArea (&tableListBox, tableListBox.getRowPosition (row, true));
            // Below the row when it fits, else above: with a 200 px table, 20 px rows and a row
            // ending at 190, it goes at the row's top minus 20.
            area = area.withY (rowArea.getBottom() + rowHeight <= getHeight() ? rowArea.getBottom() : rowArea.getY() - rowHeight);
        }

        refusalLabel.setText (message, juce::dontSendNotification);
        refusalLabel.setBounds (area);
        refusalLabel.setVisible (true);
        refusalLabel.toFront (false);
        // Restarting the timer gives each new reason its full time on screen.
        startTimer (refusalShownMs);
    }

    void PresetsTable::timerCallback()
    {
        hideRefusal();
    }

    void PresetsTable::hideRefusal()
    {
        // Stopping the timer keeps a later refusal from being hidden early by this one's timeout.
        stopTimer();
        refusalLabel.setVisible (false);
    }

    void PresetsTable::resized()
    {
        tableListBox.setBounds (getLocalBounds());
    }

    void PresetsTable::lookAndFeelChanged()
    {
        updateColours();
        tableListBox.updateContent();
        tableListBox.repaint();
    }

    void PresetsTable::updateColours()
    {
        // Each colour falls back to a fixed default when the look-and-feel does not define its id.
        refusalLabel.setColour (juce::Label::backgroundColourId, colourOr (*this, colourIds::displayTextBackground, 0xff1a1a1a));
        refusalLabel.setColour (juce::Label::textColourId, colourOr (*this, colourIds::displayText, defaultRowText));
        refusalLabel.setColour (juce::Label::outlineColourId, colourOr (*this, colourIds::barLine, 0xff2a2a2a));
    }

    //==============================================================================
    // GCC 12 mistakes the list's stack-linked iterator, unlinked again on scope exit, for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    template <typename Callback>
    void PresetsTable::callListeners (Callback&& callback)
    {
        // ListenerList::call copes with listeners that remove themselves during the call.
        listeners.call (std::forward<Callback> (callback));
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    void PresetsTable::presetDoubleClicked (const juce::MouseEvent& event, PresetsTable*, const juce::String& path)
    {
        callListeners ([&] (PresetsTableListener& l) { l.presetDoubleClicked (event, this, path); });
    }

    void PresetsTable::presetClicked (const juce::MouseEvent& event, PresetsTable*, const juce::String& path)
    {
        // Any click dismisses an earlier refusal.
        hideRefusal();

        // Control-click is the one-button way to the menu, on every system.
        if (event.mods.isPopupMenu() || event.mods.isCtrlDown())
            showMenu (path);
        else
            manager.loadPresetFile (juce::File (path), undoManager);

        callListeners ([&] (PresetsTableListener& l) { l.presetClicked (event, this, path); });
    }

    void PresetsTable::presetReturnPressed (PresetsTable*, const juce::String& path)
    {
        // Return loads the same way a plain click does, undoably through the table's undo manager.
        manager.loadPresetFile (juce::File (path), undoManager);
        callListeners ([&] (PresetsTableListener& l) { l.presetReturnPressed (this, path); });
    }

    void PresetsTable::presetSelected (PresetsTable*, const juce::String& path)
    {
        // A refresh that loses the row keeps the remembered path, so that it comes back with the row.
        if (selectingProgrammatically && path.isEmpty())
            return;

        // An empty path from a user deselection is passed on but does not clear the remembered
        // preset.
        if (path.isNotEmpty())
            selectedPath = path;

        callListeners ([&] (PresetsTableListener& l) { l.presetSelected (this, path); });
    }

    void PresetsTable::presetNameEdited (PresetsTable*, const juce::String& path, const juce::String& newName)
    {
        const juce::File file (path);
        hideRefusal(); // an earlier refusal is old news

        // An unchanged name is not a rename, and listeners are not told.
        if (newName == file.getFileNameWithoutExtension())
            return;

        if (const auto result = manager.renamePreset (file, newName); result.failed())
        {
            showRefusal (TRANS (result.getErrorMessage()), path);
            // The label still shows the refused text, so rebuilding the cells restores the name on
            // disk.
            refresh(); // puts the old name back into the cell
        }
        else
        {
            // "/b/Old" plus the manager's extension becomes "/b/New" with the same extension, in
            // the same folder.
            const auto newPath = file.getSiblingFile (newName + manager.getExtension()).getFullPathName();

            if (selectedPath == path)
                selectedPath = newPath;

            if (auto paths = model.getSource(); paths.contains (path))
            {
                // Replaced in place, so the renamed preset keeps its position in the source order.
                paths.set (paths.indexOf (path), newPath);
                setPresets (paths);
            }
            else
            {
                refresh();
            }
        }

        // Listeners are told after failed renames as well as successful ones.
        callListeners ([&] (PresetsTableListener& l) { l.presetNameEdited (this, path, newName); });
    }

    void PresetsTable::presetRowsChanged (PresetsTable*)
    {
        callListeners ([this] (PresetsTableListener& l) { l.presetRowsChanged (this); });
    }
} // namespace skelda
