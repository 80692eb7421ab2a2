/*
 * Builds and runs the editor's bottom bar: a tooltip strip on the left, then three icon buttons
 * and one slot shared by the MIDI menu button and the stop-learn button. Painting and layout go
 * through hooks(), so a look-and-feel that implements SkeldaLookAndFeelMethods can replace them;
 * otherwise the base versions defined here are used. Colours are baked into the icon drawables, so
 * each colour or look-and-feel change rebuilds those buttons and lays them out again. Processor
 * and preset-manager callbacks update the cached channel, current preset, caption and canSave,
 * then rebuild the MIDI menu. That menu maps item ids back to files through midiPresetPaths.
 */
#include "framework/gui/footer/PluginFooterComponent.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/widgets/Proportional.h"
#include "framework/lookandfeel/Legibility.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    namespace
    {
        // A five-pin connector seen from the front.
        juce::Path midiIcon()
        {
            juce::Path ring;
            ring.addEllipse (0.05f, 0.05f, 0.9f, 0.9f);
            juce::Path icon;
            // Stroking the ring makes it an outline 0.09 wide rather than a filled disc; the pins
            // and the notch below are added as filled shapes.
            juce::PathStrokeType (0.09f).createStrokedPath (icon, ring);

            for (int pin = 0; pin < 5; ++pin)
            {
                // Pins are 45 degrees apart on a circle of radius 0.27, from 1.25π for pin 0 to
                // 2.25π for pin 4; each 0.12 dot is offset by 0.06 so that it is centred on its
                // point.
                const auto angle = juce::MathConstants<float>::pi * (0.75f + 0.25f * (float) pin) + juce::MathConstants<float>::halfPi;
                icon.addEllipse (0.5f + 0.27f * std::cos (angle) - 0.06f, 0.5f + 0.27f * std::sin (angle) - 0.06f, 0.12f, 0.12f);
            }

            icon.addRectangle (0.44f, 0.08f, 0.12f, 0.1f);
            return icon;
        }

        // Three crossed arms with a pair of twigs near each end.
        juce::Path freezerIcon()
        {
            juce::Path arms;

            for (int arm = 0; arm < 6; ++arm)
            {
                // Six arms 60 degrees apart. Each runs from the centre to radius 0.48 and forks at
                // radius 0.3 into two twigs 0.14 long, angled 0.6 radians to either side.
                const auto a = juce::MathConstants<float>::twoPi * (float) arm / 6.0f;
                const juce::Point<float> centre (0.5f, 0.5f);
                const auto tip = centre.getPointOnCircumference (0.48f, a);
                const auto fork = centre.getPointOnCircumference (0.3f, a);
                arms.startNewSubPath (centre);
                arms.lineTo (tip);

                for (auto side : { -0.6f, 0.6f })
                {
                    arms.startNewSubPath (fork);
                    arms.lineTo (fork.getPointOnCircumference (0.14f, a + side));
                }
            }

            juce::Path icon;
            // Stroking turns the open lines into areas, so filled() has something to fill; rounded
            // ends soften the tips.
            juce::PathStrokeType (0.075f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (icon, arms);
            return icon;
        }

        // A cog wheel with a hole.
        juce::Path preferencesIcon()
        {
            constexpr int teeth = 8;
            juce::Path icon;
            const juce::Point<float> centre (0.5f, 0.5f);

            for (int i = 0; i < teeth * 4; ++i)
            {
                // Thirty-two points, four per tooth. In each group of four, the first two sit on
                // the outer radius 0.48 and the next two on the root radius 0.36, which gives 8
                // teeth. The half-step offset turns the wheel so the first tooth does not start on
                // the axis.
                const auto a = juce::MathConstants<float>::twoPi * ((float) i + 0.5f) / (teeth * 4.0f);
                const auto radius = (i % 4 == 0 || i % 4 == 1) ? 0.48f : 0.36f;
                const auto p = centre.getPointOnCircumference (radius, a);
                // The first point opens the outline and each later point extends it.
                i == 0 ? icon.startNewSubPath (p) : icon.lineTo (p);
            }

            icon.closeSubPath();
            icon.addEllipse (0.34f, 0.34f, 0.32f, 0.32f);
            // Even-odd filling makes the inner ellipse a hole rather than filling it twice.
            icon.setUsingNonZeroWinding (false);
            return icon;
        }

        std::unique_ptr<juce::DrawablePath> filled (const juce::Path& path, juce::Colour colour)
        {
            auto d = std::make_unique<juce::DrawablePath>();
            d->setPath (path);
            d->setFill (colour);
            return d;
        }

        // Searches the folder recursively and returns true at the first visible file with the
        // extension. A path that is not a folder counts as empty.
        bool holdsPresets (const juce::File& folder, const juce::String& extension)
        {
            if (! folder.isDirectory())
                return false;

            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*" + extension, juce::File::findFiles))
                if (! entry.isHidden())
                    return true;

            return false;
        }

        // Walks from the component itself up to the top, so a disabled footer or any disabled
        // ancestor counts.
        bool anyParentDisabled (const juce::Component& c)
        {
            for (auto* p = &c; p != nullptr; p = p->getParentComponent())
                if (! p->isEnabled())
                    return true;

            return false;
        }
    }

    //==============================================================================
    void PluginFooterComponent::SkeldaLookAndFeelMethods::paintFooter (juce::Graphics& g, PluginFooterComponent& footer, const Buttons&)
    {
        // The whole bar takes the resizer colour; a fully transparent bar-line colour leaves it
        // without a top line.
        g.fillAll (footer.findColour (colourIds::resizer));
        const auto line = footer.findColour (colourIds::barLine);

        if (line.isTransparent())
            return;

        // The top line is dimmed to half alpha while the footer or a parent is disabled.
        g.setColour (anyParentDisabled (footer) ? line.withMultipliedAlpha (0.5f) : line);
        // On displays scaled above 1 the line is 0.5 logical pixels high, which is one physical
        // pixel at scale 2; otherwise it is one pixel.
        const auto hiRes = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
        g.fillRect (0.0f, 0.0f, (float) footer.getWidth(), hiRes ? 0.5f : 1.0f);
    }

    void PluginFooterComponent::SkeldaLookAndFeelMethods::layoutFooter (PluginFooterComponent& footer, const Buttons& b)
    {
        const auto W = footer.getWidth(), H = footer.getHeight();
        const auto fromLayout = nearest (0.65 * H);
        // The icon side is the legible size for 65 % of the height, capped at the height below the
        // one-pixel top line.
        const auto d = juce::jmin (legibility::iconSide (fromLayout), juce::jmax (0, H - 1));
        // The icons are centred in the rows below the top line. For example, H = 25 and d = 16
        // give y = (24 − 16) / 2 + 1 = 5.
        const auto y = (juce::jmax (0, H - 1) - d) / 2 + 1;
        const auto g = nearest (0.5 * d);

        // Where the icons keep their legible floor, the tooltip gives up some of its room for the MIDI menu.
        const auto tooltipWidth = juce::jmin (nearest (0.7 * W), W);
        // Width needed right of the tooltip: the 27-pixel right margin, three icons, one pixel
        // between preferences and freezer, two gaps of g, and a menu slot of 4.5 icons.
        const auto buttonsAndMenu = 27 + 3 * d + 1 + 2 * g + nearest (4.5 * d);
        // Only when the legibility floor has made the icons larger than the layout asked for does
        // the tooltip shrink. It shrinks to leave that width, but never below half the bar.
        const auto c = d > fromLayout ? juce::jmax (nearest (0.5 * W), juce::jmin (tooltipWidth, W - buttonsAndMenu)) : tooltipWidth;
        b.tooltipDisplay->setBounds (0, 1, c, juce::jmax (0, H - 1));

        // The room between the tooltip and the 27-pixel right margin; each placement below takes
        // its share from the right end.
        auto a = juce::jmax (0, W - c - 27);

        // Right to left; a button wider than what is left keeps its size, centred on what is left.
        const auto place = [&] (juce::Button* button) {
            const auto f = juce::jmin (a, d);
            // With enough room, x = c + a − d puts the button flush against the right end. With a
            // = 10 and d = 16, f = 10 and x = c − 3, so the 16-pixel button is centred on the 10
            // pixels that are left.
            button->setBounds (c + a - f + (f - d) / 2, y, d, d);
            return f;
        };

        auto f = place (b.preferences);
        // One pixel separates preferences from freezer; if the button used all of the room,
        // nothing is left.
        a = a - f > 0 ? a - f - 1 : 0;
        f = place (b.freezer);
        a = juce::jmax (0, a - f - g);
        f = place (b.midiSwitch);
        a = juce::jmax (0, a - f - g);

        const auto t = nearest (0.25 * d);
        const auto m = juce::jmax (0, juce::jmin (nearest (4.5 * d), a));
        // The slot is inset by a quarter icon top and bottom, is at most 4.5 icons wide, and ends
        // where the MIDI switch's room ends.
        const juce::Rectangle<int> slot (c + a - m, t + 1, m, juce::jmax (0, H - 1 - 2 * t));
        b.stop->setBounds (slot);
        // Both buttons share the slot; setMidiLearnMode and setMidiSwitch show at most one of
        // them.
        b.midiMenu->setBounds (slot);
    }

    //==============================================================================
    PluginFooterComponent::PluginFooterComponent (PluginProcessor& p, PluginEditor& e)
        : processor (p), editor (e), midiPresets (p.getMidiPresetManager())
    {
        setName ("footer");
        tooltipDisplay.setJustification (juce::Justification::centredLeft);
        // The tooltip display polls every 40 ms for what the pointer is over.
        tooltipDisplay.startTimer (40);
        addAndMakeVisible (tooltipDisplay);

        rebuildIconButtons();

        caption = TRANS ("MIDI") + "...";
        midiMenuButton.setButtonText (caption);
        stopButton.setButtonText (TRANS ("Stop Midi Learn"));

        for (auto* b : { &midiMenuButton, &stopButton })
        {
            // Regular strokes at the footer's small size come out grey whatever their colour.
            b->getProperties().set ("bold", true);
            // Added hidden; setMidiSwitch and setMidiLearnMode decide which one shows.
            addChildComponent (*b);
            b->addListener (this);
        }

        rebuildMidiMenu();

        updateDialog = std::make_unique<ConfirmDialogComponent> (TRANS ("Update midi preset with current mapping") + "?", TRANS ("cancel"), TRANS ("ok"));
        updateDialog->addListener (this);
        updateWindow = std::make_unique<NonModalTopWindow> (TRANS ("Save Preset"), juce::Colour (0xffd3d3d3), updateDialog.get(), &editor, true, &editor);
        updateWindow->setName ("midiPresetUpdateWindow");
        updateWindow->setTitleBarButtonsRequired (0, false);
        editor.addChildComponent (*updateWindow);
        // The minimum on-screen amounts equal the window's 130 by 300 size, so the whole dialog is
        // kept inside its parent.
        updateWindowConstrainer.setMinimumOnscreenAmounts (130, 300, 130, 300);
        updateWindow->setConstrainer (&updateWindowConstrainer);
        updateWindow->setSize (300, 130);

        // From here on, loads, saves, renames, deletions and dirty changes of MIDI presets update
        // the caption and the menu.
        midiPresets.addListener (this);

        // Set after the window exists; colourChanged then bakes the current colours into the
        // buttons and lays them out.
        updateWindow->setLookAndFeel (&getLookAndFeel());
        colourChanged();

        processor.addListener (this);
        // Called directly to bring the switch, the tooltip and the menu button in line with the
        // processor before any change arrives.
        midiEnabledChanged (&processor, processor.isMidiEnabled());
        channel = processor.getMidiChannel();
        // Rebuilt again so the tick is on the processor's channel, not on the default 0 used by
        // the first build.
        rebuildMidiMenu();
        hideMidiWhenParameterless();
    }

    PluginFooterComponent::~PluginFooterComponent()
    {
        // Listeners are removed first, so no callback reaches a footer that is partly destroyed.
        processor.removeListener (this);
        stopTimer();

        for (auto* b : { (juce::Button*) midiSwitch.get(), (juce::Button*) freezerButton.get(), (juce::Button*) preferencesButton.get(),
                         (juce::Button*) &midiMenuButton, (juce::Button*) &stopButton })
            b->removeListener (this);

        midiPresets.removeListener (this);
        updateDialog->removeListener (this);
        updateWindow->setVisible (false);
        // The window is hidden and emptied before either object is reset, window first, so it no
        // longer holds the dialog when the dialog is destroyed.
        updateWindow->clearContentComponent();
        updateWindow->setLookAndFeel (nullptr);
        updateWindow.reset();
        updateDialog.reset();
        // Clearing the weak references makes any pending menu result or posted refresh find
        // nothing and do nothing.
        masterReference.clear();
    }

    PluginFooterComponent::SkeldaLookAndFeelMethods& PluginFooterComponent::hooks()
    {
        // Without a look-and-feel that implements the hooks, the base behaviour is used through
        // one shared instance.
        static SkeldaLookAndFeelMethods fallback;
        auto* own = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        return own != nullptr ? *own : fallback;
    }

    PluginFooterComponent::Buttons PluginFooterComponent::getButtons() noexcept
    {
        return { &tooltipDisplay, midiSwitch.get(), &midiMenuButton, &stopButton, freezerButton.get(), preferencesButton.get() };
    }

    void PluginFooterComponent::paint (juce::Graphics& g)
    {
        hooks().paintFooter (g, *this, getButtons());
    }

    void PluginFooterComponent::resized()
    {
        hooks().layoutFooter (*this, getButtons());
    }

    //==============================================================================
    std::unique_ptr<AnimatedDrawableButton> PluginFooterComponent::makeIconButton (const juce::Path& unitIcon, const juce::String& name)
    {
        // Drawn at 24 units, so that the pressed image's 1-unit outline stays a hairline once fitted to the button.
        auto icon = unitIcon;
        // The unit-square icons are scaled to 24 units before the colours are applied.
        icon.applyTransform (juce::AffineTransform::scale (24.0f));
        const auto normal = filled (icon, findColour (colourIds::footerIcon));
        const auto over = filled (icon, findColour (colourIds::footerIconOver));
        auto down = filled (icon, findColour (colourIds::headerBackground));
        down->setStrokeFill (findColour (colourIds::resizer));
        down->setStrokeThickness (1.0f);

        auto button = std::make_unique<AnimatedDrawableButton> (name, juce::DrawableButton::ImageFitted);
        // The down image also serves as the toggled-on image, so the MIDI switch looks pressed
        // while it is on.
        button->setImages (normal.get(), over.get(), down.get(), nullptr, down.get());
        button->getAnimator().attachTo (button.get(), 180, false);
        button->getAnimator().setPhaseDuration (ComponentMouseAnimator::enter, 90);
        return button;
    }

    void PluginFooterComponent::rebuildIconButtons()
    {
        // Rebuilt for new colours: what the user set on the old buttons carries over.
        const bool midiOn = midiSwitch != nullptr ? midiSwitch->getToggleState() : processor.isMidiEnabled();
        // Only a learn disables these buttons themselves; a window that disables the whole footer (a theme switch
        // comes while the settings window is up) must not leave them disabled once it closes.
        const auto enabled = ! editor.isMidiLearnMode();

        // Replacing the unique pointer deletes the old button, which also takes it out of the
        // footer.
        midiSwitch = makeIconButton (midiIcon(), "midiSwitch");
        midiSwitch->setClickingTogglesState (true);
        midiSwitch->setToggleState (midiOn, juce::dontSendNotification);
        midiSwitch->setTooltip (midiOn ? TRANS ("Disable MIDI") : TRANS ("Enable MIDI"));

        freezerButton = makeIconButton (freezerIcon(), "freezerButton");
        freezerButton->setTooltip (TRANS ("Freeze Parameters") + "...");

        preferencesButton = makeIconButton (preferencesIcon(), "preferencesButton");
        preferencesButton->setTooltip (TRANS ("Preferences") + "...");

        // On and off share one background, slightly off the bar colour.
        const auto buttonColour = findColour (colourIds::resizer).contrasting (0.05f);

        for (auto* b : { midiSwitch.get(), freezerButton.get(), preferencesButton.get() })
        {
            b->setEnabled (enabled);
            // The state shows in the icon's colour, not in the box.
            b->setColour (juce::DrawableButton::backgroundColourId, buttonColour);
            b->setColour (juce::DrawableButton::backgroundOnColourId, buttonColour);
            b->addListener (this);
            addAndMakeVisible (*b);
        }
    }

    void PluginFooterComponent::colourChanged()
    {
        const auto base = findColour (colourIds::resizer);

        for (auto* b : { &midiMenuButton, &stopButton })
        {
            b->setColour (juce::TextButton::textColourOffId, findColour (colourIds::footerButtonText));
            b->setColour (juce::TextButton::buttonColourId, base.contrasting (0.05f));
            b->setColour (juce::TextButton::buttonOnColourId, base);
        }

        // The icon buttons are rebuilt because their colours are fixed in their drawables. The new
        // MIDI switch is made visible, so hideMidiWhenParameterless runs again, and resized places
        // the new buttons.
        rebuildIconButtons();
        hideMidiWhenParameterless();
        repaint();
        resized();
    }

    void PluginFooterComponent::lookAndFeelChanged()
    {
        colourChanged();
    }

    void PluginFooterComponent::hideMidiWhenParameterless()
    {
        // With no state parameters there is nothing to map, so all MIDI controls stay hidden. Each
        // path that can show them calls this again.
        if (! processor.getStateParameterIds().isEmpty())
            return;

        for (auto* b : { (juce::Component*) midiSwitch.get(), (juce::Component*) &midiMenuButton, (juce::Component*) &stopButton })
            b->setVisible (false);
    }

    //==============================================================================
    void PluginFooterComponent::rebuildMidiMenu()
    {
        midiMenu.clear();

        juce::PopupMenu input;
        // Ids 1000 to 1016 stand for channels 0 to 16, where 0 means all channels; the current
        // channel is ticked.
        input.addItem (allChannelsId, TRANS ("All Channels"), true, channel == 0);

        for (int n = 1; n <= 16; ++n)
            input.addItem (allChannelsId + n, TRANS ("Channel") + " " + juce::String (n), true, channel == n);

        midiMenu.addSubMenu (TRANS ("Input"), input);
        midiMenu.addSeparator();
        midiMenu.addItem (learnId, TRANS ("MIDI Learn") + "...");
        midiMenu.addSeparator();
        // Save is only enabled when the loaded preset is a user file (see presetLoaded).
        midiMenu.addItem (saveId, TRANS ("Save"), canSave);
        midiMenu.addItem (saveAsId, TRANS ("Save as") + "...");
        midiMenu.addSeparator();
        midiMenu.addItem (browseId, TRANS ("Browse") + "...");

        // Preset items take ids from firstPresetId upward, and their paths are added in the same
        // order. The path for item id k is therefore midiPresetPaths[k − firstPresetId].
        nextItemId = firstPresetId;
        midiPresetPaths.clear();
        const auto extension = midiPresets.getExtension();

        // User presets come before factory presets; a root without visible presets gets no header.
        for (const auto& [root, title] : { std::pair { midiPresets.getUserRoot(), TRANS ("USER Presets:") },
                                           std::pair { midiPresets.getFactoryRoot(), TRANS ("FACTORY Presets:") } })
        {
            if (! holdsPresets (root, extension))
                continue;

            midiMenu.addSectionHeader (title);
            addFolder (midiMenu, root);
        }
    }

    void PluginFooterComponent::addFolder (juce::PopupMenu& menu, const juce::File& folder)
    {
        auto children = folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
        // Sorted by full path, naturally and without case, so "Preset 2" comes before "Preset 10".
        std::sort (children.begin(), children.end(), [] (const juce::File& x, const juce::File& y) { return x.getFullPathName().compareNatural (y.getFullPathName(), false) < 0; });
        const auto extension = midiPresets.getExtension();

        for (const auto& child : children)
        {
            if (child.isDirectory())
            {
                // Only folders with a preset somewhere below them become submenus, so the menu
                // never shows empty branches.
                if (holdsPresets (child, extension))
                {
                    juce::PopupMenu sub;
                    addFolder (sub, child);
                    menu.addSubMenu (child.getFileNameWithoutExtension(), sub);
                }
            }
            else if (child.hasFileExtension (extension))
            {
                // The id and the path are added together to keep the id-to-path mapping in step
                // across the recursion.
                menu.addItem (nextItemId++, child.getFileNameWithoutExtension());
                midiPresetPaths.add (child.getFullPathName());
            }
        }
    }

    void PluginFooterComponent::showMidiMenu()
    {
        auto options = juce::PopupMenu::Options()
                           .withTargetComponent (&midiMenuButton)
                           .withParentComponent (&editor)
                           .withMinimumWidth (midiMenuButton.getWidth())
                           .withStandardItemHeight (juce::jmax (10, (int) (0.8 * midiMenuButton.getHeight())));

        midiMenu.setLookAndFeel (&getLookAndFeel());
        // The menu returns after a delay, by which time the footer may be gone; the weak reference
        // then yields null and the result is dropped.
        midiMenu.showMenuAsync (options, [safe = juce::WeakReference<PluginFooterComponent> (this)] (int result) {
            if (auto* f = safe.get())
                f->midiMenuItemChosen (result);
        });
    }

    void PluginFooterComponent::midiMenuItemChosen (int result)
    {
        auto& windows = editor.getWindowsHolder();

        // 0 means the menu was dismissed without a choice.
        if (result == 0)
            return;

        if (result >= allChannelsId && result <= allChannelsId + 16)
        {
            // For example, 1000 selects all channels (0) and 1003 selects channel 3.
            processor.setMidiChannel (result - allChannelsId);
            return;
        }

        switch (result)
        {
            case learnId: setMidiLearnMode (true); return;
            case saveId:
            {
                auto* window = updateWindow.get();
                // The overwrite confirmation is centred horizontally and placed a fifth of the way
                // down the editor.
                const auto x = juce::roundToInt (0.5 * editor.getWidth() - 0.5 * window->getWidth());
                window->setTopLeftPosition (x, juce::roundToInt (0.2 * editor.getHeight()));
                window->setVisible (true);
                return;
            }
            case saveAsId: windows.showSizedWindow (PluginWindowsHolder::Kind::saveMidiPreset); return;
            case browseId: windows.showSizedWindow (PluginWindowsHolder::Kind::midiPresetsBrowser); return;
            default: break;
        }

        // An index outside the list loads no file, which the manager refuses.
        const auto index = result - firstPresetId;
        midiPresets.loadPresetFile (juce::isPositiveAndBelow (index, midiPresetPaths.size()) ? juce::File (midiPresetPaths[index]) : juce::File(),
                                    nullptr);
    }

    //==============================================================================
    void PluginFooterComponent::setMidiSwitch (bool on)
    {
        // No notification is sent, so buttonClicked does not run again; this also serves
        // processor-driven updates.
        midiSwitch->setToggleState (on, juce::dontSendNotification);
        midiSwitch->setTooltip (on ? TRANS ("Disable MIDI") : TRANS ("Enable MIDI"));

        // Turning MIDI off also ends a learn in progress.
        if (! on)
            setMidiLearnMode (false);

        // The menu button only shows while MIDI is on and no learn is running.
        midiMenuButton.setVisible (on && ! editor.isMidiLearnMode());
        hideMidiWhenParameterless();
        resized();
        repaint();
    }

    void PluginFooterComponent::buttonClicked (juce::Button* button)
    {
        if (button == midiSwitch.get())
        {
            // The button has already toggled itself on click, so this is the new state.
            const auto on = midiSwitch->getToggleState();
            setMidiSwitch (on);
            // Controller mapping and program changes go on and off together.
            processor.setMidiEnabled (on);
            processor.setMidiProgramChangeEnabled (on);
        }
        else if (button == freezerButton.get())
        {
            // Opens the freezer window, sized by the windows holder.
            editor.getWindowsHolder().showSizedWindow (PluginWindowsHolder::Kind::freezer);
        }
        else if (button == preferencesButton.get())
        {
            // Does nothing if no handler is set.
            if (onPreferencesClicked)
                onPreferencesClicked();
        }
        else if (button == &midiMenuButton)
        {
            showMidiMenu();
        }
        else if (button == &stopButton)
        {
            setMidiLearnMode (false);
        }
    }

    void PluginFooterComponent::setMidiLearnMode (bool on)
    {
        // The editor is told first, then the footer adjusts its own buttons.
        editor.setMidiLearnMode (on);

        stopButton.setVisible (on);
        // Outside a learn the menu button returns only if MIDI is on; during a learn the stop
        // button takes the shared slot.
        midiMenuButton.setVisible (! on && midiSwitch->getToggleState());

        // During a learn every control except the stop button is disabled, so the learn can only
        // be ended there or by turning MIDI off elsewhere.
        for (auto* b : { (juce::Button*) midiSwitch.get(), (juce::Button*) freezerButton.get(), (juce::Button*) preferencesButton.get(),
                         (juce::Button*) &midiMenuButton })
            b->setEnabled (! on);

        hideMidiWhenParameterless();

        if (on)
        {
            // The stop button's text blinks every 400 ms while learning.
            startTimer (400);
        }
        else
        {
            stopTimer();
            // After a learn ends, the text colour is reset, whatever phase the blinking stopped
            // in.
            stopButton.setColour (juce::TextButton::textColourOffId, findColour (colourIds::footerButtonText));
        }
    }

    void PluginFooterComponent::timerCallback()
    {
        // Alternates the text between the normal footer colour and the accent colour on each tick;
        // blinkPhase carries over to the next learn.
        stopButton.setColour (juce::TextButton::textColourOffId,
                              stopButton.findColour (blinkPhase ? colourIds::footerButtonText : colourIds::accentExtra));
        blinkPhase = ! blinkPhase;
    }

    //==============================================================================
    bool PluginFooterComponent::followOnMessageThread()
    {
        // Message-thread callers handle the change themselves, using the values passed in.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            return true;

        // A host may restore its state off the message thread: the footer follows on it, from the settings as they are then.
        juce::MessageManager::callAsync ([safe = juce::WeakReference<PluginFooterComponent> (this)] {
            if (auto* f = safe.get())
            {
                f->setMidiSwitch (f->processor.isMidiEnabled());
                f->channel = f->processor.getMidiChannel();
                f->rebuildMidiMenu();
            }
        });
        // false tells the caller the refresh has already been posted, so it must not touch the
        // components itself.
        return false;
    }

    void PluginFooterComponent::midiEnabledChanged (PluginProcessor*, bool on)
    {
        if (followOnMessageThread())
            setMidiSwitch (on);
    }

    void PluginFooterComponent::midiChannelChanged (PluginProcessor*, int newChannel)
    {
        if (! followOnMessageThread())
            return;

        // The cached channel sets the tick when the menu is rebuilt.
        channel = newChannel;
        rebuildMidiMenu();
    }

    //==============================================================================
    void PluginFooterComponent::presetSaved (PresetFileManager* m, const juce::File&, const juce::String&)
    {
        if (m == &midiPresets)
            rebuildMidiMenu();
    }

    void PluginFooterComponent::presetRenamed (PresetFileManager* m, const juce::File& oldFile, const juce::File& newFile)
    {
        if (m != &midiPresets)
            return;

        // The renamed file stays the current preset, so later dirty and delete checks still match
        // its path.
        if (oldFile.getFullPathName() == currentMidiPreset)
            currentMidiPreset = newFile.getFullPathName();

        rebuildMidiMenu();
    }

    void PluginFooterComponent::bankCreated (PresetFileManager* m, const juce::File&)
    {
        // A new bank only changes the folders, so it is handled like a save: only the menu is
        // rebuilt.
        presetSaved (m, {}, {});
    }

    void PluginFooterComponent::presetLoaded (PresetFileManager* m, const juce::File& file, const juce::String& name)
    {
        if (m != &midiPresets)
            return;

        caption = "MIDI : " + name;
        // Called directly so the caption changes at once rather than on the next async update.
        handleAsyncUpdate();
        currentMidiPreset = file.getFullPathName();
        // An empty file or a factory or designer preset cannot be overwritten, so Save stays
        // disabled for them.
        canSave = file != juce::File() && ! midiPresets.isFactoryOrDesignerPreset (file);
        rebuildMidiMenu();
    }

    void PluginFooterComponent::presetDeleted (PresetFileManager* m, const juce::File& file, const juce::String&)
    {
        if (m != &midiPresets)
            return;

        // Only deleting the current preset resets the caption and disables Save.
        if (file.getFullPathName() == currentMidiPreset)
        {
            caption = TRANS ("MIDI") + "...";
            handleAsyncUpdate();
            currentMidiPreset.clear();
            canSave = false;
        }

        rebuildMidiMenu();
    }

    void PluginFooterComponent::dirtyChanged (PresetFileManager* m, const juce::File& file, bool dirty)
    {
        // The manager reports on the message thread, so the caption needs no guard.
        if (m != &midiPresets || file.getFullPathName() != currentMidiPreset)
            return;

        if (dirty)
        {
            // The marker is added once, and only while a preset is loaded.
            if (! caption.endsWith ("*") && currentMidiPreset.isNotEmpty())
                caption << " *";
        }
        else if (caption.endsWith ("*"))
        {
            // For example, "MIDI : Keys *" becomes "MIDI : Keys".
            caption = caption.dropLastCharacters (1).trim();
        }

        // Several dirty changes in a row lead to a single caption update.
        triggerAsyncUpdate();
    }

    void PluginFooterComponent::handleAsyncUpdate()
    {
        // The button is only touched when its text actually differs from the caption.
        if (midiMenuButton.getButtonText() != caption)
        {
            midiMenuButton.setButtonText (caption);
            midiMenuButton.repaint();
        }
    }

    void PluginFooterComponent::confirmDialogClosed (ConfirmDialogComponent* dialog, bool cancelled)
    {
        if (dialog != updateDialog.get())
            return;

        // The window is hidden on either choice.
        updateWindow->setVisible (false);

        // With no current preset there is no file to overwrite.
        if (cancelled || currentMidiPreset.isEmpty())
            return;

        // A failed overwrite keeps the old file and says so.
        if (const auto result = midiPresets.savePreset (juce::File (currentMidiPreset)); result.failed())
            editor.getWindowsHolder().showMessage (TRANS ("The MIDI preset could not be saved:") + " " + result.getErrorMessage());
    }
}
