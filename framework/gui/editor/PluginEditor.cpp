/*
 * Builds the editor frame around the processor's models and keeps its size within the display and
 * the subclass's limits. It also runs the daily update check with its change-log overlay and
 * refreshes widgets from a 40 ms timer. The constructor wires the header's requests to the windows
 * holder and registers the editor as a listener. finishOpening must run after construction,
 * because it calls the subclass's size and address overrides. Resizes from any source reach
 * sizeChanged through the component listener. The destructor unhooks listeners and deletes widgets
 * and owned parts before the look-and-feels they point at.
 */
#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/editor/EditorSizeRules.h"
#include "framework/gui/editor/SystemClipboardAccess.h"

namespace skelda
{
    PluginEditor::PluginEditor (PluginProcessor& p) : juce::AudioProcessorEditor (p), pluginProcessor (p)
    {
        workaroundButton.setName ("dialogWorkaroundTb");
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypefaceName ("Verdana");

        // Polled every 59 ms; moves, host activity and scale changes come back through
        // pluginMoved, hostActiveStateChanged and retinaStateChanged.
        moveDetector = std::make_unique<PluginMoveDetector> (*this);
        moveDetector->addListener (this);
        moveDetector->start (59);

        allowHiResUI = p.getGlobalPreferences().getAllowHiResUI();
        checkVersionOnStartup = p.getGlobalPreferences().getCheckVersionOnStartup();

        windowsHolder = std::make_unique<PluginWindowsHolder> (
            *this, PluginWindowsHolder::Models { p.getPresetManager(), p.getMidiPresetManager(), p.getUndoManager(), p.getFrozenState(),
                                                 p.getParamSet(), p.getGlobalPreferences(), p.getStateParameterIds(), p.getName() });
        windowsHolder->setWindowsLookAndFeel (&windowsLookAndFeel);

        abSlots = std::make_unique<ABStateSlots> (p.getPresetManager());
        stateClipboard = std::make_unique<StateClipboard> (p.getPresetManager(), p.getStateRootTag(), std::make_unique<SystemClipboardAccess>());
        header = std::make_unique<PluginHeaderComponent> (p.getPresetManager(), *abSlots, *stateClipboard, p.getUndoManager());
        header->setLookAndFeel (&headerLookAndFeel);
        addAndMakeVisible (*header);
        using Kind = PluginWindowsHolder::Kind;
        // The header only raises requests; each one becomes a dialog, sized window or message
        // owned by the windows holder.
        header->onUpdatePresetRequested = [this] (const juce::File& preset) { windowsHolder->showUpdatePresetDialog (preset); };
        header->onSaveAsRequested = [this] (const juce::String& name) { windowsHolder->showSizedWindow (Kind::savePreset, name); };
        header->onBrowseRequested = [this] { windowsHolder->showSizedWindow (Kind::presetsBrowser); };
        header->onFreezerRequested = [this] { windowsHolder->showSizedWindow (Kind::freezer); };
        header->onMessage = [this] (const juce::String& message) { windowsHolder->showMessage (message); };

        footer = std::make_unique<PluginFooterComponent> (p, *this);
        footer->setLookAndFeel (&headerLookAndFeel);
        footer->getUpdateWindow().setLookAndFeel (&windowsLookAndFeel);
        addAndMakeVisible (*footer);

        // The editor's own constrainer, so that finishOpening and sizeChanged can change its
        // limits and ratio later.
        setConstrainer (&ownConstrainer);
        setResizable (true, true);

        addAndMakeVisible (workaroundButton);
        // Each 40 ms tick runs updateWidgets.
        startTimer (40);
        editorListener = std::make_unique<PluginEditorListener> (*this);
        addComponentListener (editorListener.get());

        // Read once here; versionCheckFinished keeps these copies and the preferences in step.
        lastVersionCheck = p.getGlobalPreferences().getLastVersionCheck();
        lastChangeLogTime = p.getGlobalPreferences().getLastChangeLogTime();
        updateChecker = std::make_unique<UpdateChecker> ("Web Updater", p.getVersionText(), this);
        changeLogOverlay.setLookAndFeel (&windowsLookAndFeel);
        addChildComponent (changeLogOverlay);
        changeLogOverlay.addListener (this);

        // A click on the editor gives it the keyboard, so that the undo keys reach it.
        setWantsKeyboardFocus (true);
        undoKeys = std::make_unique<UndoKeys> (p.getUndoManager());
        addKeyListener (undoKeys.get());
    }

    PluginEditor::~PluginEditor()
    {
        // First, so that a slow answer is cut short while the rest is taken down.
        updateChecker->removeListener (this);
        updateChecker.reset();
        changeLogOverlay.removeListener (this);
        changeLogOverlay.setLookAndFeel (nullptr);

        removeComponentListener (editorListener.get());
        removeKeyListener (undoKeys.get());
        moveDetector->removeListener (this);
        stopTimer();
        // Popups are closed while the widgets that opened them still exist.
        closeWidgetPopups();
        dismissPopups();
        // Widgets and children go before the look-and-feels they point at.
        widgets.clear();
        header->setLookAndFeel (nullptr);
        footer->setLookAndFeel (nullptr);
        header.reset();
        footer.reset();
        stateClipboard.reset();
        abSlots.reset();
        windowsHolder.reset();
        moveDetector.reset();
        setLookAndFeel (nullptr);
    }

    void PluginEditor::finishOpening()
    {
        // Limits and ratio come from the subclass and cannot be read in the constructor, where its
        // overrides are not yet in place.
        const auto limits = getSizeLimits();
        ownConstrainer.setSizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
        ownConstrainer.setFixedAspectRatio (getAspectRatio());
        const auto bounds = getBounds();
        auto constrained = bounds;
        // Clamps a copy of the current bounds against the new limits without moving the editor
        // yet.
        ownConstrainer.checkBounds (constrained, bounds, {}, false, false, false, false);

        // A size within a pixel of the ratio (the 640 by 670 default) is rounding, not a size to correct.
        if (std::abs (constrained.getWidth() - bounds.getWidth()) > 1 || std::abs (constrained.getHeight() - bounds.getHeight()) > 1)
            setBounds (constrained);

        // An empty address still goes to the checker, but the condition below then starts no
        // check.
        const auto releaseNotes = releaseNotesURLForTests ? releaseNotesURLForTests() : getReleaseNotesURL();
        updateChecker->setBaseAddress (juce::URL (releaseNotes));
        changeLogOverlay.setProductURL (juce::URL (getProductURL()));
        changeLogOverlay.setBounds (getLocalBounds());
        const auto now = currentTime();

        // A last check in the future (a clock set back, a damaged file) would otherwise silence the check until then.
        const bool due = lastVersionCheck <= now - dayMs || lastVersionCheck > now;

        if (checkVersionOnStartup && releaseNotes.isNotEmpty() && due)
            updateChecker->startVersionCheck();
    }

    juce::int64 PluginEditor::currentTime()
    {
        return clockForTests ? clockForTests() : juce::Time::currentTimeMillis();
    }

    void PluginEditor::versionCheckFinished (UpdateChecker*, bool newVersionAvailable, juce::int64 releaseDate)
    {
        const auto now = currentTime();
        auto& prefs = pluginProcessor.getGlobalPreferences();

        // Compared by subtracting from now, which is sane, so that no stored or served number can overflow.
        const bool recentRelease = releaseDate > now - dayMs;
        // The change log is fetched for a new version only if that release came out within the
        // last day, or if no log was fetched in the past week, or if the stored time lies ahead.
        const bool logIsOld = lastChangeLogTime < now - weekMs || lastChangeLogTime > now;

        if (newVersionAvailable && (recentRelease || logIsOld))
        {
            // Stored before the fetch starts, so another answer within the week fetches again only
            // for a release from the last day.
            lastChangeLogTime = now;
            prefs.setLastChangeLogTime (now);
            updateChecker->startChangeLogFetch();
        }

        // Recorded whether or not a newer version was found, so the next editor waits a day.
        lastVersionCheck = now;
        prefs.setLastVersionCheck (now);
    }

    void PluginEditor::changeLogReceived (UpdateChecker*, const juce::String& changeLog)
    {
        showChangeLog (changeLog);
    }

    void PluginEditor::showChangeLog (const juce::String& changeLog)
    {
        // Whitespace-only text counts as empty: the overlay stays hidden and nothing is disabled.
        if (changeLog.trim().isEmpty())
            return;

        changeLogOverlay.setChangeLog (changeLog);
        changeLogPending = true;
        changeLogOverlay.setBounds (getLocalBounds());
        // Above the corner resizer too, which keeps itself on top.
        changeLogOverlay.setAlwaysOnTop (true);
        changeLogOverlay.toFront (false);
        changeLogOverlay.setVisible (true);

        for (auto* child : getChildren())
        {
            // The overlay is itself a child, so it is skipped here and enabled after the loop. A
            // second call while it shows finds the others already disabled, so the list keeps the
            // first call's entries.
            if (child != &changeLogOverlay && child->isEnabled())
            {
                setEnabledAndRepaint (*child, false);
                disabledByChangeLog.add (child);
            }
        }

        changeLogOverlay.setEnabled (true);
    }

    void PluginEditor::changeLogClosed (UpdateChangeLogComponent*, bool, bool)
    {
        changeLogPending = false;
        changeLogOverlay.setVisible (false);

        // Children disabled for another reason (a modal window) stay as they were.
        for (auto& child : disabledByChangeLog)
            if (child != nullptr)
                setEnabledAndRepaint (*child, true);

        disabledByChangeLog.clear();
    }

    void PluginEditor::addWidget (PluginWidget* widgetToOwn, juce::Component& parent)
    {
        // The editor's OwnedArray deletes the widget when the destructor clears it; the parent
        // only displays it.
        widgets.add (widgetToOwn);
        parent.addAndMakeVisible (widgetToOwn);
    }

    void PluginEditor::updateWidgets()
    {
        // takeUpdateFlag is asked of every widget on each tick; only widgets that answer true
        // reload from their parameter.
        for (auto* w : widgets)
            if (w->takeUpdateFlag())
                w->updateFromParam();
    }

    void PluginEditor::closeWidgetPopups()
    {
        for (auto* w : widgets)
            w->closeMidiLearnPopup();
    }

    void PluginEditor::setMidiLearnMode (bool on)
    {
        midiLearnMode = on;

        // While learning, every widget is disabled, and only the learnable ones are highlighted
        // and repainted.
        for (auto* w : widgets)
        {
            w->setEnabled (! on);

            if (w->isMidiLearnable())
            {
                w->setLearnHighlight (on);
                w->repaint();
            }
        }
    }

    void PluginEditor::setCheckVersionOnStartup (bool shouldCheck)
    {
        checkVersionOnStartup = shouldCheck;
        pluginProcessor.getGlobalPreferences().setCheckVersionOnStartup (shouldCheck);
    }

    void PluginEditor::setRetinaMode (bool on)
    {
        sharedLookAndFeel.get().setHighResolution (on);
        repaint();
    }

    bool PluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
    {
        // Only the first dragged path is looked at, by its extension alone; whether the file
        // exists is not checked.
        const auto first = files.isEmpty() ? juce::String() : files[0];
        return juce::File::createFileWithoutCheckingPath (first).hasFileExtension (pluginProcessor.getPresetManager().getExtension());
    }

    void PluginEditor::filesDropped (const juce::StringArray& files, int, int)
    {
        dragOver = false;

        // Relative paths are ignored, since juce::File is built only from absolute ones. The load
        // is handed the undo manager.
        if (! files.isEmpty() && juce::File::isAbsolutePath (files[0]))
            pluginProcessor.getPresetManager().loadPresetFile (juce::File (files[0]), &pluginProcessor.getUndoManager());
    }

    void PluginEditor::dismissPopups()
    {
        juce::PopupMenu::dismissAllActiveMenus();
    }

    void PluginEditor::pluginMoved()
    {
        // After a move, open menus and MIDI-learn popups would stay at their old screen positions,
        // so both are closed.
        dismissPopups();
        closeWidgetPopups();
    }

    void PluginEditor::hostActiveStateChanged (bool becameInactive)
    {
        // Becoming active again does nothing; going to the background closes popups as a move
        // does.
        if (becameInactive)
            pluginMoved();
    }

    void PluginEditor::retinaStateChanged (bool isRetina)
    {
        // The preference can turn hi-res off even on a hi-res display. The header's look-and-feel
        // is updated only if the header still uses one of that type.
        const bool effective = isRetina && allowHiResUI;
        windowsLookAndFeel.setHighResolution (effective);
        aboutAndPrefsLookAndFeel.setHighResolution (effective);

        if (auto* headerLnf = dynamic_cast<PluginHeaderLookAndFeel*> (&header->getLookAndFeel()))
            headerLnf->setHighResolution (effective);

        setRetinaMode (effective);
    }

    void PluginEditor::focusLost (FocusChangeType)
    {
        // Only when the keyboard left the editor: a click on a field inside it keeps its popups open.
        if (! isParentOf (getCurrentlyFocusedComponent()))
            pluginMoved();
    }

    int PluginEditor::getControlParameterIndex (juce::Component& c)
    {
        // The component itself or its nearest PluginWidget ancestor is mapped to the index of its
        // first parameter. -1 means no widget or no parameters.
        auto* widget = dynamic_cast<PluginWidget*> (&c);

        if (widget == nullptr)
            widget = c.findParentComponentOfClass<PluginWidget>();

        if (widget == nullptr || widget->getParams().isEmpty())
            return -1;

        return pluginProcessor.getParamSet().indexOf (widget->getParams().getFirst());
    }

    juce::Rectangle<int> PluginEditor::findUserArea() const
    {
        if (userAreaForTests)
            return userAreaForTests();

        // Displays are matched by their total area, but the smaller user area of the chosen
        // display is returned.
        const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
        juce::Array<juce::Rectangle<int>> areas;

        for (const auto& d : displays)
            areas.add (d.totalArea);

        const auto index = EditorSizeRules::findDisplay (areas, getScreenPosition());
        // With no displays, the result is an empty rectangle, which makes sizeChanged skip the
        // display rules.
        return index < 0 ? juce::Rectangle<int>() : displays.getReference (index).userArea;
    }

    void PluginEditor::sizeChanged()
    {
        changeLogOverlay.setBounds (getLocalBounds());
        const auto area = findUserArea();

        if (! area.isEmpty())
        {
            const auto max = EditorSizeRules::maximumFor (area);
            // The maximum follows the display the editor is on, so it changes when the editor
            // lands on another screen.
            ownConstrainer.setMaximumSize (max.x, max.y);
            const auto fit = EditorSizeRules::fitToDisplay ({ getWidth(), getHeight() }, area, getAspectRatio());

            if (! fit.fits)
            {
                // setSize resizes again and comes back here through the listener, so this pass
                // stops and the fitted size is stored by that one.
                setSize (fit.size.x, fit.size.y);
                return;
            }
        }

        dismissPopups();
        // Every accepted size is stored with the processor. Only a size made by dragging the
        // corner also becomes the default for new editors.
        pluginProcessor.setEditorSize (getWidth(), getHeight());

        if (auto* corner = resizableCorner.get(); corner != nullptr && (corner->isMouseOverOrDragging()))
            pluginProcessor.getGlobalPreferences().setDefaultSize (getWidth(), getHeight());

        windowsLookAndFeel.setEditorSize (getWidth(), getHeight());
        aboutAndPrefsLookAndFeel.setEditorSize (getWidth(), getHeight());
        headerLookAndFeel.setEditorSize (getWidth(), getHeight());
    }

    void PluginEditor::PluginEditorListener::componentMovedOrResized (juce::Component&, bool, bool wasResized)
    {
        const juce::Point<int> size { editor.getWidth(), editor.getHeight() };

        // Plain moves and repeated notices of an unchanged size are dropped, so each new size
        // reaches sizeChanged once.
        if (! wasResized || size == lastSize)
            return;

        lastSize = size;
        editor.sizeChanged();
    }
}
