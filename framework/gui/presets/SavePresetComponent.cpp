/*
 * Implements the save-preset dialog, where one component holds three screens (the form, the
 * replace question and a message) and setState shows only the current screen's children. Geometry
 * comes from layout hooks: the look-and-feel's own when it derives from SkeldaLookAndFeelMethods,
 * otherwise a static fallback built from fractions of the dialog's size. save takes the selected
 * or pending bank and checks the name, then either asks before replacing or writes. write sets
 * author and description on the manager and restores them if saving fails. A create-bank panel
 * slides up through the component animator, and finish tells listeners last to first.
 */
#include "framework/gui/presets/SavePresetComponent.h"

#include "framework/gui/widgets/Proportional.h"
#include "framework/state/MidiProgramsCache.h"

namespace skelda
{
    namespace
    {
        // The height is clamped to 0.1..10000 so a collapsed dialog never asks for a zero or
        // negative font; for example, a height of 0 gives 0.1.
        juce::Font fontOfHeight (const juce::Font& font, double height)
        {
            return font.withHeight (juce::jlimit (0.1f, 10000.0f, (float) height));
        }

        // setFont alone styles only text typed afterwards; applyFontToAllText also restyles text
        // the editor already holds, such as a proposed name.
        void setEditorFont (juce::TextEditor& editor, double height)
        {
            const auto font = fontOfHeight (editor.getFont(), height);
            editor.setFont (font);
            editor.applyFontToAllText (font);
        }

        // Duration in milliseconds of the create-bank panel's slide, used for both opening and
        // closing.
        constexpr int slideMs = 200;

        // Without the framework's look-and-feel the dialog keeps its own default colours rather than black on black.
        juce::Colour colourOf (const juce::Component& c, int id, juce::uint32 fallback)
        {
            // The component is checked first, then its look-and-feel; the fallback is returned
            // only when neither defines the ID.
            return c.isColourSpecified (id) || c.getLookAndFeel().isColourSpecified (id) ? c.findColour (id) : juce::Colour (fallback);
        }
    }

    //==============================================================================
    void SavePresetComponent::SkeldaLookAndFeelMethods::layoutSavePresetForm (SavePresetComponent& dialog, juce::Label& nameLabel, juce::TextEditor& nameEditor,
                                                                              juce::Label& authorLabel, juce::TextEditor& authorEditor, juce::Label& descriptionLabel,
                                                                              juce::TextEditor& descriptionEditor, juce::TextButton& newBankButton, juce::TextButton& saveButton,
                                                                              juce::TextButton& cancelButton, juce::Label& bankLabel, PresetsBanksTreeComponent& bankTree)
    {
        // Lays out two columns, each half the width: name, bank label and bank tree on the left,
        // author and description on the right, with the button row under both. Every measure is a
        // fraction of W or H, so the form scales with the window.
        const auto W = dialog.getWidth(), H = dialog.getHeight();
        const auto m = nearest (0.0178 * W), x0 = nearest (0.011 * W), half = nearest (0.5 * W);
        const auto y0 = nearest (0.0267 * H), u = nearest (0.0167 * H), r = 3 * u, e = nearest (0.073 * H);
        // Each column is half the width less a margin on each side; for example, W = 560 gives m
        // near 10 and half 280, so c is 260.
        const auto c = half - 2 * m;
        // t is where the bank tree and description start, one pixel below the second label row;
        // that row ends at 2r + e + 2y0.
        const auto t = e + 2 * y0 + 2 * r + 1;
        // b is the height of the tree and the description, leaving 8u below them for the button
        // row and its gaps.
        const auto b = H - t - 8 * u;

        nameLabel.setBounds (x0, y0, c, r);
        nameEditor.setBounds (m, r + y0 + 1, c, e);
        bankLabel.setBounds (x0, r + e + 2 * y0, c, r);
        bankTree.setBounds (m, t, c, b);
        authorLabel.setBounds (x0 + half, y0, c, r);
        authorEditor.setBounds (half + m, r + y0 + 1, c, e);
        descriptionLabel.setBounds (x0 + half, r + e + 2 * y0, c, r);
        descriptionEditor.setBounds (half + m, t, c, b);

        // Labels and editors use the label row height r as their font height, so text grows with
        // the dialog.
        for (auto* label : { &nameLabel, &bankLabel, &authorLabel, &descriptionLabel })
            label->setFont (fontOfHeight (label->getFont(), r));

        for (auto* editor : { &nameEditor, &authorEditor, &descriptionEditor })
            setEditorFont (*editor, r);

        // Tree rows are one and a half label rows high.
        bankTree.setRowHeight (nearest (1.5 * r));

        // The button row starts y0 below the tree and stops y0 above the bottom edge, so its
        // height is 8u - 2y0; jmax keeps that height from going negative.
        const auto rowY = t + b + y0;
        const auto rowHeight = juce::jmax (0, H - (t + b) - 2 * y0);
        // A is the width between the outer margins, and the buttons are placed from its right end
        // leftwards.
        const auto A = juce::jmax (0, W - 2 * m);
        const auto bestHeight = nearest (0.087 * H);

        // Save is right-aligned at the width its text wants for bestHeight, but never wider than
        // A. Cancel sits half a margin to its left, and new bank takes whatever remains at the
        // left edge, so on a narrow dialog new bank shrinks first, then cancel.
        const auto saveWidth = juce::jmin (saveButton.getBestWidthForHeight (bestHeight), A);
        const auto saveX = m + A - saveWidth;
        saveButton.setBounds (saveX, rowY, saveWidth, rowHeight);

        const auto cancelRight = saveX - m / 2;
        const auto cancelWidth = juce::jmin (cancelButton.getBestWidthForHeight (bestHeight), juce::jmax (0, cancelRight - m));
        cancelButton.setBounds (cancelRight - cancelWidth, rowY, cancelWidth, rowHeight);

        const auto newBankWidth = juce::jmin (newBankButton.getBestWidthForHeight (bestHeight), juce::jmax (0, cancelRight - cancelWidth - m / 2 - m));
        newBankButton.setBounds (m, rowY, newBankWidth, rowHeight);
    }

    // Lays out a centred question screen: two full-width text rows, then cancel and replace side
    // by side below the vertical middle, each one margin from the centre line.
    void SavePresetComponent::SkeldaLookAndFeelMethods::layoutReplaceQuestion (SavePresetComponent& dialog, juce::Label& existsMessage, juce::Label& replaceQuestion,
                                                                               juce::TextButton& cancelButton, juce::TextButton& replaceButton)
    {
        const auto W = dialog.getWidth(), H = dialog.getHeight();
        const auto k = nearest (0.08 * H), m = nearest (0.0178 * W);

        existsMessage.setBounds (0, 2 * k, W, k);
        replaceQuestion.setBounds (0, nearest (0.267 * H), W, k);

        for (auto* label : { &existsMessage, &replaceQuestion })
            label->setFont (fontOfHeight (label->getFont(), 0.9 * k));

        // These buttons keep a fixed height of 26 pixels; only their width follows their text.
        for (auto* button : { &cancelButton, &replaceButton })
            button->changeWidthToFitText (26);

        const auto y = nearest (H / 2.0), middle = nearest (W / 2.0);
        cancelButton.setTopLeftPosition (middle - m - cancelButton.getWidth(), y);
        replaceButton.setTopLeftPosition (middle + m, y);
    }

    void SavePresetComponent::SkeldaLookAndFeelMethods::layoutNoBankMessage (SavePresetComponent& dialog, juce::Label& message, juce::Label& hint, juce::TextButton& okButton)
    {
        const auto W = dialog.getWidth(), H = dialog.getHeight();
        // k is a row height, d a horizontal inset and g a vertical gap, all scaled from the
        // dialog's size.
        const auto k = nearest (0.08 * H), d = nearest (0.022 * W), g = nearest (0.053 * H);
        const auto okY = nearest (0.7 * H);

        // The title over the explanation, in the larger font; the explanation takes the lines it needs down to the
        // button. Fonts are 0.7 of a line, as the flat style sizes a label's font by its height: the explanation's
        // box, many lines high, tells it the share of one line ("fontScale").
        const auto titleLine = 1.6 * g, line = 1.3 * g;
        message.setBounds (d, 2 * k, W - 2 * d, nearest (titleLine));
        message.setFont (fontOfHeight (message.getFont(), 0.7 * titleLine));
        const auto hintTop = message.getBottom() + g / 2;
        // The hint fills the space from half a gap under the title down to half a gap above the OK
        // button.
        hint.setBounds (4 * d, hintTop, W - 8 * d, juce::jmax (0, okY - g / 2 - hintTop));
        hint.setFont (fontOfHeight (hint.getFont(), 0.7 * line));
        // For example, g = 20 gives line = 26, and a hint box 130 high gets fontScale 0.2, which
        // is five lines. jmax against 1 avoids dividing by zero for a collapsed box, and jmin caps
        // the value at 1 when the box is less than one line high.
        hint.getProperties().set ("fontScale", juce::jmin (1.0, line / juce::jmax (1, hint.getHeight())));
        // OK is 6d wide, centred horizontally, and placed at 70% of the height.
        okButton.setBounds (nearest (W / 2.0) - 3 * d, okY, 6 * d, k);
    }

    int SavePresetComponent::SkeldaLookAndFeelMethods::getCreateBankPanelHeight (SavePresetComponent& dialog)
    {
        // This is the panel's open height; resized and openCreateBankPanel still cap it at the
        // dialog's own height.
        return nearest (0.127 * dialog.getHeight());
    }

    //==============================================================================
    SavePresetComponent::SavePresetComponent (PresetFileManager& m, int kind)
        : manager (&m),
          defaultFolder (m.getUserRoot().getFullPathName())
    {
        setName ("savePresetComponent");
        // defaultFolder is initialised before the body runs, so the tree starts at the user root
        // as it was read at construction.
        bankTree = std::make_unique<PresetsBanksTreeComponent> (juce::File (defaultFolder), kind);
        bankTree->setName ("bankTree");
        createBankPanel = std::make_unique<CreateBankComponent> (*this);

        const auto setUpLabel = [] (juce::Label& label, const char* name, const juce::String& text, juce::Justification justification) {
            label.setName (name);
            label.setText (text, juce::dontSendNotification);
            label.setJustificationType (justification);
        };

        setUpLabel (nameLabel, "nameLabel", TRANS ("Name") + ":", juce::Justification::centredLeft);
        setUpLabel (bankLabel, "bankLabel", TRANS ("Bank") + ":", juce::Justification::centredLeft);
        setUpLabel (authorLabel, "authorLabel", TRANS ("Author") + ":", juce::Justification::centredLeft);
        setUpLabel (descriptionLabel, "descriptionLabel", TRANS ("Description") + ":", juce::Justification::centredLeft);
        setUpLabel (existsMessage, "existsMessage", TRANS ("A preset with this name already exists!"), juce::Justification::centred);
        setUpLabel (replaceQuestion, "replaceQuestion", TRANS ("Do you want to replace it?"), juce::Justification::centred);
        // message and hint start empty; showMessage fills them in before state 3 makes them
        // visible.
        setUpLabel (message, "message", {}, juce::Justification::centred);
        setUpLabel (hint, "hint", {}, juce::Justification::centredTop);
        // Wrapped over lines at its own width rather than squeezed into fewer.
        hint.setMinimumHorizontalScale (1.0f);

        nameEditor.setName ("nameEditor");
        authorEditor.setName ("authorEditor");
        descriptionEditor.setName ("descriptionEditor");
        // Return adds a line in the description; only nameEditor has this dialog as its listener,
        // so only Return in the name saves.
        descriptionEditor.setMultiLine (true, true);
        descriptionEditor.setReturnKeyStartsNewLine (true);

        const auto setUpButton = [this] (juce::TextButton& button, const char* name, const juce::String& text) {
            button.setName (name);
            button.setButtonText (text);
            // Every button reports to buttonClicked, which tells them apart by address.
            button.addListener (this);
        };

        setUpButton (newBankButton, "newBankButton", TRANS ("new bank") + "...");
        setUpButton (saveButton, "saveButton", TRANS ("save"));
        setUpButton (cancelButton, "cancelButton", TRANS ("cancel"));
        setUpButton (replaceCancelButton, "replaceCancelButton", TRANS ("cancel"));
        setUpButton (replaceButton, "replaceButton", TRANS ("replace"));
        setUpButton (okButton, "okButton", TRANS ("OK"));

        // All these children start hidden; the setState call below makes the current state's set
        // visible.
        for (auto* c : std::initializer_list<juce::Component*> { &nameLabel, &nameEditor, &bankLabel, bankTree.get(), &newBankButton, &saveButton,
                                                                 &cancelButton, &authorLabel, &authorEditor, &descriptionLabel, &descriptionEditor,
                                                                 &existsMessage, &replaceQuestion, &replaceCancelButton, &replaceButton, &message,
                                                                 &hint, &okButton })
            addChildComponent (c);

        // The panel stays visible, but resized keeps it at zero height on the bottom edge until it
        // is opened.
        addAndMakeVisible (*createBankPanel);

        nameEditor.addListener (this);
        // Save is disabled while the name is empty; textEditorTextChanged keeps it in step
        // afterwards.
        saveButton.setEnabled (nameEditor.getText().isNotEmpty());
        setState (formState);
        // This sets placeholders and colours and runs the first layout through resized.
        lookAndFeelChanged();
    }

    SavePresetComponent::~SavePresetComponent()
    {
        // Any running slide is stopped without moving the panel to its end position.
        animator.cancelAllAnimations (false);
        nameEditor.removeListener (this);
    }

    SavePresetComponent::SkeldaLookAndFeelMethods& SavePresetComponent::hooks()
    {
        // Laid out by the framework's formulas until a look-and-feel supplies its own.
        static SkeldaLookAndFeelMethods fallback;
        // The cast succeeds only for a look-and-feel that also derives from
        // SkeldaLookAndFeelMethods; a plain juce::LookAndFeel_V4, for example, gets the fallback.
        auto* own = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        return own != nullptr ? *own : fallback;
    }

    //==============================================================================
    void SavePresetComponent::resetToForm()
    {
        // The slide is cancelled and the panel is put straight into its closed place, so a reset
        // never shows an animation.
        animator.cancelAnimation (createBankPanel.get(), false);
        panelOpen = false;
        createBankPanel->setBounds (0, getHeight(), getWidth(), 0);
        setState (formState);

        // A hidden dialog cannot take focus; visibilityChanged calls this again when the dialog
        // shows.
        if (! isShowing())
            return;

        offerUserBank();
        nameEditor.grabKeyboardFocus();
    }

    void SavePresetComponent::offerUserBank()
    {
        // An existing selection, or one waiting on the tree's scan, is kept as it is.
        if (bankTree->getSelectedFolder() != juce::File() || bankTree->isSelectionPending())
            return;

        // A new user has no bank but the one program changes read: the first save would have nowhere to go.
        const juce::File root (defaultFolder);
        const auto bank = root.getChildFile (userBankName);

        if (! bank.isDirectory())
        {
            // The bank is created only when the root's only visible directory is the MIDI programs
            // folder, or when it has none; any other directory returns here and leaves the choice
            // to the user.
            const auto programs = MidiProgramsCache::getFolder (*manager);

            for (const auto& folder : root.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false))
                if (folder != programs)
                    return;

            // If creation fails, nothing is selected and no listener is told.
            if (bank.createDirectory().failed())
                return;

            manager->notifyBankCreated (bank);
            bankTree->refresh();
        }

        // This is also reached when the bank already exists: it is then selected without being
        // created.
        bankTree->selectFolder (bank);
    }

    void SavePresetComponent::proposeName (const juce::String& name)
    {
        // Passing true sends the change message, so textEditorTextChanged enables save for a
        // non-empty name; selecting all lets typing replace the proposal.
        nameEditor.setText (name, true);
        nameEditor.selectAll();
    }

    void SavePresetComponent::visibilityChanged()
    {
        // Every show or hide returns the dialog to the form.
        resetToForm();
    }

    void SavePresetComponent::setState (int newState)
    {
        // A value other than the three states hides all three sets; the create-bank panel is not
        // touched here.
        state = newState;

        for (auto* c : std::initializer_list<juce::Component*> { &nameLabel, &nameEditor, &bankLabel, bankTree.get(), &newBankButton, &saveButton,
                                                                 &cancelButton, &authorLabel, &authorEditor, &descriptionLabel, &descriptionEditor })
            c->setVisible (state == formState);

        for (auto* c : std::initializer_list<juce::Component*> { &existsMessage, &replaceQuestion, &replaceCancelButton, &replaceButton })
            c->setVisible (state == replaceState);

        for (auto* c : std::initializer_list<juce::Component*> { &message, &hint, &okButton })
            c->setVisible (state == messageState);
    }

    void SavePresetComponent::showMessage (const juce::String& messageText, const juce::String& hintText)
    {
        message.setText (messageText, juce::dontSendNotification);
        hint.setText (hintText, juce::dontSendNotification);
        // The texts are set before the switch, so state 3 never shows stale words.
        setState (messageState);
    }

    // Listeners are called from last to first, and each index is checked against the current size.
    // For example, with three listeners where the third removes itself and the first, the list
    // shrinks to one, i = 1 is skipped and i = 0 reaches the second.
    void SavePresetComponent::finish()
    {
        // Last registered first; a listener may remove itself meanwhile.
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->savePresetComponentFinished (this);
    }

    //==============================================================================
    void SavePresetComponent::save()
    {
        // A bank just created may still wait for the tree's scan to show it: it is the bank meant.
        auto folder = bankTree->getSelectedFolder();

        if (folder == juce::File())
            folder = bankTree->getPendingFolder();

        // currentFolder records the bank this save uses, which getCurrentFolder exposes.
        currentFolder = folder.getFullPathName();

        // A folder deleted after it was selected fails isDirectory and gets the same message as no
        // selection.
        if (currentFolder.isEmpty() || ! folder.isDirectory())
        {
            showMessage (TRANS ("No presets bank selected!"),
                         TRANS ("Please select an existing one if any, or create a new one with the \"new bank\" button."));
            return;
        }

        // The name becomes a file name: one that would leave the bank, hide the file or not fit is refused here.
        const auto name = nameEditor.getText();

        if (const auto checked = PresetFileManager::checkPresetName (name, manager->getExtension()); checked.failed())
        {
            showMessage (TRANS ("This name cannot be used!"), checked.getErrorMessage());
            return;
        }

        // The file is the name plus the manager's extension, placed directly in the bank folder.
        const auto target = folder.getChildFile (name + manager->getExtension());

        // Any existing entry with that name triggers the question first; pendingFile keeps the
        // target for the replace button.
        if (target.exists())
        {
            pendingFile = target.getFullPathName();
            setState (replaceState);
            return;
        }

        // A failed write has already switched to state 3, so finish runs only after a successful
        // save.
        if (write (target))
            finish();
    }

    bool SavePresetComponent::write (const juce::File& target)
    {
        // The old values are kept so that a failed save leaves the manager's description and
        // author as they were.
        const auto previousDescription = manager->getDescription(), previousAuthor = manager->getAuthor();
        manager->setDescription (descriptionEditor.getText());
        manager->presetStateChanged (nullptr);
        manager->setAuthor (authorEditor.getText());
        manager->presetStateChanged (nullptr);

        // The manager writes beside the target and moves the result into place: a failure leaves the old file whole.
        if (const auto saved = manager->savePreset (target); saved.failed())
        {
            manager->setDescription (previousDescription);
            manager->setAuthor (previousAuthor);
            showMessage (TRANS ("The preset could not be saved!"), saved.getErrorMessage());
            return false;
        }

        return true;
    }

    void SavePresetComponent::buttonClicked (juce::Button* button)
    {
        if (button == &saveButton)
        {
            // Replace writes to pendingFile without checking the name again, because save checked
            // it before asking.
            save();
        }
        else if (button == &cancelButton)
        {
            finish();
        }
        else if (button == &replaceButton)
        {
            if (write (juce::File (pendingFile)))
            {
                // The dialog returns to the form before listeners hear it finished, so it is not
                // left on the question.
                setState (formState);
                finish();
            }
        }
        else if (button == &replaceCancelButton || button == &okButton)
        {
            // Both buttons return to the form from the question or the message, keeping the typed
            // texts.
            setState (formState);
            nameEditor.grabKeyboardFocus();
        }
        else if (button == &newBankButton)
        {
            openCreateBankPanel();
        }
    }

    void SavePresetComponent::textEditorTextChanged (juce::TextEditor&)
    {
        saveButton.setEnabled (nameEditor.getText().isNotEmpty());
    }

    void SavePresetComponent::textEditorReturnKeyPressed (juce::TextEditor&)
    {
        // Return saves only when the button could, that is, when the name is not empty.
        if (saveButton.isEnabled())
            save();
    }

    //==============================================================================
    void SavePresetComponent::openCreateBankPanel()
    {
        // A new bank is created inside the selected bank, or at the user root when none is
        // selected; if that folder does not exist, the panel does not open.
        const auto selected = bankTree->getSelectedFolder();
        currentFolder = selected.isDirectory() ? selected.getFullPathName() : defaultFolder;

        if (! juce::File (currentFolder).isDirectory())
            return;

        // p caps the panel at the dialog's height; the panel slides from the bottom edge to its
        // open place over slideMs.
        const auto p = juce::jmin (getHeight(), panelHeight);
        panelOpen = true;
        // Brought in front of the form without taking focus, so the focus goes to the bank name
        // editor just below.
        createBankPanel->toFront (false);
        animator.animateComponent (createBankPanel.get(), { 0, getHeight() - p, getWidth(), p }, 1.0f, slideMs, false, 1.0, 1.0);

        auto& editor = createBankPanel->getNameEditor();
        editor.moveCaretToEnd();
        editor.grabKeyboardFocus();
    }

    void SavePresetComponent::closeCreateBankPanel()
    {
        panelOpen = false;
        // Closing slides the panel back to zero height on the bottom edge.
        animator.animateComponent (createBankPanel.get(), { 0, getHeight(), getWidth(), 0 }, 1.0f, slideMs, false, 1.0, 1.0);

        // The name editor takes focus only when the form is showing; in state 3 the focus stays
        // where it is.
        if (state == formState)
            nameEditor.grabKeyboardFocus();
    }

    void SavePresetComponent::createBank (const juce::String& text)
    {
        // Characters not allowed in file names are removed; a name made only of them ends up empty
        // and just closes the panel.
        const auto legal = text.isNotEmpty() ? juce::File::createLegalFileName (text) : juce::String();

        if (legal.isEmpty())
        {
            closeCreateBankPanel();
            return;
        }

        // The name is checked without an extension, since it becomes a folder.
        if (const auto checked = PresetFileManager::checkPresetName (legal); checked.failed())
        {
            closeCreateBankPanel();
            showMessage (TRANS ("This bank name cannot be used!"), checked.getErrorMessage());
            return;
        }

        // The bank goes inside currentFolder, which was set when the panel opened.
        const auto bank = juce::File (currentFolder).getChildFile (legal);

        // Listeners hear only of banks that exist: a failure is shown instead.
        if (const auto created = bank.createDirectory(); created.failed())
        {
            closeCreateBankPanel();
            showMessage (TRANS ("The bank could not be created!"), created.getErrorMessage());
            return;
        }

        // After listeners are told, the tree rescans and then selects the new bank, and
        // currentFolder follows it.
        manager->notifyBankCreated (bank);
        currentFolder = bank.getFullPathName();
        bankTree->refresh();
        bankTree->selectFolder (bank);
        closeCreateBankPanel();
    }

    //==============================================================================
    void SavePresetComponent::paint (juce::Graphics& g)
    {
        // The dark fallback applies when neither the dialog nor its look-and-feel defines the
        // background.
        g.fillAll (colourOf (*this, backgroundColourId, 0xff1e1e1e));
    }

    void SavePresetComponent::resized()
    {
        auto& h = hooks();
        // The panel height is read again on every layout, since the hooks can change with the
        // look-and-feel.
        panelHeight = h.getCreateBankPanelHeight (*this);
        // A running slide is cancelled and the panel is placed directly at its open or closed
        // position for the new size.
        animator.cancelAnimation (createBankPanel.get(), false);

        const auto p = juce::jmin (getHeight(), panelHeight);
        createBankPanel->setBounds (panelOpen ? juce::Rectangle<int> (0, getHeight() - p, getWidth(), p)
                                              : juce::Rectangle<int> (0, getHeight(), getWidth(), 0));

        // All three screens are laid out each time, shown or not, so switching state needs no new
        // layout.
        h.layoutSavePresetForm (*this, nameLabel, nameEditor, authorLabel, authorEditor, descriptionLabel, descriptionEditor, newBankButton, saveButton,
                                cancelButton, bankLabel, *bankTree);
        h.layoutReplaceQuestion (*this, existsMessage, replaceQuestion, replaceCancelButton, replaceButton);
        h.layoutNoBankMessage (*this, message, hint, okButton);
    }

    void SavePresetComponent::colourChanged()
    {
        // The dialog is opaque only when its background has full alpha; otherwise whatever lies
        // behind it is painted first.
        setOpaque (colourOf (*this, backgroundColourId, 0xff1e1e1e).isOpaque());
        const auto text = colourOf (*this, textColourId, 0xffd8d8d8);

        // Every label shares the dialog's text colour.
        for (auto* label : { &nameLabel, &bankLabel, &authorLabel, &descriptionLabel, &existsMessage, &replaceQuestion, &message, &hint })
            label->setColour (juce::Label::textColourId, text);

        repaint();
    }

    void SavePresetComponent::lookAndFeelChanged()
    {
        auto& lf = getLookAndFeel();
        // The placeholder colour is the look-and-feel's fill colour, or grey, darkened by 20%.
        const auto placeholder = (lf.isColourSpecified (colourIds::fill) ? lf.findColour (colourIds::fill) : juce::Colours::grey).darker (0.2f);
        nameEditor.setTextToShowWhenEmpty (TRANS ("new preset"), placeholder);

        auto& bankName = createBankPanel->getNameEditor();
        bankName.setTextToShowWhenEmpty (TRANS ("new bank name"), placeholder);
        // The bank name's outline is made darker than the look-and-feel's usual editor outline.
        bankName.setColour (juce::TextEditor::outlineColourId, lf.findColour (juce::TextEditor::outlineColourId).darker (0.4f));
        colourChanged();
        // Another look-and-feel brings other layout hooks.
        resized();
    }
}
