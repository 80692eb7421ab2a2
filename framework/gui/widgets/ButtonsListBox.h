#pragma once

#include "framework/lookandfeel/SkeldaColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skelda
{
    class ButtonsListBox;

    /** One row of a ButtonsListBox: a tick box or a toggling text button that fills the row and mirrors its selection. */
    class ButtonListBoxComponent : public juce::Component,
                                   public juce::Button::Listener
    {
    public:
        explicit ButtonListBoxComponent (int rowStyle);
        ~ButtonListBoxComponent() override;

        /** Shows one row's text and selection; the button state changes without notification. */
        void update (int row, const juce::String& text, bool selected, bool singleSelection);

        juce::Button& getButton() noexcept { return *button; }
        int getRow() const noexcept { return row; }

        void resized() override;
        /** Selects or deselects the row in the enclosing box to match the button. */
        void buttonClicked (juce::Button*) override;

    private:
        std::unique_ptr<juce::Button> button;
        const int style;
        int row = -1;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonListBoxComponent)
    };

    /** The list box's model: makes the row components and broadcasts every selection change synchronously. */
    class ButtonsListBoxModel : public juce::ListBoxModel,
                                public juce::ChangeBroadcaster
    {
    public:
        ButtonsListBoxModel (ButtonsListBox& owner, int rowStyle);

        void setRowTexts (const juce::StringArray& texts) { rowTexts = texts; }
        int getRowStyle() const noexcept { return style; }

        int getNumRows() override { return rowTexts.size(); }
        void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
        void selectedRowsChanged (int lastRowSelected) override;

    private:
        juce::Component::SafePointer<ButtonsListBox> box;
        juce::StringArray rowTexts;
        const int style;
    };

    /** A list whose rows are buttons that mirror the row selection; tells its listeners about every selection change.
        Message thread only. */
    class ButtonsListBox : public juce::Component,
                           public juce::ChangeListener
    {
    public:
        enum RowStyle
        {
            tickBoxRows = 0,
            textButtonRows = 1
        };

        static constexpr int backgroundColourId = colourIds::buttonsListBackground;

        class Listener
        {
        public:
            virtual ~Listener() = default;
            /** The first selected row and its text, or -1 and an empty text. */
            virtual void buttonsListBoxRowChanged (ButtonsListBox* box, const juce::String& text, int row) = 0;
            /** Every row's text with whether it is selected, in row order. */
            virtual void buttonsListBoxSelectionChanged (ButtonsListBox* box, const juce::StringArray& texts, const juce::Array<bool>& selected) = 0;
        };

        /** Sizing hook of the look-and-feel; the default returns the box's minimum row height. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual int getButtonsListBoxRowHeight (ButtonsListBox& box);
        };

        explicit ButtonsListBox (int rowStyle = tickBoxRows);
        ~ButtonsListBox() override;

        void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
        void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

        void setRowTexts (const juce::StringArray& texts);
        void addRow (const juce::String& text);
        const juce::StringArray& getRowTexts() const noexcept { return rowTexts; }
        int getNumRows() const noexcept { return rowTexts.size(); }

        /** A single-selection box keeps at most one row selected; its buttons form a radio group. */
        void setMultipleSelection (bool shouldAllowMany);
        bool isMultipleSelection() const noexcept { return multipleSelection; }
        /** In pixels; rows are never lower, and scroll when they do not fit. */
        void setMinimumRowHeight (int height);
        int getMinimumRowHeight() const noexcept { return minimumRowHeight; }

        /** A single-selection box always deselects the others first. */
        void selectRow (int row, bool deselectOthersFirst);
        void deselectRow (int row);
        void deselectAllRows();
        bool isRowSelected (int row) const { return listBox.isRowSelected (row); }

        juce::ListBox& getListBox() noexcept { return listBox; }
        /** The row's component while it is on screen, else null. */
        ButtonListBoxComponent* getRowComponent (int row) const;

        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void colourChanged() override { updateOpacity(); }
        void lookAndFeelChanged() override;

    private:
        juce::Colour getBackgroundColour() const;
        void updateOpacity();

        juce::Array<Listener*> listeners;
        juce::ListBox listBox;
        ButtonsListBoxModel model;
        juce::StringArray rowTexts;
        bool multipleSelection = false;
        int minimumRowHeight = 20;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonsListBox)
    };
} // namespace skelda
