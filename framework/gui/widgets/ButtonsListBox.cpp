/*
 * Shows a list whose rows are toggle buttons kept in step with the list box's row selection. The
 * box owns a juce::ListBox and a model. The model creates or reuses one ButtonListBoxComponent per
 * row on screen, and a click on a row's button goes back up to the box as selectRow or
 * deselectRow. The list box reports each selection change to the model, which broadcasts it
 * synchronously to the box. The box then tells its own listeners the first selected row, and after
 * that the whole selection.
 */
#include "framework/gui/widgets/ButtonsListBox.h"

#include "framework/gui/widgets/AnimatedComponent.h"

namespace skelda
{
    namespace
    {
        // Every phase duration of each row button's animator, in milliseconds.
        constexpr int rowAnimationMs = 120;

        // Neither JUCE default look-and-feel knows the framework's ids.
        const juce::Colour defaultBackground { 0xff151515 };

        // Wraps the button type so it carries an animator, which watches only the button itself
        // and not its children.
        template <class ButtonType>
        std::unique_ptr<juce::Button> makeAnimated()
        {
            auto button = std::make_unique<AnimatedComponent<ButtonType>>();
            button->getAnimator().attachTo (button.get(), rowAnimationMs, false);
            return button;
        }
    } // namespace

    //==============================================================================
    ButtonListBoxComponent::ButtonListBoxComponent (int rowStyle)
        : button (rowStyle == ButtonsListBox::textButtonRows ? makeAnimated<juce::TextButton>() : makeAnimated<juce::ToggleButton>()),
          style (rowStyle)
    {
        // A click flips the toggle state before buttonClicked runs, so buttonClicked reads the new
        // state to choose between select and deselect.
        button->setClickingTogglesState (true);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    ButtonListBoxComponent::~ButtonListBoxComponent()
    {
        button->removeListener (this);
    }

    // Rows are reused for different indices as the list scrolls, so the model calls this on each
    // refresh to re-point the row, its text and its state.
    void ButtonListBoxComponent::update (int newRow, const juce::String& text, bool selected, bool singleSelection)
    {
        row = newRow;
        // In JUCE a click-toggling button with a radio group id is not turned off by a click, so
        // in single selection a click on the selected row keeps it selected.
        button->setRadioGroupId (singleSelection ? 1 : 0, juce::dontSendNotification);

        if (button->getButtonText() != text)
            button->setButtonText (text);

        // Without notification, so a refresh never calls buttonClicked and loops back into
        // selectRow.
        button->setToggleState (selected, juce::dontSendNotification);
    }

    void ButtonListBoxComponent::resized()
    {
        button->setBounds (getLocalBounds());
    }

    void ButtonListBoxComponent::buttonClicked (juce::Button*)
    {
        // The row sits inside the list box's viewport, so the owning box is found by walking up
        // the parents.
        auto* box = findParentComponentOfClass<ButtonsListBox>();

        // Row is -1 until the first update, so a click before that, or a click outside a box, is
        // ignored.
        if (box == nullptr || row < 0)
            return;

        if (button->getToggleState())
            box->selectRow (row, ! box->isMultipleSelection());
        else
            box->deselectRow (row);
    }

    //==============================================================================
    ButtonsListBoxModel::ButtonsListBoxModel (ButtonsListBox& owner, int rowStyle)
        : box (&owner),
          style (rowStyle)
    {
    }

    // A component of any other type is deleted and replaced; a row component is reused. For
    // example, after scrolling, the component that showed row 0 may be passed in for row 7 and is
    // updated to row 7.
    juce::Component* ButtonsListBoxModel::refreshComponentForRow (int row, bool selected, juce::Component* existing)
    {
        auto* component = dynamic_cast<ButtonListBoxComponent*> (existing);

        if (component == nullptr)
        {
            delete existing;
            component = new ButtonListBoxComponent (style);
        }

        // The box is held by a SafePointer, so a deleted box reads as null, and rows then get
        // radio group 0 as in multiple selection.
        const bool singleSelection = box != nullptr && ! box->isMultipleSelection();
        component->update (row, rowTexts[row], selected, singleSelection);
        return component;
    }

    void ButtonsListBoxModel::selectedRowsChanged (int)
    {
        // Synchronous, so the box's listeners hear the change before the selecting call returns.
        sendSynchronousChangeMessage();
    }

    //==============================================================================
    int ButtonsListBox::SkeldaLookAndFeelMethods::getButtonsListBoxRowHeight (ButtonsListBox& box)
    {
        return box.getMinimumRowHeight();
    }

    ButtonsListBox::ButtonsListBox (int rowStyle)
        : model (*this, rowStyle)
    {
        listBox.setModel (&model);
        // Transparent, so the background this box paints shows through.
        listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        listBox.setMultipleSelectionEnabled (false);
        model.addChangeListener (this);
        addAndMakeVisible (listBox);
        updateOpacity();
    }

    ButtonsListBox::~ButtonsListBox()
    {
        model.removeChangeListener (this);
        // The model is destroyed before the list box, so the list box lets go of it first.
        listBox.setModel (nullptr);
    }

    void ButtonsListBox::setRowTexts (const juce::StringArray& texts)
    {
        rowTexts = texts;
        // The model keeps its own copy of the texts. The row height is then recomputed, because
        // the shared height depends on the row count.
        model.setRowTexts (rowTexts);
        listBox.updateContent();
        resized();
    }

    void ButtonsListBox::addRow (const juce::String& text)
    {
        auto texts = rowTexts;
        texts.add (text);
        setRowTexts (texts);
    }

    void ButtonsListBox::setMultipleSelection (bool shouldAllowMany)
    {
        multipleSelection = shouldAllowMany;
        listBox.setMultipleSelectionEnabled (shouldAllowMany);

        // When switching to single selection, only the first selected row is kept, because the
        // others are deselected.
        if (! shouldAllowMany && listBox.getNumSelectedRows() > 1)
            listBox.selectRow (listBox.getSelectedRow (0), true, true);

        // Re-runs refreshComponentForRow so each button's radio group follows the new mode.
        listBox.updateContent();
        listBox.repaint();
    }

    void ButtonsListBox::setMinimumRowHeight (int height)
    {
        minimumRowHeight = height;
        resized();
    }

    void ButtonsListBox::selectRow (int row, bool deselectOthersFirst)
    {
        // Out-of-range rows are ignored. With multiple selection off, selectRow (2, false) still
        // deselects the other rows.
        if (juce::isPositiveAndBelow (row, rowTexts.size()))
            listBox.selectRow (row, true, deselectOthersFirst || ! multipleSelection);
    }

    void ButtonsListBox::deselectRow (int row)
    {
        listBox.deselectRow (row);
    }

    void ButtonsListBox::deselectAllRows()
    {
        listBox.deselectAllRows();
    }

    ButtonListBoxComponent* ButtonsListBox::getRowComponent (int row) const
    {
        return dynamic_cast<ButtonListBoxComponent*> (listBox.getComponentForRowNumber (row));
    }

    // Copies first: a listener may change the rows or remove itself while being told.
    void ButtonsListBox::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        const auto texts = rowTexts;
        juce::Array<bool> selected;

        for (int i = 0; i < texts.size(); ++i)
            selected.add (listBox.isRowSelected (i));

        // With nothing selected, the row is -1 and the text is empty.
        const auto firstRow = selected.indexOf (true);
        const auto firstText = firstRow >= 0 ? texts[firstRow] : juce::String();

        // All row-changed calls run before any selection-changed call. Clamping keeps i in range
        // when a listener removes others: with 3 listeners, if the one at 2 removes two, i becomes
        // 1 and the next call goes to index 0.
        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->buttonsListBoxRowChanged (this, firstText, firstRow);
            i = juce::jmin (i, listeners.size());
        }

        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->buttonsListBoxSelectionChanged (this, texts, selected);
            i = juce::jmin (i, listeners.size());
        }
    }

    void ButtonsListBox::paint (juce::Graphics& g)
    {
        g.fillAll (getBackgroundColour());
    }

    void ButtonsListBox::resized()
    {
        listBox.setBounds (getLocalBounds());

        // Used when the look-and-feel lacks the hook; it returns the minimum row height.
        static SkeldaLookAndFeelMethods defaults;
        auto* hooks = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        const auto hookHeight = (hooks != nullptr ? hooks : &defaults)->getButtonsListBoxRowHeight (*this);
        // Rounded down: a shared height rounded up overflows the box and shows a scroll bar for a pixel or two.
        const auto sharedHeight = rowTexts.isEmpty() ? 0 : getHeight() / rowTexts.size();

        // For example, a box 100 px high with 3 rows shares 33 px, which beats a hook height of
        // 20. With 10 rows it shares 10 px, so rows stay 20 px high and the list scrolls.
        listBox.setRowHeight (juce::jmax (1, hookHeight, sharedHeight));
    }

    void ButtonsListBox::lookAndFeelChanged()
    {
        updateOpacity();
        // A new look-and-feel can change both the background colour and the hooked row height.
        resized();
    }

    juce::Colour ButtonsListBox::getBackgroundColour() const
    {
        // The component's own colour or the look-and-feel's colour wins; otherwise the fixed dark
        // default is used.
        return isColourSpecified (backgroundColourId) || getLookAndFeel().isColourSpecified (backgroundColourId)
                   ? findColour (backgroundColourId)
                   : defaultBackground;
    }

    void ButtonsListBox::updateOpacity()
    {
        // Opaque only when the background has full alpha, since any transparency must show what
        // lies behind.
        setOpaque (getBackgroundColour().isOpaque());
        repaint();
    }
} // namespace skelda
