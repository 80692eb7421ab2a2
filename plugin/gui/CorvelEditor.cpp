/*
 * Builds Corvel's editor on the framework frame. The constructor reads the theme and hi-res
 * choices from the instance and global preferences, creates the main page and the preferences and
 * tips tabs, and links header and footer clicks to the about box, the preferences and the
 * recording fitter; it writes the theme back at the end. The theme, hi-res and ringing setters
 * store the choice in the preferences and apply it at once. Recordings arrive by drag-and-drop or
 * from a file chooser, and both reach filesDropped, which hands the file either to the fitter or
 * to the frame.
 */
#include "plugin/gui/CorvelEditor.h"

#include "framework/gui/editor/EditorSizeRules.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "plugin/gui/CorvelPrefsComp.h"
#include "processor/CorvelProcessor.h"

namespace nv::corvel
{
    namespace
    {
        // Stored as the theme's number; anything but "0" has always read as the light theme.
        CorvelEditor::Theme themeFromText (const juce::String& text) { return text == "0" ? CorvelEditor::Theme::dark : CorvelEditor::Theme::light; }
        // Writes the enum's integer value, which themeFromText reads back by comparing with "0".
        juce::String textOf (CorvelEditor::Theme theme) { return juce::String ((int) theme); }
    }

    CorvelEditor::CorvelEditor (CorvelProcessor& p)
        : skelda::PluginEditor (p), corvel (p), ownLookAndFeel (0), aboutBox (p.getVersionText()), fitter (p)
    {
        setLookAndFeel (&ownLookAndFeel);

        defaultTheme = themeFromText (p.getGlobalPreferences().getDefaultTheme());
        // A theme stored with the instance wins; a new instance falls back to the default theme's
        // number.
        currentTheme = themeFromText (p.getInstancePreferences().getValue ("theme", textOf (defaultTheme)));
        hiResAllowed = p.getGlobalPreferences().getAllowHiResUI();

        // The page is given this editor, so it is built in the body, after every member is
        // constructed.
        mainComponent = std::make_unique<CorvelMainComponent> (p, *this);
        addAndMakeVisible (*mainComponent);

        header->setLeftLogoPath (createProductLogo (ownLookAndFeel.getBoldFont()));
        header->setRightLogoPath (createMakerLogo());

        using Kind = skelda::PluginWindowsHolder::Kind;
        using Ratios = skelda::PluginWindowsHolder::Ratios;
        auto& holder = getWindowsHolder();
        holder.setTitleBarRatio (0.04f);
        holder.setTabDepthRatio (0.04f);
        holder.setRatios (Kind::settings, Ratios { 0.6f, 0.4f });
        holder.setRatios (Kind::freezer, Ratios { 0.45f, 0.4f });
        holder.setRatios (Kind::savePreset, Ratios { 0.65f, 0.45f });
        holder.setRatios (Kind::saveMidiPreset, Ratios { 0.65f, 0.45f });
        holder.setRatios (Kind::presetsBrowser, Ratios { 0.75f, 0.45f });
        holder.setRatios (Kind::midiPresetsBrowser, Ratios { 0.75f, 0.45f });
        holder.setRatios (Kind::updatePreset, Ratios { 0.65f, 0.22f });

        prefsComponent = std::make_unique<CorvelPrefsComp> (*this);
        // The index is the tab count before adding, so it is this tab's own position, which
        // showPreferences opens directly.
        prefsTabIndex = holder.getSettingsTabs().getNumTabs();
        // false: the tabs do not delete the page, because the editor owns it through
        // prefsComponent.
        holder.getSettingsTabs().addTab (TRANS ("Preferences"), findColour (juce::ResizableWindow::backgroundColourId), prefsComponent.get(), false);

        tipsComponent.addTip (TRANS ("Curves : Shift-click to add or to remove points from the selection. Right-click to open a context menu with a few options"), true);
        tipsComponent.setFontFactor (0.06f);
        tipsComponent.applyFont (juce::Font (0.1f));
        // The tips component is a member of the editor, so here too the tabs must not delete it.
        holder.getSettingsTabs().addTab (TRANS ("Tips"), findColour (juce::ResizableWindow::backgroundColourId), &tipsComponent, false);

        // Added hidden; the fitter's messages go to the frame's message display.
        addChildComponent (fitter);
        fitter.onMessage = [this] (const juce::String& message) { getWindowsHolder().showMessage (message); };
        header->addProductMenuItem (TRANS ("Fit to recording") + "...", [this] { chooseRecordingToFit(); });

        addChildComponent (aboutBox);
        header->onLeftLogoClicked = [this] { showAbout(); };
        header->onRightLogoClicked = [this] { showAbout(); };
        footer->onPreferencesClicked = [this] { showPreferences(); };

        // Combines the size stored in the processor with the default size from the global
        // preferences.
        const auto size = skelda::EditorSizeRules::initialSize ({ p.getEditorWidth(), p.getEditorHeight() },
                                                                { p.getGlobalPreferences().getDefaultWidth(),
                                                                  p.getGlobalPreferences().getDefaultHeight() });
        setSize (size.x, size.y);
        // Written at once, so that the project keeps the theme it was saved in when the default changes later.
        setTheme (currentTheme);
    }

    juce::AudioProcessorEditor* CorvelEditor::open (CorvelProcessor& processor)
    {
        auto* editor = new CorvelEditor (processor);
        // The frame's finishing step runs only after the constructor has fully returned.
        editor->finishOpening();
        return editor;
    }

    CorvelEditor::~CorvelEditor()
    {
        // The frame's widget list and the owned pages go first, while the look-and-feel they use
        // is still attached; it is detached last.
        widgets.clear();
        prefsComponent.reset();
        mainComponent.reset();
        setLookAndFeel (nullptr);
    }

    void CorvelEditor::setTheme (Theme theme)
    {
        // The choice is stored before it is applied: light, for example, is saved as "1".
        corvel.getInstancePreferences().setValue ("theme", textOf (theme));
        currentTheme = theme;
        ownLookAndFeel.applyThemeColours (theme);
        headerLookAndFeel.applyThemeColours (theme);
        // The header and footer take the page's header background as their accent, so both follow
        // the theme.
        const auto accent = ownLookAndFeel.findColour (skelda::colourIds::headerBackground);
        headerLookAndFeel.setAccentColour (accent);
        header->setColour (skelda::colourIds::headerBackground, accent);
        footer->setColour (skelda::colourIds::headerBackground, accent);
        // Tells the children that the look-and-feel changed, so that, for example, the main page's
        // lookAndFeelChanged reads its colours again.
        sendLookAndFeelChange();
        repaint();
    }

    void CorvelEditor::setDefaultTheme (Theme theme)
    {
        defaultTheme = theme;
        corvel.getGlobalPreferences().setDefaultTheme (textOf (theme));
    }

    void CorvelEditor::setHiResInterfaceAllowed (bool allowed)
    {
        hiResAllowed = allowed;
        corvel.getGlobalPreferences().setAllowHiResUI (allowed);
        // Runs again with the last known display state, so a change in the panel shows without
        // waiting for the host.
        retinaStateChanged (onRetinaDisplay);
    }

    void CorvelEditor::setShowRinging (bool shouldShow)
    {
        corvel.getGlobalPreferences().setShowRinging (shouldShow);
        mainComponent->setShowRinging (shouldShow);
    }

    bool CorvelEditor::isShowingRinging() const noexcept
    {
        return mainComponent->isShowingRinging();
    }

    void CorvelEditor::showPreferences()
    {
        // Opens the settings window on the preferences tab, whose index was noted when the tab was
        // added.
        getWindowsHolder().showSettingsWindow (true, prefsTabIndex);
    }

    void CorvelEditor::showAbout()
    {
        // false: the box comes above the main page and the fitter without taking keyboard focus.
        aboutBox.toFront (false);
        aboutBox.setVisible (true);
    }

    void CorvelEditor::retinaStateChanged (bool isRetina)
    {
        // The frame reads the preference once, when it opens; the panel may change it since, so the choice is made here.
        onRetinaDisplay = isRetina;
        // Hi-res drawing needs both a high-density display and the preference; a high-density
        // display with the preference off gives false.
        const bool effective = isRetina && hiResAllowed;
        windowsLookAndFeel.setHighResolution (effective);
        aboutAndPrefsLookAndFeel.setHighResolution (effective);
        headerLookAndFeel.setHighResolution (effective);
        // setRetinaMode then applies the same choice to the editor's own look-and-feel.
        setRetinaMode (effective);
    }

    void CorvelEditor::setRetinaMode (bool on)
    {
        ownLookAndFeel.setHighResolution (on);
        repaint();
    }

    void CorvelEditor::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (skelda::colourIds::mainBackground));
    }

    void CorvelEditor::resized()
    {
        const auto w = getWidth(), h = getHeight();
        ownLookAndFeel.setEditorSize (w, h);
        // The header and footer heights follow from the editor's height through the frame's size
        // rules.
        const auto headerHeight = skelda::EditorSizeRules::headerHeight (h);
        const auto footerHeight = skelda::EditorSizeRules::footerHeight (h);
        header->setBounds (0, 0, w, headerHeight);
        footer->setBounds (0, h - footerHeight, w, footerHeight);

        // mainComponent can be empty, as it is after the destructor resets it.
        if (mainComponent != nullptr)
            mainComponent->setBounds (0, headerHeight, w, h - headerHeight - footerHeight);

        // The about box covers the whole editor, the header and footer included.
        aboutBox.setBounds (0, 0, w, h);
        // The fitter is a centred panel three fifths wide and one sixth high: a 660 × 690 editor
        // gives 396 × 115 centred at (330, 345).
        fitter.setBounds (juce::Rectangle<int> (w * 3 / 5, h / 6).withCentre ({ w / 2, h / 2 }));
    }

    bool CorvelEditor::isInterestedInFileDrag (const juce::StringArray& files)
    {
        // Only the first file is checked, built from its name without checking the path; anything
        // else is left to the frame's own rules.
        return (! files.isEmpty() && RecordingFitter::isRecording (juce::File::createFileWithoutCheckingPath (files[0])))
               || skelda::PluginEditor::isInterestedInFileDrag (files);
    }

    void CorvelEditor::filesDropped (const juce::StringArray& files, int x, int y)
    {
        // Only an absolute path reaches the juce::File constructor; relative paths and files that
        // are not recordings go to the frame.
        if (files.isEmpty() || ! juce::File::isAbsolutePath (files[0]) || ! RecordingFitter::isRecording (juce::File (files[0])))
            return skelda::PluginEditor::filesDropped (files, x, y);

        // The frame's drop handling is skipped for recordings, so the drag exit is called here
        // directly.
        fileDragExit (files);

        // start returns false while another recording is still being fitted.
        if (! fitter.start (juce::File (files[0])))
            getWindowsHolder().showMessage (TRANS ("A recording is being fitted already; drop this one again when it is done."));
    }

    void CorvelEditor::chooseRecordingToFit()
    {
        // The chooser is held as a member because an asynchronous chooser must stay alive until
        // its callback runs.
        recordingChooser = std::make_unique<juce::FileChooser> (TRANS ("Fit to recording"), juce::File(), "*.wav;*.wave;*.aif;*.aiff;*.aifc;*.flac");
        recordingChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                       [safe = juce::Component::SafePointer<CorvelEditor> (this)] (const juce::FileChooser& chooser) {
                                           // The editor may close before the user chooses, hence
                                           // the SafePointer. A cancelled choice gives an empty
                                           // File and is ignored.
                                           if (auto* editor = safe.getComponent(); editor != nullptr && chooser.getResult() != juce::File())
                                               editor->filesDropped ({ chooser.getResult().getFullPathName() }, 0, 0);
                                       });
    }

    juce::Path CorvelEditor::createProductLogo (const juce::Font& bold)
    {
        // A struck bar and its decaying partials, with the product's name beside it.
        juce::Path p;

        for (int i = 0; i < 5; ++i)
        {
            // Five bars, 0.16 apart and 0.09 wide, with heights 1.0, 0.83, 0.66, 0.49 and 0.32,
            // each centred on y = 0.5.
            const auto height = 1.0f - static_cast<float> (i) * 0.17f;
            p.addRoundedRectangle (static_cast<float> (i) * 0.16f, (1.0f - height) * 0.5f, 0.09f, height, 0.03f);
        }

        juce::GlyphArrangement glyphs;
        // The name starts at x = 0.95, to the right of the last bar, which ends at 0.73; its
        // baseline is at 0.82 and its height is 1.
        glyphs.addLineOfText (bold.withHeight (1.0f), "CORVEL", 0.95f, 0.82f);
        juce::Path text;
        glyphs.createPath (text);
        p.addPath (text);
        return p;
    }

    juce::Path CorvelEditor::createMakerLogo()
    {
        // Three nested arcs: a ringing source.
        juce::Path p;

        for (int i = 0; i < 3; ++i)
        {
            // The radii are 0.3, 0.6 and 0.9, all centred on the same point.
            const auto r = 0.3f + 0.3f * static_cast<float> (i);
            juce::Path arc;
            // All arcs are centred at (0, 0.5) and run from 0.2π to 0.8π, measured clockwise from
            // twelve o'clock, so they open towards the right.
            arc.addCentredArc (0.0f, 0.5f, r, r, 0.0f, juce::MathConstants<float>::pi * 0.2f, juce::MathConstants<float>::pi * 0.8f, true);
            juce::Path stroke;
            // Each arc becomes a filled outline 0.1 thick, so the arcs show when the path is
            // filled.
            juce::PathStrokeType (0.1f).createStrokedPath (stroke, arc);
            p.addPath (stroke);
        }

        // A dot 0.2 wide at the arcs' centre, (0, 0.5).
        p.addEllipse (-0.1f, 0.4f, 0.2f, 0.2f);
        return p;
    }
} // namespace nv::corvel
