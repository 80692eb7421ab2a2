/*
 * Builds the plug-in's top bar: a preset-name button that opens a presets menu or a clipboard
 * menu, previous/next arrows shown only while the mouse is over the header, undo and redo, A/B
 * slot buttons with a copy button, and two logo buttons. Layout, painting and the arrow and undo
 * icons come from look-and-feel hooks, with a shared fallback when the look-and-feel lacks them.
 * The presets menu is rebuilt whenever the preset manager reports a change, and preset items get
 * ids indexing menuPresetPaths. A 100 ms timer shows or hides the arrows, and an async update
 * refreshes the name text and tooltips after preset changes. Menu and slot callbacks hold weak
 * references, so a callback arriving after the header is gone does nothing.
 */
#include "framework/gui/header/PluginHeaderComponent.h"

#include "framework/gui/editor/PluginEditor.h"

#include "framework/gui/widgets/PathButtonFactory.h"
#include "framework/gui/widgets/Proportional.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    namespace
    {
        // Right-pointing triangle in a unit box; the previous button uses it rotated by pi.
        juce::Path arrowIcon()
        {
            juce::Path p;
            p.addTriangle (0.0f, 0.0f, 0.8f, 0.5f, 0.0f, 1.0f);
            return p;
        }

        // A curved arrow; mirrored for redo.
        juce::Path undoIcon (bool redo)
        {
            juce::Path arc;
            // Open arc centred at (0.5, 0.6) with radius 0.32 running from -1.9 to 1.6 radians,
            // stroked 0.12 wide, with a triangular head added near the top left.
            arc.addCentredArc (0.5f, 0.6f, 0.32f, 0.32f, 0.0f, -1.9f, 1.6f, true);
            juce::Path icon;
            juce::PathStrokeType (0.12f).createStrokedPath (icon, arc);
            icon.addTriangle (0.02f, 0.25f, 0.38f, 0.25f, 0.2f, 0.62f);

            if (redo)
                icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 0.5f, 0.5f));

            return icon;
        }

        juce::Path letterIcon (const juce::String& letter)
        {
            juce::GlyphArrangement glyphs;
            // The glyph outline is in font units from a 20-point bold font, not in the unit box
            // the other icons use.
            glyphs.addLineOfText (juce::Font (20.0f, juce::Font::bold), letter, 0.0f, 0.0f);
            juce::Path p;
            glyphs.createPath (p);
            return p;
        }

        juce::Path copyIcon()
        {
            juce::Path outlines;
            // Two outlined rectangles, offset up and right, overlapping to show a duplicate.
            outlines.addRectangle (0.0f, 0.3f, 0.6f, 0.7f);
            outlines.addRectangle (0.4f, 0.0f, 0.6f, 0.7f);
            juce::Path icon;
            juce::PathStrokeType (0.1f).createStrokedPath (icon, outlines);
            return icon;
        }

        bool isUnder (const juce::File& file, const juce::File& root)
        {
            // An empty root matches nothing, so a category without a root folder adds no presets
            // to the menu.
            return root != juce::File() && file.isAChildOf (root);
        }
    }

    //==============================================================================
    std::unique_ptr<juce::Button> PluginHeaderComponent::SkeldaLookAndFeelMethods::createHeaderNextButton (PluginHeaderComponent& h)
    {
        // The arrows use the header arrow colour, while undo and redo below use the footer icon
        // colour.
        return makePathButton (arrowIcon(), h.findColour (colourIds::headerArrow), h, "nextButton");
    }

    std::unique_ptr<juce::Button> PluginHeaderComponent::SkeldaLookAndFeelMethods::createHeaderPreviousButton (PluginHeaderComponent& h)
    {
        auto icon = arrowIcon();
        icon.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi));
        return makePathButton (icon, h.findColour (colourIds::headerArrow), h, "previousButton");
    }

    std::unique_ptr<juce::Button> PluginHeaderComponent::SkeldaLookAndFeelMethods::createHeaderUndoButton (PluginHeaderComponent& h)
    {
        return makePathButton (undoIcon (false), h.findColour (colourIds::footerIcon), h, "undoButton");
    }

    std::unique_ptr<juce::Button> PluginHeaderComponent::SkeldaLookAndFeelMethods::createHeaderRedoButton (PluginHeaderComponent& h)
    {
        return makePathButton (undoIcon (true), h.findColour (colourIds::footerIcon), h, "redoButton");
    }

    void PluginHeaderComponent::SkeldaLookAndFeelMethods::layoutHeader (PluginHeaderComponent& header, const Buttons& b)
    {
        const auto W = header.getWidth(), H = header.getHeight();
        auto* editor = header.findParentComponentOfClass<PluginEditor>();
        // Without an enclosing editor the layout is treated as wide; otherwise wide means the
        // editor is wider than tall.
        const bool wide = editor == nullptr || editor->getWidth() > editor->getHeight();
        const auto k1 = wide ? 0.3 : 0.35, k2 = wide ? 0.5 : 0.4;

        // Example on a wide 1000x100 header: the name box is 200 wide and 50 high at y 30, centred
        // from x 400 to 600.
        const auto nameWidth = nearest (0.2 * W), n = nearest (k2 * H), top = nearest (k1 * H);
        const juce::Rectangle<int> name ((W - nameWidth) / 2, top, nameWidth, n);
        b.presetName->setBounds (name);
        // The arrows are square, as high as the name box, and 4 pixels from it: next at 604,
        // previous at 346 in the example.
        b.next->setBounds (name.getRight() + 4, top, n, n);
        b.previous->setBounds (name.getX() - 4 - n, top, n, n);

        const auto u = nearest (0.98 * n), a = nearest (0.9 * n), c = nearest (0.75 * n);
        const auto baseline = name.getBottom();
        // Undo and redo sit side by side left of the previous arrow, three undo widths away when
        // wide and 2.4 when not, bottom-aligned with the name box.
        const auto undoX = b.previous->getX() - (wide ? 3 * u : nearest (2.4 * u));
        b.undo->setBounds (undoX, baseline - u, u, u);
        b.redo->setBounds (undoX + u, baseline - u, u, u);

        // A, copy and B follow to the right of next, all bottom-aligned with the name box; copy is
        // drawn smaller than the letters.
        const auto aX = b.next->getRight() + (wide ? u : u / 2);
        b.a->setBounds (aX, baseline - a, a, a);
        b.copy->setBounds (aX + a, baseline - c, c, c);
        b.b->setBounds (aX + a + c, baseline - a, a, a);

        // getButtons leaves randomise null, so this branch runs only for callers that pass their
        // own button set.
        if (b.randomise != nullptr)
        {
            // t is half the size difference between the A button and the name height, used on both
            // axes to centre an n-sized square in an A-sized slot.
            const auto t = (a - n) / 2;
            b.randomise->setBounds (b.b->getX() + 2 * a + t, b.b->getY() + t, n, n);
        }

        // The left logo sits 16 pixels from the edge; the right one starts at 80% of the width,
        // pulled 16 pixels in on narrow layouts.
        b.leftLogo->setBounds (16, nearest (0.1 * H), nearest ((wide ? 0.15 : 0.2) * W), nearest (0.8 * H));
        b.rightLogo->setBounds (nearest (0.8 * W) - (wide ? 0 : 16), nearest (0.25 * H), nearest (0.2 * W), nearest (0.6 * H));
    }

    void PluginHeaderComponent::SkeldaLookAndFeelMethods::paintHeader (juce::Graphics& g, PluginHeaderComponent& header, const Buttons&)
    {
        g.fillAll (header.findColour (colourIds::headerBackground));
        auto line = header.findColour (colourIds::barLine);

        // A transparent line colour leaves only the background.
        if (line.isTransparent())
            return;

        bool enabled = true;

        // The line dims when any ancestor is disabled, not just the header itself.
        for (auto* c = (juce::Component*) &header; c != nullptr; c = c->getParentComponent())
            enabled = enabled && c->isEnabled();

        g.setColour (enabled ? line : line.withMultipliedAlpha (0.5f));
        // On high-density screens the bottom line is half a logical pixel thick, otherwise one.
        const auto hiRes = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
        const auto h = (float) header.getHeight();
        g.fillRect (0.0f, hiRes ? h - 0.5f : h - 1.0f, (float) header.getWidth(), hiRes ? 0.5f : 1.0f);
    }

    //==============================================================================
    void PluginHeaderComponent::PresetNameButton::mouseDown (const juce::MouseEvent& e)
    {
        AnimatedTextButton::mouseDown (e);
        // Right-click or ctrl-click opens the clipboard menu; a plain click opens the presets
        // menu.
        const bool clipboard = e.mods.isPopupMenu() || e.mods.isCtrlDown();
        header.showMenu (clipboard ? header.clipboardMenu : header.presetsMenu, ! clipboard);
    }

    //==============================================================================
    PluginHeaderComponent::PluginHeaderComponent (PresetFileManager& p, ABStateSlots& s, StateClipboard& c, juce::UndoManager& u)
        : presets (p), slots (s), clipboard (c), undoManager (u)
    {
        setName ("header");
        presetNameButton.setButtonText (TRANS ("Presets") + "...");
        // The preset button is set to trigger on press, so its menu opens as soon as the mouse
        // goes down.
        presetNameButton.getAnimator().attachTo (&presetNameButton, 180, false);
        presetNameButton.setTriggeredOnMouseDown (true);
        addAndMakeVisible (presetNameButton);

        clipboardMenu.addItem (copyToClipboardId, TRANS ("Copy to clipboard"));
        clipboardMenu.addItem (pasteFromClipboardId, TRANS ("Paste from clipboard"));

        // Keeps the A/B buttons in step with slot changes made elsewhere; the weak reference makes
        // a late call do nothing.
        slots.onActiveSlotChanged = [safe = juce::WeakReference<PluginHeaderComponent> (this)] (bool aActive) {
            if (auto* h = safe.get())
            {
                h->aButton->setToggleState (aActive, juce::dontSendNotification);
                h->bButton->setToggleState (! aActive, juce::dontSendNotification);
            }
        };

        // Buttons exist before the menu and listeners, so any notification that arrives finds the
        // buttons in place.
        rebuildButtons();
        rebuildPresetsMenu();
        presets.addListener (this);
        undoManager.addChangeListener (this);
        // Often enough for the arrows to follow the mouse, rarely enough for an editor at rest to cost nothing.
        startTimer (100);
    }

    PluginHeaderComponent::~PluginHeaderComponent()
    {
        // Clears the callback and listeners, then the weak-reference master, so open menus and
        // slot callbacks find a null header.
        slots.onActiveSlotChanged = nullptr;
        presets.removeListener (this);
        undoManager.removeChangeListener (this);
        masterReference.clear();
    }

    PluginHeaderComponent::SkeldaLookAndFeelMethods& PluginHeaderComponent::hooks()
    {
        // Without the framework's look-and-feel the header still works, with the framework's own hooks.
        static SkeldaLookAndFeelMethods fallback;
        auto* own = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        return own != nullptr ? *own : fallback;
    }

    PluginHeaderComponent::Buttons PluginHeaderComponent::getButtons() noexcept
    {
        // Order matches the Buttons fields used by layoutHeader; randomise is always null here.
        return { leftLogo.get(), rightLogo.get(), &presetNameButton, previousButton.get(), nextButton.get(), undoButton.get(),
                 redoButton.get(), aButton.get(), bButton.get(), copyButton.get(), nullptr };
    }

    void PluginHeaderComponent::rebuildButtons()
    {
        rebuildLogo (leftLogo, leftLogoPath, onLeftLogoClicked);
        rebuildLogo (rightLogo, rightLogoPath, onRightLogoClicked);

        const auto buttonColour = findColour (juce::TextButton::textColourOffId);
        // Keeps the A/B state across rebuilds; on the first build there is no button yet, so A
        // starts on.
        const auto aOn = aButton == nullptr || aButton->getToggleState();
        aButton = makePathButton (letterIcon ("A"), buttonColour, *this, "aButton");
        bButton = makePathButton (letterIcon ("B"), buttonColour, *this, "bButton");
        // Icon colours are fixed when the buttons are made, which is why a colour change calls
        // this rebuild.
        copyButton = makePathButton (copyIcon(), buttonColour, *this, "copyButton");

        for (auto* ab : { aButton.get(), bButton.get() })
        {
            ab->setTooltip (TRANS ("Switch between A/B states"));
            ab->setClickingTogglesState (true);
            // A and B share a radio group, so turning one on turns the other off.
            ab->setRadioGroupId (786, juce::dontSendNotification);
        }

        aButton->setToggleState (aOn, juce::dontSendNotification);
        bButton->setToggleState (! aOn, juce::dontSendNotification);
        copyButton->setTooltip (TRANS ("Copy the active state to the inactive one"));

        auto& h = hooks();
        // The hooks may return custom buttons; each rebuild replaces the previous ones.
        nextButton = h.createHeaderNextButton (*this);
        previousButton = h.createHeaderPreviousButton (*this);
        undoButton = h.createHeaderUndoButton (*this);
        redoButton = h.createHeaderRedoButton (*this);

        for (auto* b : { aButton.get(), bButton.get(), copyButton.get() })
            b->addListener (this);

        for (auto* b : { nextButton.get(), previousButton.get(), undoButton.get(), redoButton.get() })
        {
            addAndMakeVisible (*b);
            b->addListener (this);
        }

        // New arrow buttons take the visibility the timer last chose, so a rebuild does not flash
        // them.
        previousButton->setVisible (arrowsShown);
        nextButton->setVisible (arrowsShown);
        updateUndoButtons();
        // Called directly so the new arrow buttons receive the current tooltip at once.
        handleAsyncUpdate();
    }

    void PluginHeaderComponent::rebuildLogo (std::unique_ptr<AnimatedDrawableButton>& button, const juce::Path& path,
                                             std::function<void()>& callback)
    {
        // The logos sit on the accent-coloured bar, so they are drawn in the bar's text colour.
        button = makePathButton (path, findColour (juce::TextButton::textColourOffId).withAlpha (0.85f), *this,
                                 &button == &leftLogo ? "leftLogoButton" : "rightLogoButton");
        // Captures the callback member by reference, so a handler set on onLeftLogoClicked later
        // still applies without a rebuild.
        button->onClick = [&callback] { if (callback) callback(); };
        // An empty path hides the logo, so it takes no clicks.
        button->setVisible (! path.isEmpty());
    }

    void PluginHeaderComponent::setLeftLogoPath (const juce::Path& path)
    {
        leftLogoPath = path;
        rebuildLogo (leftLogo, leftLogoPath, onLeftLogoClicked);
        // Laid out again because the new button has no bounds yet.
        resized();
    }

    void PluginHeaderComponent::setRightLogoPath (const juce::Path& path)
    {
        rightLogoPath = path;
        rebuildLogo (rightLogo, rightLogoPath, onRightLogoClicked);
        resized();
    }

    void PluginHeaderComponent::colourChanged()
    {
        // The name sits in a box of the button colour, which the themes choose freely: its text takes the contrast.
        const auto box = presetNameButton.findColour (juce::TextButton::buttonColourId);
        // contrasting(0.85) picks a strong contrast against the box colour, light on dark boxes
        // and dark on light ones.
        presetNameButton.setColour (juce::TextButton::textColourOffId, box.contrasting (0.85f));
        presetNameButton.setColour (juce::TextButton::textColourOnId, box.contrasting (0.85f));
        // Rebuilt so the path buttons, whose colours are baked in, take the new theme.
        rebuildButtons();
        repaint();
        resized();
    }

    void PluginHeaderComponent::paint (juce::Graphics& g)
    {
        hooks().paintHeader (g, *this, getButtons());
    }

    void PluginHeaderComponent::resized()
    {
        hooks().layoutHeader (*this, getButtons());
    }

    //==============================================================================
    bool PluginHeaderComponent::isUserPreset (const juce::File& file) const
    {
        // Any preset that is neither factory nor designer counts as the user's own, which decides
        // what Save does.
        return ! presets.isFactoryOrDesignerPreset (file);
    }

    void PluginHeaderComponent::addProductMenuItem (const juce::String& text, std::function<void()> action)
    {
        // Each product item gets id firstProductItemId plus its position in productItems.
        productItems.emplace_back (text, std::move (action));
        rebuildPresetsMenu();
    }

    void PluginHeaderComponent::rebuildPresetsMenu()
    {
        presetsMenu.clear();
        // Cleared together so ids handed out below always index this new list of paths.
        menuPresetPaths.clear();

        // "Save" on a preset the user cannot write opens the save dialog instead, so it is enabled for any preset.
        presetsMenu.addItem (saveId, TRANS ("Save"), currentPresetFile.isNotEmpty());
        presetsMenu.addItem (saveAsId, TRANS ("Save as") + "...");

        const auto init = presets.getInitPreset();
        // The Init item appears only when the file exists and the manager accepts it as a preset.
        initPresetPresent = init.existsAsFile() && presets.isValidPresetFile (init);
        // Counts the fixed items: Save and Save as, Init if present, Browse and Freezer; product
        // items are not counted.
        int itemsAdded = 2;

        if (initPresetPresent)
        {
            presetsMenu.addSeparator();
            presetsMenu.addItem (initId, TRANS ("Init"));
            ++itemsAdded;
        }

        presetsMenu.addSeparator();
        presetsMenu.addItem (browseId, TRANS ("Browse") + "...");
        presetsMenu.addItem (freezerId, TRANS ("Freezer") + "...");
        itemsAdded += 2;

        for (size_t i = 0; i < productItems.size(); ++i)
            presetsMenu.addItem (firstProductItemId + int (i), productItems[i].first);

        // Example: with Init present five fixed items are counted, so preset ids start at 6;
        // without it, at 5.
        firstPresetItemId = itemsAdded + 1;

        // Sections come in the order user, factory, designers; empty ones get no header.
        addRoot (presets.getUserRoot(), presets.getUserPresets(), TRANS ("USER Presets:"), init);
        addRoot (presets.getFactoryRoot(), presets.getFactoryPresets(), TRANS ("FACTORY Presets:"), init);
        addRoot (presets.getDesignerRoot(), presets.getDesignerPresets(), TRANS ("DESIGNERS Presets:"), init);
    }

    void PluginHeaderComponent::addRoot (const juce::File& root, const juce::StringArray& list, const juce::String& title,
                                         const juce::File& init)
    {
        juce::StringArray paths;

        // Keeps only presets under this root, and leaves out the init preset, which has its own
        // item.
        for (const auto& path : list)
            if (juce::File (path) != init && isUnder (juce::File (path), root))
                paths.add (path);

        if (paths.isEmpty())
            return;

        // The lists come sorted as the manager sorts them; a sub-folder becomes a sub-menu at its first preset's place.
        std::function<juce::PopupMenu (const juce::File&, int&)> build = [&] (const juce::File& folder, int& index) {
            juce::PopupMenu menu;

            while (index < paths.size() && juce::File (paths[index]).isAChildOf (folder))
            {
                const juce::File file (paths[index]);

                if (file.getParentDirectory() == folder)
                {
                    // The id is the position in menuPresetPaths plus firstPresetItemId, so a
                    // chosen id indexes straight back to its path.
                    const auto id = firstPresetItemId + menuPresetPaths.size();
                    menuPresetPaths.add (file.getFullPathName());
                    // The current preset is shown ticked.
                    menu.addItem (id, file.getFileNameWithoutExtension(), true, file.getFullPathName() == currentPresetFile);
                    ++index;
                    continue;
                }

                auto sub = file.getParentDirectory();

                // Walks up from the file's folder to the child of this folder that contains it, so
                // deep paths nest one level per folder.
                while (sub.getParentDirectory() != folder)
                    sub = sub.getParentDirectory();

                menu.addSubMenu (sub.getFileName(), build (sub, index));
            }

            return menu;
        };

        presetsMenu.addSeparator();
        presetsMenu.addSectionHeader (title);
        int index = 0;
        auto tree = build (root, index);

        // Copies each top-level item of the tree, sub-menus included, into the presets menu under
        // the section header.
        for (juce::PopupMenu::MenuItemIterator it (tree); it.next();)
            presetsMenu.addItem (it.getItem());
    }

    void PluginHeaderComponent::showMenu (const juce::PopupMenu& menu, bool presetsMenuShown)
    {
        auto options = juce::PopupMenu::Options()
                           .withTargetComponent (&presetNameButton)
                           .withMinimumWidth (presetNameButton.getWidth())
                           .withStandardItemHeight (juce::jmax (10, (int) (0.8 * presetNameButton.getHeight())));

        // The header's look-and-feel carries the theme; without it the menu takes the shared default, always dark.
        auto shown = menu;
        // Setting the look-and-feel on a copy leaves the stored menu unchanged between shows.
        shown.setLookAndFeel (&getLookAndFeel());
        shown.showMenuAsync (options, [safe = juce::WeakReference<PluginHeaderComponent> (this), presetsMenuShown] (int result) {
            // The flag decides which handler gets the result; both ignore a dismissed menu.
            if (auto* h = safe.get())
                presetsMenuShown ? h->presetsMenuItemChosen (result) : h->clipboardMenuItemChosen (result);
        });
    }

    void PluginHeaderComponent::presetsMenuItemChosen (int id)
    {
        const juce::File current (currentPresetFile);

        switch (id)
        {
            case 0:
                return;
            case saveId:
                if (currentPresetFile.isEmpty())
                    return;

                // A user preset is overwritten in place; any other opens save-as, proposing the
                // preset's name.
                if (currentIsUserPreset)
                {
                    if (onUpdatePresetRequested)
                        onUpdatePresetRequested (current);
                }
                else if (onSaveAsRequested)
                {
                    onSaveAsRequested (current.getFileNameWithoutExtension());
                }
                return;
            case saveAsId:
                // Settings made rather than loaded (a fit) propose the name they are shown under.
                if (onSaveAsRequested)
                    onSaveAsRequested (currentPresetFile.isEmpty() ? displayName.trimCharactersAtEnd (" *") : juce::String());
                return;
            case browseId:
                if (onBrowseRequested)
                    onBrowseRequested();
                return;
            case freezerId:
                if (onFreezerRequested)
                    onFreezerRequested();
                return;
            case initId:
                if (initPresetPresent)
                {
                    // Loaded through the undo manager, so the load can be undone.
                    presets.loadPresetFile (presets.getInitPreset(), &undoManager);
                    return;
                }
                break;
            default:
                break;
        }

        // Product ids are tested before preset ids; an id past the product list does nothing.
        if (id >= firstProductItemId)
        {
            if (const auto index = size_t (id - firstProductItemId); index < productItems.size())
                productItems[index].second();

            return;
        }

        if (id >= firstPresetItemId)
            presets.loadPresetFile (juce::File (menuPresetPaths[id - firstPresetItemId]), &undoManager);
    }

    void PluginHeaderComponent::clipboardMenuItemChosen (int id)
    {
        if (id == copyToClipboardId)
            clipboard.copy();
        else if (id == pasteFromClipboardId && ! clipboard.paste() && onMessage)
            onMessage (TRANS ("The clipboard holds no settings of this plug-in; nothing was changed."));
    }

    //==============================================================================
    void PluginHeaderComponent::buttonClicked (juce::Button* button)
    {
        if (button == nextButton.get() || button == previousButton.get())
        {
            // +1 loads the next preset, -1 the previous, in the manager's own order.
            presets.loadAdjacentPreset (button == nextButton.get() ? 1 : -1);
        }
        else if (button == undoButton.get())
        {
            if (undoManager.canUndo())
                undoManager.undo();
        }
        else if (button == redoButton.get())
        {
            if (undoManager.canRedo())
                undoManager.redo();
        }
        else if (button == aButton.get() || button == bButton.get())
        {
            // The radio group reports the button it turns off as clicked too: only the one turned on acts.
            if (! button->getToggleState())
                return;

            // Either button swaps the live side, in one undoable step; the live side's button stays on.
            slots.switchWithUndo (undoManager);
            // Both toggles are set again from the slots, so the buttons show the live side
            // whichever one was clicked.
            aButton->setToggleState (slots.isAActive(), juce::dontSendNotification);
            bButton->setToggleState (! slots.isAActive(), juce::dontSendNotification);
        }
        else if (button == copyButton.get())
        {
            slots.copyActiveToOther();
        }
    }

    void PluginHeaderComponent::updateUndoButtons()
    {
        if (undoButton == nullptr)
            return;

        bool enabled = true;

        for (auto* c = (juce::Component*) this; c != nullptr; c = c->getParentComponent())
            enabled = enabled && c->isEnabled();

        // Both stay disabled while any ancestor is disabled, even when there is history.
        undoButton->setEnabled (enabled && undoManager.canUndo());
        redoButton->setEnabled (enabled && undoManager.canRedo());

        // The labels say what a click would take back or bring back.
        const auto label = [] (const juce::String& verb, const juce::String& what) { return what.isEmpty() ? verb : verb + ": " + what; };
        undoButton->setTooltip (label (TRANS ("Undo"), undoManager.getUndoDescription()));
        redoButton->setTooltip (label (TRANS ("Redo"), undoManager.getRedoDescription()));
    }

    void PluginHeaderComponent::timerCallback()
    {
        bool enabled = true;

        // Enablement is taken from the preset button up through all its parents.
        for (auto* c = (juce::Component*) &presetNameButton; c != nullptr; c = c->getParentComponent())
            enabled = enabled && c->isEnabled();

        // Counts the mouse over any child too, so the arrows stay while the pointer is on them.
        const bool show = enabled && isMouseOverOrDragging (true);

        // Visibility and repaint change only when the decision flips.
        if (show == arrowsShown)
            return;

        arrowsShown = show;
        previousButton->setVisible (show);
        nextButton->setVisible (show);
        repaint();
    }

    //==============================================================================
    void PluginHeaderComponent::presetLoaded (PresetFileManager* m, const juce::File& file, const juce::String& name)
    {
        // Notifications from any other manager are ignored.
        if (m != &presets)
            return;

        currentPresetFile = file.getFullPathName();
        displayName = name;
        currentIsUserPreset = isUserPreset (file);
        // The menu is rebuilt so the tick follows the loaded preset.
        rebuildPresetsMenu();
        // The name button text and tooltips are updated later, on the message thread.
        triggerAsyncUpdate();
    }

    void PluginHeaderComponent::presetSaved (PresetFileManager* m, const juce::File&, const juce::String&)
    {
        if (m == &presets)
            rebuildPresetsMenu();
    }

    // These notifications only change which presets exist, so each just rebuilds the menu.
    void PluginHeaderComponent::factoryPresetsChanged (PresetFileManager* m) { presetSaved (m, {}, {}); }
    void PluginHeaderComponent::designerPresetsChanged (PresetFileManager* m) { presetSaved (m, {}, {}); }
    void PluginHeaderComponent::userPresetsChanged (PresetFileManager* m) { presetSaved (m, {}, {}); }
    void PluginHeaderComponent::bankCreated (PresetFileManager* m, const juce::File&) { presetSaved (m, {}, {}); }

    void PluginHeaderComponent::presetRenamed (PresetFileManager* m, const juce::File& oldFile, const juce::File& newFile)
    {
        if (m != &presets)
            return;

        // The manager reports the renamed current preset as loaded when it is one; the path alone follows here.
        if (oldFile.getFullPathName() == currentPresetFile)
            currentPresetFile = newFile.getFullPathName();

        rebuildPresetsMenu();
    }

    void PluginHeaderComponent::presetDeleted (PresetFileManager* m, const juce::File& file, const juce::String&)
    {
        if (m != &presets)
            return;

        // Deleting the current preset leaves no current file, so Save turns off and the button
        // falls back to "Presets...".
        if (file.getFullPathName() == currentPresetFile)
        {
            currentPresetFile.clear();
            displayName.clear();
            currentIsUserPreset = false;
            triggerAsyncUpdate();
        }

        rebuildPresetsMenu();
    }

    void PluginHeaderComponent::dirtyChanged (PresetFileManager* m, const juce::File& file, bool dirty)
    {
        if (m != &presets || file.getFullPathName() != currentPresetFile)
            return;

        // Example: "Pad" becomes "Pad *" when dirty and "Pad" again when clean; an empty name gets
        // no star.
        if (dirty && displayName.isNotEmpty() && ! displayName.endsWith ("*"))
            displayName << " *";
        else if (! dirty && displayName.endsWith ("*"))
            displayName = displayName.dropLastCharacters (1).trimEnd();

        triggerAsyncUpdate();
    }

    void PluginHeaderComponent::handleAsyncUpdate()
    {
        // An empty name falls back to the same "Presets..." text the constructor sets.
        const auto text = displayName.isEmpty() ? TRANS ("Presets") + "..." : displayName;

        if (presetNameButton.getButtonText() != text)
            presetNameButton.setButtonText (text);

        auto description = currentPresetFile.isEmpty() ? juce::String() : presets.getDescription();
        // Each CRLF pair becomes two spaces.
        description = description.replace ("\r\n", "  ");
        // Example: name "Pad" and description "warm" give "**Pad** : warm"; no description means
        // no tooltip.
        const auto tip = description.isEmpty() ? juce::String() : "**" + displayName + "** : " + description;

        // The preset button and both arrows share one tooltip; arrows not yet built are skipped.
        for (auto* b : { (juce::Button*) &presetNameButton, previousButton.get(), nextButton.get() })
            if (b != nullptr)
                b->setTooltip (tip);
    }
}
