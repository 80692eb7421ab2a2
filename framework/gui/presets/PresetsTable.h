#pragma once

#include "framework/gui/windows/ConfirmDialogComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/state/PresetFileManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace skelda
{
    class PresetsTable;

    /** Follows a presets table's rows: clicks, keys, selection and name edits. Paths are full paths. A listener
        overrides only what it follows. */
    class PresetsTableListener
    {
    public:
        virtual ~PresetsTableListener() = default;

        virtual void presetDoubleClicked (const juce::MouseEvent& /*event*/, PresetsTable* /*table*/, const juce::String& /*path*/) {}
        virtual void presetClicked (const juce::MouseEvent& /*event*/, PresetsTable* /*table*/, const juce::String& /*path*/) {}
        virtual void presetReturnPressed (PresetsTable* /*table*/, const juce::String& /*path*/) {}
        virtual void presetSelected (PresetsTable* /*table*/, const juce::String& /*path*/) {}
        virtual void presetNameEdited (PresetsTable* /*table*/, const juce::String& /*path*/, const juce::String& /*newName*/) {}
        /** The delete key on a selected row. */
        virtual void presetDeleteKeyPressed (PresetsTable*, const juce::String&) {}
        /** The visible rows were rebuilt (new source list or filter). */
        virtual void presetRowsChanged (PresetsTable*) {}
    };

    /** Rows of a presets table: a source list of paths narrowed by a filter text, one label per cell. */
    class PresetsTableModel : public juce::TableListBoxModel,
                              public juce::MouseListener,
                              public juce::Label::Listener
    {
    public:
        enum ColumnIds
        {
            bankColumnId = 1,
            nameColumnId = 2
        };

        /** A cell: the bank (never editable) or the preset name (editable by double-click for user presets). */
        class PresetsTableLabel : public juce::Label
        {
        public:
            PresetsTableLabel();
            void resized() override;

            int row = -1;
            int columnId = 0;
        };

        explicit PresetsTableModel (PresetsTable& owner);

        void setSource (const juce::StringArray& paths);
        const juce::StringArray& getSource() const noexcept { return source; }
        void setFilter (const juce::String& text);
        const juce::String& getFilter() const noexcept { return filter; }
        /** The paths shown, in source order. */
        const juce::StringArray& getRows();
        /** Empty outside the rows. */
        juce::String getPath (int row);

        /** Paths whose preset name, else whose bank name, contains the text (ignoring case); all for an empty text. */
        static juce::StringArray filterPaths (const juce::StringArray& paths, const juce::String& text);

        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
        juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
        void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
        void cellDoubleClicked (int row, int columnId, const juce::MouseEvent&) override;
        void returnKeyPressed (int lastRowSelected) override;
        void deleteKeyPressed (int lastRowSelected) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        // Clicks on the cell labels, which cover the rows.
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void labelTextChanged (juce::Label*) override;

        PresetsTable& table;
        juce::StringArray source, rows;
        juce::String filter;
        bool rowsStale = true;

        JUCE_DECLARE_NON_COPYABLE (PresetsTableModel)
    };

    /** A table of presets with its context menu: a click loads undoably, the menu renames, deletes (after asking),
        sets the default preset or reveals the file. */
    class PresetsTable : public juce::Component,
                         public PresetsTableListener,
                         private ConfirmDialogComponent::Listener,
                         private juce::Timer
    {
    public:
        static constexpr int selectedRowColourId = colourIds::presetsSelectedRow;
        static constexpr int oddRowColourId = colourIds::presetsOddRow;
        static constexpr int evenRowColourId = colourIds::presetsEvenRow;
        static constexpr int oddRowTextColourId = colourIds::presetsOddRowText;
        static constexpr int evenRowTextColourId = colourIds::presetsEvenRowText;

        enum MenuItemIds
        {
            renameItemId = 1,
            deleteItemId = 2,
            setDefaultItemId = 3,
            revealItemId = 4
        };

        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void paintPresetsTableRow (juce::Graphics&, int row, int width, int height, bool selected);
            virtual void setUpPresetsTableHeader (juce::TableListBoxModel& model, juce::TableHeaderComponent& header);
        };

        /** Shows a preset file in the system's file browser; tests replace it. Must not block the message thread. */
        static std::function<void (const juce::File&)> revealFile;
        /** How long a refused rename or delete shows its reason. */
        static constexpr int refusalShownMs = 4000;

        PresetsTable (PresetFileManager& manager, juce::UndoManager* undoManager);
        ~PresetsTable() override;

        void addListener (PresetsTableListener* listener) { listeners.add (listener); }
        void removeListener (PresetsTableListener* listener) { listeners.remove (listener); }

        /** New source list; the remembered selection stays selected while it is still listed. */
        void setPresets (const juce::StringArray& paths);
        const juce::StringArray& getPresets() const noexcept { return model.getSource(); }
        void setFilter (const juce::String& text);
        /** Rebuilds the rows from the source list and filter and reselects the remembered preset. */
        void refresh();
        /** Selects and shows the row of a path and remembers it; false when it is not among the rows. */
        bool selectPreset (const juce::String& path);
        /** The remembered selection; empty when none. */
        const juce::String& getSelectedPreset() const noexcept { return selectedPath; }

        /** Editable presets: outside the factory and designers' roots. */
        bool isEditable (const juce::String& path) const;
        juce::PopupMenu createMenu (const juce::String& path) const;
        /** What a menu item does; the asynchronous menu calls it with the chosen id. */
        void performMenuItem (int itemId, const juce::String& path);
        /** Opens the name cell's editor of a listed path; false when it cannot be edited. */
        bool startEditingName (const juce::String& path);

        /** Where the delete confirmation shows, centred and on top; the table itself when none is set. */
        void setOverlayHost (juce::Component* host) { overlayHost = host; }
        /** The open delete confirmation, or null. */
        ConfirmDialogComponent* getConfirmDialog() const noexcept { return confirmDialog != nullptr && confirmDialog->isVisible() ? confirmDialog.get() : nullptr; }
        /** The reason the last rename or delete was refused, shown for a while over the table. */
        const juce::Label& getRefusalLabel() const noexcept { return refusalLabel; }

        juce::TableListBox& getTableListBox() noexcept { return tableListBox; }
        PresetsTableModel& getModel() noexcept { return model; }
        PresetFileManager& getManager() const noexcept { return manager; }
        SkeldaLookAndFeelMethods& getLookAndFeelMethods();

        void resized() override;
        void lookAndFeelChanged() override;

        // Calls of the model
        void presetDoubleClicked (const juce::MouseEvent&, PresetsTable*, const juce::String& path) override;
        void presetClicked (const juce::MouseEvent&, PresetsTable*, const juce::String& path) override;
        void presetReturnPressed (PresetsTable*, const juce::String& path) override;
        void presetSelected (PresetsTable*, const juce::String& path) override;
        void presetNameEdited (PresetsTable*, const juce::String& path, const juce::String& newName) override;
        void presetRowsChanged (PresetsTable*) override;

    private:
        void showMenu (const juce::String& path);
        void askToDelete (const juce::String& path);
        void confirmDialogClosed (ConfirmDialogComponent*, bool cancelled) override;
        void showRefusal (const juce::String& message, const juce::String& path);
        void hideRefusal();
        void timerCallback() override;
        void updateColours();
        template <typename Callback>
        void callListeners (Callback&& callback);

        PresetFileManager& manager;
        juce::UndoManager* const undoManager;
        juce::ListenerList<PresetsTableListener> listeners;
        PresetsTableModel model;
        juce::TableListBox tableListBox;
        juce::String selectedPath;
        bool selectingProgrammatically = false;
        juce::Component::SafePointer<juce::Component> overlayHost;
        std::unique_ptr<ConfirmDialogComponent> confirmDialog;
        juce::String pathToDelete;
        juce::Label refusalLabel;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetsTable)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsTable)
    };
} // namespace skelda
