/*
 * Builds the editor's eight floating windows once, each a hidden child of the editor, and records
 * each in the windows vector with its kind, content, constrainer, ratios and fallback size, so
 * that every other method finds a window through entry. Showing a window goes through getContent,
 * which builds a browser's content on first request, then applyRatios, which sizes the window from
 * the editor's current size. As a listener on the editor, the holder re-sizes, re-limits and
 * clamps every window and rescales title bars and tab bars whenever the editor's size changes. The
 * update and message dialogs report back through confirmDialogClosed, which hides their window
 * and, for the update dialog, saves the chosen preset.
 */
#include "framework/gui/windows/PluginWindowsHolder.h"

#include "framework/gui/presets/PresetsBrowserTabbedComponent.h"
#include "framework/gui/presets/PresetsFreezerComponent.h"
#include "framework/gui/widgets/AnimatedTabbedComponent.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/processor/FrozenPresetStateManager.h"
#include "framework/state/GlobalPreferences.h"
#include "framework/state/PresetFileManager.h"

namespace skelda
{
    namespace
    {
        // onScreen holds, in top, left, bottom, right order, how many pixels must stay inside the
        // parent when the window goes off that edge; for windowsOnScreen, 300 px stay in view when
        // it goes off the top and 30 px off any other edge.
        void setLimits (juce::ComponentBoundsConstrainer& c, int minWidth, int minHeight, int onScreen[4])
        {
            c.setMinimumSize (minWidth, minHeight);
            c.setMinimumOnscreenAmounts (onScreen[0], onScreen[1], onScreen[2], onScreen[3]);
        }

        // Passed with models.presets and models.midiPresets respectively, both to the save windows
        // made here and to the browsers made in getContent.
        constexpr int presetsKind = 2, midiPresetsKind = 3;
    }

    PluginWindowsHolder::PluginWindowsHolder (juce::Component& e, Models m) : editor (e), models (std::move (m))
    {
        int windowsOnScreen[] = { 300, 30, 30, 30 }, updateOnScreen[] = { 130, 300, 130, 300 }, settingsOnScreen[] = { 350, 350, 350, 350 };
        setLimits (saveLimits, 450, 300, windowsOnScreen);
        setLimits (browserLimits, 600, 300, windowsOnScreen);
        setLimits (freezerLimits, 300, 300, windowsOnScreen);
        setLimits (updateLimits, 320, 100, updateOnScreen);
        setLimits (settingsLimits, 350, 250, settingsOnScreen);

        const auto name = models.processorName;
        // This black lasts only until the loop below, which gives every window the editor's own
        // background colour.
        const auto background = juce::Colours::black;

        auto& save = add (Kind::savePreset,
                          std::make_unique<SavePresetWindow> (name + " - " + TRANS ("Save Preset"), background, &editor, models.presets, presetsKind),
                          nullptr, &saveLimits, { 450, 300 });
        // Left at the 450 x 300 fallback size unless ratios are set, since applyRatios can still
        // resize it.
        save.window->setResizable (false, false);

        // The browsers scan their folders when they are made: they are made when first shown, so that opening the
        // editor stays quick.
        auto& browser = add (Kind::presetsBrowser,
                             std::make_unique<NonModalTopWindow> (name + " - " + TRANS ("Presets Browser"), background, nullptr, &editor, true, nullptr),
                             nullptr, &browserLimits, { 600, 300 });
        // The browser's content stays null here; getContent builds it and sets these 5 px insets
        // around it.
        browser.window->setContentInsets ({ 5, 5, 5, 5 });

        // The holder owns the dialog and the window only shows it; listening to it is how the
        // holder learns whether the user pressed cancel or ok.
        updatePresetDialog = std::make_unique<ConfirmDialogComponent> (TRANS ("Update preset with current settings") + "?", TRANS ("cancel"), TRANS ("ok"));
        updatePresetDialog->addListener (this);
        // No component to centre around, because showUpdatePresetDialog places this window itself;
        // the editor as the component to disable makes the rest of the editor inert while it
        // shows.
        auto& update = add (Kind::updatePreset,
                            std::make_unique<NonModalTopWindow> (TRANS ("Save Preset"), background, updatePresetDialog.get(), nullptr, true, &editor),
                            updatePresetDialog.get(), &updateLimits, { 320, 100 });
        // Removes every title-bar button, so the dialog's own cancel and ok are the only way to
        // close it.
        update.window->setTitleBarButtonsRequired (0, false);

        freezer = std::make_unique<PresetsFreezerComponent> (models.frozen, models.params, models.preferences, models.frozenParameterIds);
        add (Kind::freezer, std::make_unique<NonModalTopWindow> (TRANS ("Freeze Parameters"), background, freezer.get(), &editor, true, nullptr),
             freezer.get(), &freezerLimits, { 300, 300 });

        add (Kind::saveMidiPreset,
             std::make_unique<SavePresetWindow> (name + " - " + TRANS ("Save MIDI Preset"), background, &editor, models.midiPresets, midiPresetsKind),
             nullptr, &saveLimits, { 450, 300 });

        auto& midiBrowser = add (Kind::midiPresetsBrowser,
                                 std::make_unique<NonModalTopWindow> (name + " - " + TRANS ("MIDI Presets Browser"), background, nullptr,
                                                                      &editor, true, nullptr),
                                 nullptr, &saveLimits, { 600, 300 });
        // Its content, like the other browser's, is built on first request in getContent.
        midiBrowser.window->setContentInsets ({ 10, 10, 10, 10 });

        settingsTabs = std::make_unique<AnimatedTabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
        // hideWhenInactive is false here, so the settings window stays up while the host is in the
        // background, and it disables the rest of the editor while shown.
        auto& settings = add (Kind::settings, std::make_unique<NonModalTopWindow> (name, background, settingsTabs.get(), &editor, false, &editor),
                              settingsTabs.get(), &settingsLimits, { 350, 250 });
        settings.window->setContentInsets ({ 0, 0, 2, 0 });

        messageDialog = std::make_unique<ConfirmDialogComponent> (juce::String(), juce::String(), TRANS ("OK"));
        // Only the OK button shows; pressing it reaches confirmDialogClosed, which hides the
        // window.
        messageDialog->getFirstButton().setVisible (false);
        messageDialog->addListener (this);
        add (Kind::message, std::make_unique<NonModalTopWindow> (name, background, messageDialog.get(), &editor, true, nullptr),
             messageDialog.get(), &updateLimits, { 360, 110 });

        // Runs once every window exists, so the constrainer, starting size and editor colour reach
        // all eight.
        for (auto& w : windows)
        {
            if (auto* c = w.constrainer)
                w.window->setConstrainer (c);

            w.window->setSize (w.fallbackSize.x, w.fallbackSize.y);
            w.window->setColour (juce::ResizableWindow::backgroundColourId, editor.findColour (juce::ResizableWindow::backgroundColourId));
        }

        // Registered last, so a resize callback never meets a half-built windows list.
        editor.addComponentListener (this);
    }

    PluginWindowsHolder::~PluginWindowsHolder()
    {
        // Listeners go first so no resize or dialog callback arrives while the windows are being
        // taken apart.
        editor.removeComponentListener (this);
        updatePresetDialog->removeListener (this);
        messageDialog->removeListener (this);

        // Windows go before their contents; each takes itself off the editor.
        for (auto& w : windows)
        {
            // Hiding first re-enables whatever the window disabled, while it is still a child of
            // the editor.
            w.window->setVisible (false);
            w.window->clearContentComponent();
            w.window->setLookAndFeel (nullptr);
            editor.removeChildComponent (w.window.get());
        }

        // Cleared in the body, so the windows are destroyed while the dialogs, tabs and browsers
        // they showed still exist.
        windows.clear();
    }

    // The current look-and-feel, possibly null, is set before the window joins the editor;
    // addChildComponent keeps it hidden. The returned reference points into the vector and the
    // next push_back can move it, so callers use it before adding again, as the constructor does.
    PluginWindowsHolder::Entry& PluginWindowsHolder::add (Kind kind, std::unique_ptr<NonModalTopWindow> window, juce::Component* content,
                                                          juce::ComponentBoundsConstrainer* constrainer, juce::Point<int> fallbackSize)
    {
        window->setLookAndFeel (windowsLookAndFeel);
        editor.addChildComponent (*window);
        windows.push_back ({ kind, std::move (window), content, constrainer, {}, fallbackSize });
        return windows.back();
    }

    // A linear search over the eight entries; a kind with no entry asserts in debug builds and
    // falls back to the first entry.
    PluginWindowsHolder::Entry& PluginWindowsHolder::entry (Kind kind)
    {
        for (auto& w : windows)
            if (w.kind == kind)
                return w;

        jassertfalse;
        return windows.front();
    }

    NonModalTopWindow& PluginWindowsHolder::getWindow (Kind kind) { return *entry (kind).window; }

    // Browsers are built on first request; every other content exists from the constructor.
    juce::Component& PluginWindowsHolder::getContent (Kind kind)
    {
        auto& e = entry (kind);

        if (e.content == nullptr && (kind == Kind::presetsBrowser || kind == Kind::midiPresetsBrowser))
        {
            const bool midi = kind == Kind::midiPresetsBrowser;
            auto& browser = midi ? midiPresetsBrowser : presetsBrowser;
            // midi picks the MIDI manager, midiPresetsKind and 12, otherwise the preset manager,
            // presetsKind and 15.
            browser = std::make_unique<PresetsBrowserTabbedComponent> (midi ? models.midiPresets : models.presets, &models.undoManager,
                                                                       midi ? midiPresetsKind : presetsKind, midi ? 12 : 15);

            // A browser made after the last editor resize missed that tab-depth update, so it gets
            // it here: a ratio of 0.05 in a 600 px tall editor gives 30 px.
            if (tabDepthRatio > 0.0f)
                browser->setTabBarDepth (juce::roundToInt (tabDepthRatio * (float) editor.getHeight()));

            e.window->setContentNonOwned (browser.get(), false);
            e.content = browser.get();
        }

        // A save window's entry has no content pointer, so its dialog is returned before
        // *e.content is reached.
        if (auto* save = dynamic_cast<SavePresetWindow*> (e.window.get()))
            return save->getDialog();

        return *e.content;
    }

    void PluginWindowsHolder::setRatios (Kind kind, Ratios ratios)
    {
        // Only stored; the window takes the new size when next shown or when the editor is
        // resized.
        entry (kind).ratios = ratios;
    }

    void PluginWindowsHolder::setWindowsLookAndFeel (juce::LookAndFeel* lookAndFeel)
    {
        // Kept so that windows created later through add get the same look-and-feel.
        windowsLookAndFeel = lookAndFeel;

        for (auto& w : windows)
            w.window->setLookAndFeel (lookAndFeel);
    }

    // Truncates toward zero: ratios 0.5 x 0.4 in an 800 x 500 editor give 400 x 200. Either ratio
    // at or below 0 gives (0, 0), which callers read as no ratio set; so does a product that
    // truncates to 0.
    juce::Point<int> PluginWindowsHolder::sizeFor (Ratios ratios, juce::Point<int> editorSize)
    {
        if (ratios.width <= 0.0f || ratios.height <= 0.0f)
            return {};

        return { static_cast<int> (ratios.width * static_cast<float> (editorSize.x)),
                 static_cast<int> (ratios.height * static_cast<float> (editorSize.y)) };
    }

    void PluginWindowsHolder::applyRatios (Entry& e)
    {
        const auto size = sizeFor (e.ratios, { editor.getWidth(), editor.getHeight() });

        // No usable ratio leaves the window's size as it is.
        if (size.isOrigin())
            return;

        // Only the size changes; the top-left corner stays where it was.
        const auto bounds = e.window->getBounds();

        // The constrainer enforces its minimum size and on-screen amounts on the ratio size.
        if (e.constrainer != nullptr)
            e.constrainer->setBoundsForComponent (e.window.get(), bounds.withSize (size.x, size.y), false, false, false, false);
        else
            e.window->setBounds (bounds.withSize (size.x, size.y));
    }

    void PluginWindowsHolder::showSizedWindow (Kind kind, const juce::String& proposedName)
    {
        // Called for its side effect: a browser's content must exist before the window is sized
        // and shown.
        getContent (kind);
        auto& e = entry (kind);
        auto& w = *e.window;
        const bool browser = kind == Kind::presetsBrowser || kind == Kind::midiPresetsBrowser;
        const auto before = w.getBounds();

        if (e.ratios.width > 0.0f && e.ratios.height > 0.0f)
        {
            // A browser sized by ratios cannot be resized by hand; without ratios it gets a
            // resizable border instead of a corner.
            if (browser)
                w.setResizable (false, false);

            applyRatios (e);
            const auto after = w.getBounds();
            w.setTopLeftPosition (after.getX() + (after.getRight() - before.getRight()) / 2,
                                  after.getY() + (after.getBottom() - before.getBottom()) / 2);
        }
        else
        {
            if (browser)
                w.setResizable (true, false);

            w.setSize (e.fallbackSize.x, e.fallbackSize.y);
        }

        // Comes after sizing, because NonModalTopWindow::setVisible centres a window over the
        // editor using its current width and height.
        w.setVisible (true);

        // Proposed after showing, since showing runs the save window's visibilityChanged, which
        // resets its dialog to the form.
        if (auto* save = dynamic_cast<SavePresetWindow*> (&w); save != nullptr && proposedName.isNotEmpty())
            save->proposeName (proposedName);
    }

    void PluginWindowsHolder::showUpdatePresetDialog (const juce::File& preset)
    {
        // Remembered for confirmDialogClosed, which saves it once the user presses ok.
        presetToUpdate = preset;
        auto& e = entry (Kind::updatePreset);
        auto& w = *e.window;
        // Centres horizontally and puts the top at a fifth of the editor's height: an 800 x 500
        // editor at (0, 0) and a 320 px wide window give (240, 100).
        const auto x = juce::roundToInt (editor.getX() + 0.5 * editor.getWidth()) - juce::roundToInt (0.5 * w.getWidth());
        const auto y = juce::roundToInt (editor.getY() + 0.2 * editor.getHeight());
        // The window is a child of the editor: place it in the editor's own coordinates.
        w.setTopLeftPosition (x - editor.getX(), y - editor.getY());
        // applyRatios keeps this top-left corner, so a window grown by ratios extends right and
        // down from it.
        applyRatios (e);
        w.setVisible (true);
    }

    void PluginWindowsHolder::showSettingsWindow (bool show, int tab)
    {
        auto& tabs = *settingsTabs;
        // An index out of range, such as -1, selects the first tab; this happens on hiding as well
        // as on showing.
        tabs.setCurrentTabIndex (tab >= 0 && tab < tabs.getNumTabs() ? tab : 0);

        if (show)
        {
            // Hides the preset windows before the settings window takes over the editor; the
            // update and message windows stay as they are.
            for (auto k : { Kind::presetsBrowser, Kind::savePreset, Kind::freezer, Kind::midiPresetsBrowser, Kind::saveMidiPreset })
                getWindow (k).setVisible (false);

            auto& e = entry (Kind::settings);

            // Without ratios the settings window goes back to 350 x 250 on every show.
            if (sizeFor (e.ratios, { editor.getWidth(), editor.getHeight() }).isOrigin())
                e.window->setSize (350, 250);
            else
                applyRatios (e);
        }

        getWindow (Kind::settings).setVisible (show);
    }

    void PluginWindowsHolder::showMessage (const juce::String& message)
    {
        // Kept for getLastMessage.
        lastMessage = message;
        messageDialog->getMessageLabel().setText (message, juce::dontSendNotification);
        showSizedWindow (Kind::message);

        // A longer message takes more rows, its words as large as one row's: the window grows down to show it whole.
        auto& window = getWindow (Kind::message);
        // The extra height the dialog needs for the whole text: 80 px now and 110 px needed give
        // 30 px more, and the grown window is then clamped inside the editor.
        const auto grow = messageDialog->getHeightToShowMessage (messageDialog->getHeight()) - messageDialog->getHeight();
        window.setBounds (window.getBounds().withHeight (window.getHeight() + grow).constrainedWithin (editor.getLocalBounds()));
    }

    void PluginWindowsHolder::confirmDialogClosed (ConfirmDialogComponent* dialog, bool cancelled)
    {
        // Either of the two listened-to dialogs lands here; anything other than the message dialog
        // is the update dialog.
        if (dialog == messageDialog.get())
        {
            getWindow (Kind::message).setVisible (false);
            return;
        }

        getWindow (Kind::updatePreset).setVisible (false);

        // A default juce::File means no preset was given, so there is nothing to overwrite.
        if (cancelled || presetToUpdate == juce::File())
            return;

        // A failed overwrite keeps the old file and says so instead of closing as if it had worked.
        if (const auto result = models.presets.savePreset (presetToUpdate); result.failed())
            showMessage (TRANS ("The preset could not be saved:") + " " + result.getErrorMessage());
    }

    void PluginWindowsHolder::componentMovedOrResized (juce::Component&, bool, bool wasResized)
    {
        // Moves are ignored; the windows are children of the editor and move with it.
        if (! wasResized)
            return;

        const auto height = editor.getHeight();

        for (auto& e : windows)
        {
            auto& w = *e.window;

            // Title bars never drop below 20 px: a ratio of 0.03 in a 500 px editor gives 15, so
            // 20 is used.
            if (titleBarRatio > 0.0f)
                w.setTitleBarHeight (juce::jmax (20, juce::roundToInt (titleBarRatio * (float) height)));

            applyRatios (e);

            // Runs even when no ratio applied, so a shrinking editor still meets each window's
            // minimum size and on-screen amounts.
            if (e.constrainer != nullptr)
                e.constrainer->setBoundsForComponent (&w, w.getBounds(), false, false, false, false);

            // Clamped last so the window ends inside the editor, moved and, where it is larger,
            // shrunk to fit.
            w.setBounds (w.getBounds().constrainedWithin (editor.getLocalBounds()));
        }

        if (tabDepthRatio > 0.0f)
        {
            const auto depth = juce::roundToInt (tabDepthRatio * (float) height);

            // Browsers not built yet are null and skipped; getContent gives them the depth when it
            // builds them.
            for (auto* tabs : std::initializer_list<juce::TabbedComponent*> { settingsTabs.get(), presetsBrowser.get(), midiPresetsBrowser.get() })
                if (tabs != nullptr)
                    tabs->setTabBarDepth (depth);
        }
    }
}
