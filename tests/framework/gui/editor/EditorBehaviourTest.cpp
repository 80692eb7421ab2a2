/*
 * Drives the plug-in editor through EditorHarness, which supplies a processor, an open editor, a
 * simulated mouse and message-loop helpers. The tests cover several areas: the widgets' coverage
 * of the parameters, drag gestures and undo, automation arriving from another thread, theme
 * persistence, preset drops (called directly, through the window peer and through the X drag
 * protocol), host parameter lookup, MIDI learn, the high-resolution preference, audio-thread
 * behaviour while the UI is in use, and a global scale of 2. Values set with
 * skelda::Param::fromHost and a null undo manager prepare state without adding undo steps.
 * dragKnob is the shared helper that turns a pixel offset into a complete mouse gesture.
 */
#include "framework/gui/widgets/Fader.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/gui/EditorHarness.h"
#include "support/gui/XdndSource.h"

#include <thread>

using namespace nv::corvel;

using namespace testing_support;

namespace
{
    // Presses on the child named id plus "Slider" and drags it vertically by pixelsUp, so a
    // negative value drags down. The press point is centred horizontally at 30% of the slider's
    // height from its top.
    void dragKnob (EditorHarness& h, const juce::String& id, float pixelsUp)
    {
        auto& slider = h.child (id + "Slider");
        auto mouse = h.mouse();
        const auto centre = slider.getLocalBounds().getCentre().toFloat().withY (slider.getHeight() * 0.3f);
        mouse.move (slider, centre);
        mouse.down (slider, centre);

        // Four equal drag steps give the slider intermediate positions. For example, 60 px up
        // sends drags to 15, 30, 45 and 60 px above the press point.
        for (int step = 1; step <= 4; ++step)
            mouse.drag (slider, centre - juce::Point<float> (0.0f, pixelsUp * (float) step / 4.0f));

        // The release happens at the full offset, which ends the gesture the press began.
        mouse.up (slider, centre - juce::Point<float> (0.0f, pixelsUp));
    }
}

// Automatable parameters must each be attached to some widget. Non-automatable ones may have no
// widget and are not checked.
TEST (Editor, ShowsAWidgetForEveryParameterAHostCanSee)
{
    EditorHarness h;
    auto& set = h.processor.getParamSet();
    juce::StringArray shown;

    // Gathers the ids of the parameters bound to each widget. A widget may carry more than one
    // parameter.
    for (auto* w : h.editor->getWidgets())
        for (auto* p : w->getParams())
            shown.add (p->id);

    for (int i = 0; i < set.size(); ++i)
        if (set.getParam (i)->automatable)
            EXPECT_TRUE (shown.contains (set.getParam (i)->id)) << set.getParam (i)->id;
}

TEST (Editor, DraggingAKnobIsOneUndoStepAndOneHostGesture)
{
    EditorHarness h;
    // The gesture counter is registered before the drag, so it sees the begin and end the drag
    // produces.
    GestureCounter gestures;
    h.processor.addListener (&gestures);
    auto* width = h.processor.getParams().width;
    // Cleared so that canUndo below reflects only the drag.
    h.processor.getUndoManager().clearUndoHistory();

    dragKnob (h, "width", 60.0f);
    // Removed right after the drag, so the undo below does not add gestures to the count.
    h.processor.removeListener (&gestures);

    EXPECT_GT (width->getValue(), 0.0) << "dragging up turns the knob up";
    EXPECT_EQ (gestures.begins.size(), 1);
    EXPECT_EQ (gestures.ends.size(), 1);
    // The gesture must be reported under the width parameter's index in the parameter set.
    EXPECT_EQ (gestures.begins.getFirst(), h.processor.getParamSet().indexOf (width));

    auto& slider = dynamic_cast<juce::Slider&> (h.child ("widthSlider"));
    // The slider's text is the parameter's value with one decimal place followed by " %".
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::String (width->getValue(), 1) + " %");

    auto& undo = h.processor.getUndoManager();
    ASSERT_TRUE (undo.canUndo());
    undo.undo();
    EXPECT_EQ (width->getValue(), 0.0);
    // A single undo returns width to 0.0 and leaves nothing more to undo, so the four drag steps
    // were grouped into one transaction.
    EXPECT_FALSE (undo.canUndo()) << "the whole drag is one step";
}

TEST (Editor, AutomationReachesTheKnobAtTheNextRefreshWithoutAnUndoStep)
{
    EditorHarness h;
    auto* decay = h.processor.getParams().masterDecay;
    auto& slider = dynamic_cast<juce::Slider&> (h.child ("masterDecaySlider"));
    h.processor.getUndoManager().clearUndoHistory();

    // The value is set from a separate thread, as a host would. join guarantees the set has
    // finished before the checks.
    std::thread host ([&] { decay->setValue (skelda::Param::fromHost, nullptr, 4.0); });
    host.join();
    // Right after the join, the slider still shows the old value, because it is updated later on
    // the message thread.
    EXPECT_NE (slider.getValue(), 4.0) << "widgets are not touched from the thread that changed the value";

    // waitFor keeps the message loop running until the refresh copies 4.0 into the slider.
    EXPECT_TRUE (waitFor ([&] { return slider.getValue() == 4.0; })) << slider.getValue();
    // A fromHost change with a null undo manager leaves no undo step, even after the slider has
    // followed it.
    EXPECT_FALSE (h.processor.getUndoManager().canUndo());
}

TEST (Editor, ThemeSwitchRecolorsEverythingAndIsSavedWithTheInstance)
{
    EditorHarness h;
    auto& lnf = h.editor->getCorvelLookAndFeel();
    EXPECT_EQ (h.editor->getTheme(), CorvelEditor::Theme::dark);
    // The theme is stored in the instance's preferences as a string, "0" for dark and "1" for
    // light.
    EXPECT_EQ (h.processor.getInstancePreferences().getValue ("theme"), "0") << "the project keeps the theme it opened in";
    EXPECT_EQ (lnf.findColour (skelda::colourIds::mainBackground), juce::Colour (0xff111111));

    // Switching the theme has to recolour the look-and-feel, the header and the footer, and also
    // write "1" to the instance preferences.
    h.editor->setTheme (CorvelEditor::Theme::light);
    EXPECT_EQ (lnf.findColour (skelda::colourIds::mainBackground), juce::Colour (0xffdddddd));
    EXPECT_EQ (h.editor->getHeader().findColour (skelda::colourIds::headerBackground), juce::Colour (0xffce7d00));
    EXPECT_EQ (h.editor->getFooter().findColour (skelda::colourIds::headerBackground), juce::Colour (0xffce7d00));
    EXPECT_EQ (h.processor.getInstancePreferences().getValue ("theme"), "1");

    // The next editor of this instance opens in the light theme.
    h.close();
    // Reopening the editor makes a new one, which reads the stored theme rather than the default.
    h.open();
    EXPECT_EQ (h.editor->getTheme(), CorvelEditor::Theme::light);
    EXPECT_EQ (h.editor->getCorvelLookAndFeel().findColour (skelda::colourIds::mainBackground), juce::Colour (0xffdddddd));

    // The dark theme's header colour is checked after a switch back, so switching in both
    // directions is covered.
    h.editor->setTheme (CorvelEditor::Theme::dark);
    EXPECT_EQ (h.editor->getHeader().findColour (skelda::colourIds::headerBackground), juce::Colour (0xffb88d00));
}

TEST (Editor, AProjectSavedInTheDefaultThemeReopensInItAfterTheDefaultChanges)
{
    EditorHarness h;
    ASSERT_EQ (h.editor->getTheme(), CorvelEditor::Theme::dark);
    juce::MemoryBlock project;
    // The state is captured while the editor is dark, before the default changes.
    h.processor.getStateInformation (project);
    // The default is changed after saving, so the reopened project has to rely on what its state
    // recorded.
    h.editor->setDefaultTheme (CorvelEditor::Theme::light);
    h.close();

    CorvelProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());
    // The unique_ptr owns the editor the processor created. Because it is declared after the
    // processor, it is destroyed before the processor.
    const std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (reopened.createEditor()));
    EXPECT_EQ (editor->getTheme(), CorvelEditor::Theme::dark);

    // A new processor with no restored state follows the new default.
    CorvelProcessor fresh;
    const std::unique_ptr<CorvelEditor> newEditor (dynamic_cast<CorvelEditor*> (fresh.createEditor()));
    EXPECT_EQ (newEditor->getTheme(), CorvelEditor::Theme::light) << "a new instance opens in the new default";
}

TEST (Editor, ADroppedPresetFileLoadsAndCanBeUndone)
{
    EditorHarness h;
    auto& presets = h.processor.getPresetManager();
    auto* wet = h.processor.getParams().wet;

    // The preset is saved with wet at -12 and then moved to 3. Loading the preset must bring back
    // -12, and undo must bring back 3.
    wet->setValue (skelda::Param::fromHost, nullptr, -12.0);
    const auto file = presets.getUserRoot().getChildFile ("Dropped" + presets.getExtension());
    ASSERT_TRUE (presets.savePreset (file).wasOk()) << "a preset file to drop";
    wet->setValue (skelda::Param::fromHost, nullptr, 3.0);
    // Cleared so the undo below can only reverse the drop.
    h.processor.getUndoManager().clearUndoHistory();

    // Paths without the preset extension are refused, and so is an empty list.
    EXPECT_FALSE (h.editor->isInterestedInFileDrag ({ h.folders.root.getChildFile ("notes.txt").getFullPathName() }));
    EXPECT_FALSE (h.editor->isInterestedInFileDrag ({}));
    // A list is accepted when any one of its paths is a preset, even if others are not.
    ASSERT_TRUE (h.editor->isInterestedInFileDrag ({ file.getFullPathName(), "/tmp/other.txt" }));
    // A path in upper case is still accepted.
    EXPECT_TRUE (h.editor->isInterestedInFileDrag ({ file.getFullPathName().toUpperCase() }));

    // Entering with a preset path sets the drag-over state, which the editor uses to show that it
    // will take the drop.
    h.editor->fileDragEnter ({ file.getFullPathName() }, 10, 10);
    EXPECT_TRUE (h.editor->isDragOver());
    // filesDropped loads the preset before it returns, so the value is checked at once with no
    // waiting.
    h.editor->filesDropped ({ file.getFullPathName() }, 10, 10);
    EXPECT_NEAR (wet->getValue(), -12.0, 1e-9);

    // The load was recorded as one undo step, and undoing it restores the value from before the
    // drop.
    h.processor.getUndoManager().undo();
    EXPECT_NEAR (wet->getValue(), 3.0, 1e-9);
}

// As the window delivers drops: one that nothing took, dropped all the same, leaves the spot working for the next.
TEST (Editor, ADropNothingTookLeavesTheSpotOpenToTheNextDrop)
{
    EditorHarness h;
    auto& presets = h.processor.getPresetManager();
    auto* wet = h.processor.getParams().wet;
    wet->setValue (skelda::Param::fromHost, nullptr, -12.0);
    const auto preset = presets.getUserRoot().getChildFile ("Dropped" + presets.getExtension());
    ASSERT_TRUE (presets.savePreset (preset).wasOk());
    wet->setValue (skelda::Param::fromHost, nullptr, 3.0);

    auto* peer = h.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // The editor-local centre is multiplied by the global scale factor to get the position in the
    // peer's coordinates, where DragInfo positions are given.
    const auto spot = (h.editor->getLocalBounds().getCentre().toFloat() * juce::Desktop::getInstance().getGlobalScaleFactor()).roundToInt();
    const juce::ComponentPeer::DragInfo text { { h.folders.root.getChildFile ("notes.txt").getFullPathName() }, {}, spot };
    const juce::ComponentPeer::DragInfo dropped { { preset.getFullPathName() }, {}, spot };

    // The text file is refused on both move and drop. The preset drag that follows on the same
    // spot must still be accepted.
    EXPECT_FALSE (peer->handleDragMove (text));
    EXPECT_FALSE (peer->handleDragDrop (text));
    EXPECT_TRUE (peer->handleDragMove (dropped));
    EXPECT_TRUE (peer->handleDragDrop (dropped));
    // Through the peer the load happens later on the message thread, so the test waits for it.
    EXPECT_TRUE (waitFor ([wet] { return wet->getValue() == -12.0; }));
}

// A file manager drags over the editor's window through the X server, and drops only where the window offers it.
TEST (Editor, AFileManagerIsOfferedADropOnlyForFilesTheEditorTakes)
{
    EditorHarness h;
    // Acts as a file manager that speaks the X drag-and-drop protocol to the editor's window. The
    // test stops if it cannot connect.
    XdndSource fileManager;
    ASSERT_TRUE (fileManager.isOpen());
    auto& presets = h.processor.getPresetManager();
    auto* wet = h.processor.getParams().wet;
    wet->setValue (skelda::Param::fromHost, nullptr, -12.0);
    const auto preset = presets.getUserRoot().getChildFile ("Dropped" + presets.getExtension());
    ASSERT_TRUE (presets.savePreset (preset).wasOk());
    wet->setValue (skelda::Param::fromHost, nullptr, 3.0);

    // The peer's native handle is the X window id that the drag messages are sent to.
    const auto window = (unsigned long) (juce::pointer_sized_uint) h.editor->getPeer()->getNativeHandle();
    const auto spot = h.editor->getLocalBounds().getCentre();

    EXPECT_FALSE (fileManager.dragOver (window, { h.folders.root.getChildFile ("notes.txt").getFullPathName() }, spot));
    // Leaving between drags ends each attempt, so the next dragOver starts a new one.
    fileManager.leave();
    // A wav file is offered a drop as well as a preset.
    EXPECT_TRUE (fileManager.dragOver (window, { h.folders.root.getChildFile ("glass.wav").getFullPathName() }, spot)) << "the fit takes recordings";
    fileManager.leave();

    ASSERT_TRUE (fileManager.dragOver (window, { preset.getFullPathName() }, spot));
    // drop only reports that the window took the drop. The preset loads afterwards, so the test
    // waits for wet to return to -12.
    ASSERT_TRUE (fileManager.drop());
    EXPECT_TRUE (waitFor ([wet] { return wet->getValue() == -12.0; }));
}

TEST (Editor, TheHostLearnsWhichParameterIsUnderTheMouse)
{
    EditorHarness h;
    auto& slider = h.child ("dryWidget");
    // Both the widget and its first child map to the dry parameter's index, so a hit on a
    // subcomponent still finds the parameter.
    EXPECT_EQ (h.editor->getControlParameterIndex (slider), h.processor.getParamSet().indexOf ("dry"));
    EXPECT_EQ (h.editor->getControlParameterIndex (*slider.getChildComponent (0)), h.processor.getParamSet().indexOf ("dry"));
    // A component bound to no parameter gives -1.
    EXPECT_EQ (h.editor->getControlParameterIndex (h.editor->getHeader()), -1);
}

TEST (Editor, LearnModeHighlightsTheLearnableWidgetsAndDisablesThem)
{
    EditorHarness h;
    // While learn mode is on, every widget is disabled. Only those that can learn a MIDI
    // controller are highlighted.
    h.editor->setMidiLearnMode (true);

    for (auto* w : h.editor->getWidgets())
    {
        EXPECT_FALSE (w->isEnabled()) << w->getName();
        EXPECT_EQ (w->getLearnHighlight(), w->isMidiLearnable()) << w->getName();
    }

    // Turning learn mode off re-enables every widget and removes every highlight.
    h.editor->setMidiLearnMode (false);

    for (auto* w : h.editor->getWidgets())
        EXPECT_TRUE (w->isEnabled() && ! w->getLearnHighlight()) << w->getName();
}

TEST (Editor, TheHostGoingToTheBackgroundClosesAnOpenLearnPanel)
{
    EditorHarness h;
    bool active = true;
    // The detector reads application activity through this lambda, so the test can switch it with
    // a local flag.
    h.editor->getMoveDetector().isApplicationActive = [&] { return active; };
    // The first poll records the active state, so the later poll sees a change from active to
    // inactive.
    h.editor->getMoveDetector().poll();

    h.editor->setMidiLearnMode (true);
    auto& widget = h.child ("masterDecayWidget");
    // In learn mode a click opens the widget's learn panel instead of changing its value.
    h.mouse().click (widget, widget.getLocalBounds().getCentre().toFloat());
    auto* fader = dynamic_cast<skelda::PluginWidget*> (&widget);
    ASSERT_NE (fader, nullptr);
    // The panel opens asynchronously. While it is open, the processor reports masterDecay as the
    // parameter being learned.
    ASSERT_TRUE (waitFor ([&] { return fader->isLearnPopupOpen(); })) << "a click in learn mode opens the learn panel";
    EXPECT_EQ (h.processor.getLearningParam(), h.processor.getParams().masterDecay);

    active = false;
    h.editor->getMoveDetector().poll();
    // Gives the message loop time to close the panel after the inactive poll.
    runMessageLoop (50);
    EXPECT_FALSE (fader->isLearnPopupOpen());
    EXPECT_EQ (h.processor.getLearningParam(), nullptr) << "closing the last panel ends the learn";
}

TEST (Editor, ADisplayAtScaleTwoSwitchesToHighResolutionOnlyWhenThePreferenceReadsOne)
{
    struct Case
    {
        const char* stored;
        bool allowed;
    };

    // Only the stored string "1" allows high resolution. Numbers other than 1 and other spellings
    // do not.
    for (const auto& c : { Case { "1", true }, Case { "0", false }, Case { "2", false }, Case { "0.5", false }, Case { "", false }, Case { "true", false } })
    {
        SCOPED_TRACE (c.stored);
        EditorHarness h;
        // The preference is global. Closing and reopening makes a new editor that reads the value
        // just written.
        h.processor.getGlobalPreferences().getFile().setValue ("allowHiResUI", c.stored);
        h.close();
        h.open();
        // A retina change switches to high resolution only when the preference allows it.
        h.editor->retinaStateChanged (true);
        EXPECT_EQ (h.editor->getCorvelLookAndFeel().isHighResolution(), c.allowed);
        // Leaving retina always turns high resolution off, whatever the preference says.
        h.editor->retinaStateChanged (false);
        EXPECT_FALSE (h.editor->getCorvelLookAndFeel().isHighResolution());
    }

    // Scales 2 and 4 count as retina in these cases, while 1 and 1.5 do not.
    EXPECT_TRUE (skelda::PluginMoveDetector::isRetinaScale (2.0));
    EXPECT_TRUE (skelda::PluginMoveDetector::isRetinaScale (4.0));
    EXPECT_FALSE (skelda::PluginMoveDetector::isRetinaScale (1.0));
    EXPECT_FALSE (skelda::PluginMoveDetector::isRetinaScale (1.5));
}

// The audio thread stays free of allocations and locks while a user drags knobs and flips switches in an open editor.
TEST (Editor, AnOpenEditorBeingOperatedLeavesTheAudioThreadFreeOfLocksAndAllocations)
{
    EditorHarness h;
    constexpr int blockSize = 256;
    // The processor is prepared as stereo at 48 kHz with 256-sample blocks before the audio thread
    // starts.
    h.processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    h.processor.prepareToPlay (48000.0, blockSize);
    std::atomic<bool> running { true };
    std::atomic<std::size_t> allocations { 0 }, locks { 0 };
    std::atomic<int> blocks { 0 };
    const int dryIndex = h.processor.getParamSet().indexOf ("dry");

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Space is reserved in the MIDI buffer ahead of the counted loop.
        midi.ensureSize (256);
        // A fixed seed makes the noise and parameter values the same on every run.
        juce::Random random (5);
        // The first block settles what preparing leaves for it.
        h.processor.processBlock (buffer, midi);
        // The counters are created after the first block, so work left over from preparing is not
        // counted.
        const ScopedAllocationCounter allocationCounter;
        const ScopedLockCounter lockCounter;

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            // The dry parameter is set from the audio thread on every block, alongside the changes
            // the UI is making.
            h.processor.setParameter (dryIndex, random.nextFloat());
            h.processor.processBlock (buffer, midi);
            ++blocks;
        }

        // The counts are copied into atomics before the counters go out of scope, because the main
        // thread reads them after join.
        allocations = allocationCounter.count();
        locks = lockCounter.count();
    });

    for (int round = 0; round < 3; ++round)
    {
        // The main thread keeps operating the UI while the audio thread runs. numModes is dragged
        // down by 30 px.
        dragKnob (h, "width", 40.0f);
        dragKnob (h, "numModes", -30.0f);
        auto& link = h.child ("dryWetLinkWidget");
        h.mouse().click (link, link.getLocalBounds().getCentre().toFloat());
        // Runs the message loop so that asynchronous UI work overlaps the audio blocks.
        runMessageLoop (60);
    }

    running = false;
    audio.join();
    // More than 10 blocks shows the audio thread was really running while the UI was in use.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (allocations.load(), 0u);

    // Locks are checked only when lock counting is available, but allocations are always checked.
    if (ScopedLockCounter::isCounting())
        EXPECT_EQ (locks.load(), 0u);
}

// On a display at scale 2 the window is twice the editor's size, and a click lands on the control drawn under it.
TEST (Editor, AtScaleTwoTheWindowAndItsContentsAgree)
{
    struct ScopedScale
    {
        // Sets the global scale for the test, and the destructor returns it to 1.0 even when an
        // ASSERT exits early.
        explicit ScopedScale (float s) { juce::Desktop::getInstance().setGlobalScaleFactor (s); }
        ~ScopedScale() { juce::Desktop::getInstance().setGlobalScaleFactor (1.0f); }
    };

    EditorHarness h;
    // Declared after the harness, so the scale is restored before the harness is destroyed.
    const ScopedScale scale (2.0f);
    // The window manager may settle the window's new size after the change.
    ASSERT_TRUE (waitFor ([&] {
        const auto* p = h.editor->getPeer();
        return p != nullptr && p->getBounds().getWidth() == 2 * h.editor->getWidth() && p->getBounds().getHeight() == 2 * h.editor->getHeight();
    })) << "the window did not take twice the editor's size";

    auto* peer = h.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getBounds().getWidth(), 2 * h.editor->getWidth());
    EXPECT_EQ (peer->getBounds().getHeight(), 2 * h.editor->getHeight());

    auto* link = h.processor.getParams().dryWetLink;
    const auto before = link->getValue();
    auto& toggle = h.child ("dryWetLinkWidget");
    // The click is given in the toggle's own coordinates. It must still reach the toggle once the
    // window is scaled.
    h.mouse().click (toggle, toggle.getLocalBounds().getCentre().toFloat());
    EXPECT_NE (link->getValue(), before) << "the click at the toggle's place on the scaled window reached it";

    // Drawn at twice the resolution: the picture has twice the pixels.
    const auto image = h.editor->createComponentSnapshot (h.editor->getLocalBounds(), true, 2.0f);
    // A snapshot taken at scale 2.0 is twice the editor's width in pixels.
    EXPECT_EQ (image.getWidth(), 2 * h.editor->getWidth());
}
