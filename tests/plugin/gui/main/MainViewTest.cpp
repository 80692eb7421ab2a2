#include "framework/gui/widgets/Toggle.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "plugin/gui/FrequencyAxis.h"
#include "support/gui/EditorHarness.h"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

using namespace nv::corvel;

using namespace testing_support;
using skelda::Param;

namespace
{
    struct MainView : EditorHarness
    {
        CorvelMainComponent& main() { return editor->getMainComponent(); }
        Param& param (const char* id) { return *processor.getParamSet().getParam (id); }

        void loadFactoryPreset (const char* path)
        {
            const auto file = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets").getChildFile (path);
            ASSERT_TRUE (processor.getPresetManager().loadPresetFile (file, nullptr)) << path;
            ASSERT_TRUE (waitFor ([this] { return showsCurrentState(); })) << "the editor did not follow the preset " << path;
            main().refresh();
        }

        /** One block of noise, then silent blocks: the resonators ring, as a drum hit makes them. */
        void playNoiseBurst()
        {
            processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
            processor.prepareToPlay (48000.0, blockSize);
            juce::Random random (1);

            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
        }
        void playSilence()
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        static constexpr int blockSize = 256;
        juce::AudioBuffer<float> buffer { 2, blockSize };
        juce::MidiBuffer midi;

        /** A curve view painted without its curve, so that only grid, bars and outline remain. */
        juce::Image paintBars (FreqAxisFunctionComponent& view)
        {
            view.getFunctionEditor().setVisible (false);
            auto image = view.createComponentSnapshot (view.getLocalBounds()).convertedToFormat (juce::Image::RGB);
            view.getFunctionEditor().setVisible (true);
            return image;
        }
    };

    int difference (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }
} // namespace

// Each column of the gains view shows the tallest resonator the builder placed there, in the colour of its decay.
TEST (MainView, BarsStandWhereTheBuilderPutTheResonatorsWithTheConstraintOnAndOff)
{
    MainView f;
    f.main().setShowRinging (false);

    for (const auto& [preset, constraintOn] : { std::pair { "Metals and Bells/Church Bell.nvpreset", true },
                                                std::pair { "Rooms and Bodies/Small Room.nvpreset", false } })
    {
        SCOPED_TRACE (preset);
        f.loadFactoryPreset (preset);
        ASSERT_EQ (f.param ("constraintActive").getValue() > 0.5, constraintOn);

        const auto spectrum = f.processor.getSpectrumBuilder().getSpectrum();
        const auto masterDecay = (float) f.param ("masterDecay").getValue();
        auto& display = f.main().getResonatorDisplay();
        ASSERT_EQ (display.getCount(), spectrum.resonatorCount);
        ASSERT_GT (spectrum.resonatorCount, 10);

        auto& view = f.main().getCurveView (CorvelMainComponent::gainsView);
        const auto image = f.paintBars (view);
        const auto plot = view.getPlotBounds();
        const auto background = view.findColour (skelda::colourIds::functionBackground);

        struct Column
        {
            float height = 0.0f;
            std::set<int> colourIndices;
        };

        std::map<int, Column> expected;

        for (int i = 0; i < spectrum.resonatorCount; ++i)
        {
            const auto x = FrequencyAxis::barX (FrequencyAxis::toNormalised (spectrum.frequencies[(size_t) i]), plot.getX(), plot.getWidth());
            auto& column = expected[x];
            column.height = std::max (column.height, std::abs (spectrum.gains[(size_t) i]) * (float) plot.getHeight());
            column.colourIndices.insert (std::clamp ((int) (spectrum.decayTimes[(size_t) i] / (2.0f * masterDecay) * 255.0f), 0, 255));
        }

        std::set<int> gridColumns;

        for (int k = 0; k < FrequencyAxis::gridLineCount; ++k)
            gridColumns.insert (view.getGridX (k));

        // The outline takes the plot's first and last rows and columns.
        const auto bottomRow = plot.getBottom() - 2, rows = plot.getHeight() - 2;
        int columnsWithBars = 0;

        for (int x = plot.getX() + 1; x < plot.getRight() - 1; ++x)
        {
            if (gridColumns.count (x) > 0)
                continue;

            int painted = 0;

            while (painted < rows && difference (image.getPixelAt (x, bottomRow - painted), background) > 24)
                ++painted;

            const auto column = expected[x];
            const auto visible = std::clamp (column.height - 1.0f, 0.0f, (float) rows);
            EXPECT_NEAR ((float) painted, visible, 1.5f) << "column " << x;

            if (column.colourIndices.size() == 1 && column.height >= 4.0f)
            {
                EXPECT_LE (difference (image.getPixelAt (x, bottomRow - 1), display.getColour (*column.colourIndices.begin())), 6) << "column " << x;
                ++columnsWithBars;
            }
        }

        EXPECT_GE (columnsWithBars, 3);
    }
}

TEST (MainView, DecayColoursAndRingingLevels)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    const std::tuple<float, float, int> colours[] {
        { 0.0f, 1.0f, 0 },
        { 1.0f, 1.0f, 127 },
        { 2.0f, 1.0f, 255 },
        { 30.0f, 1.5f, 255 },
        { nan, 1.0f, 0 },
        { 1.0f, 0.0f, 255 },
    };

    for (const auto& [decay, master, index] : colours)
        EXPECT_EQ (ResonatorDisplay::colourIndexFor (decay, master), index) << decay << " s of " << master << " s";

    // Fifteen steps over the top 60 dB of a slot's share of full scale, 1 / sqrt (slots).
    const std::tuple<float, int, int> levels[] {
        { 0.0f, 1, 0 },
        { 1.0e-4f, 1, 0 },
        { 1.0e-3f, 1, 0 },
        { 1.5e-3f, 1, 1 },
        { 0.1f, 1, 10 },
        { 1.0f, 1, 15 },
        { 4.0f, 1, 15 },
        { nan, 1, 0 },
        { 0.1f, 100, 15 },
        { 0.01f, 100, 10 },
        { 1.0e-4f, 100, 0 },
        { 0.01f, 0, 5 },
    };

    for (const auto& [amplitude, slots, level] : levels)
        EXPECT_EQ (ResonatorDisplay::ringingLevelFor (amplitude, slots), level) << amplitude << " among " << slots;
}

TEST (MainView, RedrawsTheCurveViewsOnlyWhenTheBarsChange)
{
    MainView f;
    f.main().setShowRinging (false);
    f.loadFactoryPreset ("Metals and Bells/Church Bell.nvpreset");
    EXPECT_FALSE (f.main().refresh()) << "nothing new";

    // Decay times scale with the master decay, and the colours show their ratio to it: the bars stay as they are.
    f.param ("masterDecay").setValue (Param::fromHost, nullptr, 4.0);
    EXPECT_FALSE (f.main().refresh());

    f.param ("numModes").setValue (Param::fromHost, nullptr, 120.0);
    EXPECT_TRUE (f.main().refresh());
    EXPECT_EQ (f.main().getResonatorDisplay().getCount(), 120);

    // Each curve moves the bars: the gains their heights, the decays their colours.
    for (auto* curve : { &f.processor.getSpectrumBuilder().getAmplitudeFunction(), &f.processor.getSpectrumBuilder().getDecayFunction() })
    {
        curve->setPointY (1, curve->getPoint (1).y > 0.5f ? 0.1f : 0.9f, nullptr);
        EXPECT_TRUE (f.main().refresh()) << curve->getStateName();
        EXPECT_FALSE (f.main().refresh());
    }
}

TEST (MainView, TheConstraintPanelMovesItsParametersWithHostGestures)
{
    MainView f;
    f.loadFactoryPreset ("Rooms and Bodies/Small Room.nvpreset");
    auto& panel = f.main().getConstraintPanel();
    GestureCounter gestures;
    f.processor.addListener (&gestures);
    auto mouse = f.mouse();

    // Off: the switch is the only live control.
    for (auto* fader : { &panel.getFrequencyKnob(), &panel.getInharmonicityFader(), &panel.getRelaxationFader() })
        EXPECT_FALSE (fader->isEnabled()) << fader->getName();

    auto& button = panel.getToggle().getButton();
    mouse.click (button, button.getLocalBounds().getCentre().toFloat());
    EXPECT_GT (f.param ("constraintActive").getValue(), 0.5);
    // The panel follows its switch on its timer.
    ASSERT_TRUE (waitFor ([&] { return panel.getFrequencyKnob().isEnabled() && panel.getInharmonicityFader().isEnabled() && panel.getRelaxationFader().isEnabled(); }))
        << "the constraint's controls stay disabled";

    for (const auto& [fader, id] : { std::pair { &panel.getFrequencyKnob(), "baseFreq" },
                                     std::pair { &panel.getInharmonicityFader(), "inharmonicity" },
                                     std::pair { &panel.getRelaxationFader(), "relaxation" } })
    {
        ASSERT_TRUE (fader->isEnabled()) << id;
        const auto before = f.param (id).getValue();
        auto& slider = fader->getSlider();
        const auto from = slider.getLocalBounds().getCentre().toFloat();
        // Knobs turn with vertical drags, horizontal faders with horizontal ones.
        const auto to = from + (slider.isRotary() ? juce::Point<float> (0.0f, -30.0f) : juce::Point<float> (30.0f, 0.0f));
        mouse.down (slider, from);
        mouse.drag (slider, (from + to) * 0.5f);
        mouse.drag (slider, to);
        mouse.up (slider, to);
        EXPECT_GT (f.param (id).getValue(), before) << id;
    }

    f.processor.removeListener (&gestures);
    const auto index = [&f] (const char* id) { return f.processor.getParamSet().indexOf (id); };
    EXPECT_EQ (gestures.begins, (juce::Array<int> { index ("constraintActive"), index ("baseFreq"), index ("inharmonicity"), index ("relaxation") }));
    EXPECT_EQ (gestures.ends, gestures.begins);

    f.param ("constraintActive").setValue (Param::fromHost, nullptr, 0.0);
    EXPECT_TRUE (waitFor ([&] { return ! panel.getRelaxationFader().isEnabled(); })) << "a host switching the constraint off disables its controls";
}

TEST (MainView, BypassSwitchesDisableTheirFaders)
{
    MainView f;

    for (const auto& [bypass, fader] : { std::pair { "bypassFilter", "hipassFreqWidget" }, std::pair { "bypassDrySignal", "dryWidget" },
                                         std::pair { "bypassWetSignal", "wetWidget" } })
    {
        auto& widget = f.child (fader);
        // The main view follows its bypasses on its timer.
        f.param (bypass).setValue (Param::fromHost, nullptr, 1.0);
        ASSERT_TRUE (waitFor ([&] { return ! widget.isEnabled(); })) << bypass;
        EXPECT_FALSE (widget.isEnabled()) << bypass;
        f.param (bypass).setValue (Param::fromHost, nullptr, 0.0);
        ASSERT_TRUE (waitFor ([&] { return widget.isEnabled(); })) << bypass;
        EXPECT_TRUE (widget.isEnabled()) << bypass;
    }
}

// A burst of noise rings the resonators; the bars glow while they ring and go dark when the preference turns it off.
TEST (MainView, BarsShowWhichResonatorsRing)
{
    MainView f;
    f.loadFactoryPreset ("Metals and Bells/Church Bell.nvpreset");
    ASSERT_TRUE (f.main().isShowingRinging()) << "on by default";
    ASSERT_TRUE (f.processor.getRingingMeter().isWanted());

    f.playNoiseBurst();
    f.playSilence();
    ASSERT_TRUE (f.processor.getRingingMeter().isWanted());

    auto& display = f.main().getResonatorDisplay();
    const auto ringingSlots = [&display] {
        int n = 0;

        for (int i = 0; i < display.getCount(); ++i)
            n += display.getRingingLevel (i) > 0 ? 1 : 0;

        return n;
    };

    EXPECT_TRUE (f.main().refresh());
    EXPECT_GT (ringingSlots(), display.getCount() / 2);

    f.main().setShowRinging (false);
    EXPECT_EQ (ringingSlots(), 0);
    EXPECT_FALSE (f.processor.getRingingMeter().isWanted()) << "nobody looks, so the audio thread does not measure";
    f.processor.releaseResources();
}

// The glow changes many times a second while sound plays, so it is drawn alone, over the cached grid, bars and curve;
// switched off, it goes without the bars being drawn again.
TEST (MainView, AChangeOfGlowRedrawsTheGlowAlone)
{
    MainView f;
    f.loadFactoryPreset ("Metals and Bells/Church Bell.nvpreset");
    auto& view = f.main().getCurveView (CorvelMainComponent::gainsView);
    ASSERT_TRUE (waitFor ([&] { return view.getStaticPaints() > 0; })) << "the view was never drawn";

    f.playNoiseBurst();
    // The bars the load asked for may still wait for the window's next paint: drawn now, they are not counted later.
    view.createComponentSnapshot (view.getLocalBounds());
    const auto bars = view.getStaticPaints();

    for (const auto show : { true, false })
    {
        SCOPED_TRACE (show ? "glowing" : "switched off");
        const auto glows = view.getRingingPaints();

        if (show)
            ASSERT_TRUE (f.main().refresh());
        else
            f.main().setShowRinging (false);

        ASSERT_TRUE (waitFor ([&] { return view.getRingingPaints() > glows; })) << "the glow was not drawn";
        EXPECT_EQ (view.getStaticPaints(), bars) << "the bars were drawn again for a change of glow";
    }

    const auto dark = f.paintBars (view);
    f.main().setShowRinging (true);
    f.processor.processBlock (f.buffer, f.midi); // the noise again
    ASSERT_TRUE (f.main().refresh());
    const auto lit = f.paintBars (view);
    int glowing = 0;

    for (int y = 0; y < lit.getHeight(); ++y)
        for (int x = 0; x < lit.getWidth(); ++x)
            glowing += difference (lit.getPixelAt (x, y), dark.getPixelAt (x, y)) > 24 ? 1 : 0;

    EXPECT_GT (glowing, 100) << "pixels the glow changed";
    f.processor.releaseResources();
}

// The panel's "Notes" switch turns note tuning on (and MIDI with it, as the footer shows); a played note then shows by
// name inside the frequency knob, and a host state switching note tuning off hides it.
TEST (MainView, TheNotesSwitchTunesFromNotesAndShowsTheNote)
{
    MainView f;
    auto& panel = f.main().getConstraintPanel();
    auto& button = panel.getNoteTuningButton();
    EXPECT_FALSE (f.processor.isNoteTuningEnabled());
    EXPECT_TRUE (button.getTooltip().contains ("MIDI"));
    EXPECT_TRUE (panel.getNoteLabel().getText().isEmpty());

    f.mouse().click (button, button.getLocalBounds().getCentre().toFloat());
    EXPECT_TRUE (f.processor.isNoteTuningEnabled());
    EXPECT_TRUE (f.processor.isMidiEnabled());
    EXPECT_TRUE (waitFor ([&] { return f.editor->getFooter().getButtons().midiSwitch->getToggleState(); }));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, 0.8f), 0);
    f.processor.prepareToPlay (48000.0, 64);
    f.processor.processBlock (buffer, midi);
    EXPECT_TRUE (waitFor ([&] { return panel.getNoteLabel().getText() == "C#4"; })) << panel.getNoteLabel().getText();
    EXPECT_NEAR (f.param ("baseFreq").getValue(), 277.18, 0.01);

    // Legible inside the knob: the label lies within it and is as tall as the panel's captions.
    EXPECT_TRUE (panel.getFrequencyKnob().getBounds().contains (panel.getNoteLabel().getBounds()));
    EXPECT_EQ (panel.getNoteLabel().getHeight(), panel.getCaption (0).getHeight());

    f.processor.setNoteTuningEnabled (false);
    EXPECT_TRUE (waitFor ([&] { return ! button.getToggleState() && panel.getNoteLabel().getText().isEmpty(); }));
}

// Beside "Notes", the mode button switches to Poly; a chord played then shows by its names, lowest first, inside the
// knob, and the button follows a mode set elsewhere (a host state).
TEST (MainView, TheModeButtonSwitchesToPolyAndTheChordShowsByName)
{
    MainView f;
    auto& panel = f.main().getConstraintPanel();
    auto& mode = panel.getNoteTuningModeButton();
    EXPECT_EQ (mode.getButtonText(), "Mono");
    EXPECT_FALSE (mode.isEnabled()) << "note tuning is off";

    f.processor.setNoteTuningEnabled (true);
    ASSERT_TRUE (waitFor ([&] { return mode.isEnabled(); }));
    f.mouse().click (mode, mode.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (f.processor.getNoteTuningMode(), CorvelProcessor::NoteTuningMode::poly);
    EXPECT_EQ (mode.getButtonText(), "Poly");
    EXPECT_TRUE (f.main().getBounds().contains (mode.getBounds() + panel.getPosition())) << "inside the view";

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;

    for (const auto note : { 64, 48, 55 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

    f.processor.prepareToPlay (48000.0, 64);
    f.processor.processBlock (buffer, midi);
    EXPECT_TRUE (waitFor ([&] { return panel.getNoteLabel().getText() == "C3 G3 E4"; })) << panel.getNoteLabel().getText();
    EXPECT_NEAR (f.param ("baseFreq").getValue(), 130.81, 0.01) << "the lowest note sets the base";

    f.processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::mono);
    EXPECT_TRUE (waitFor ([&] { return mode.getButtonText() == "Mono" && ! mode.getToggleState(); }));
    f.processor.releaseResources();
}

// The Dry and Wet toggles stay inside the view and apart, their boxes and words whole where the room allows, in every
// language and at the smallest, default and largest sizes (the Wet box once ran past the editor's right edge).
TEST (MainView, TheOutputTogglesStayInsideTheViewAndApart)
{
    MainView f;

    for (const auto* language : { "en", "fr", "es", "pt" })
    {
        f.reopenIn (language);

        for (const auto width : { 300, 640, 1000 })
        {
            f.setWidth (width);
            auto& dry = dynamic_cast<skelda::Toggle&> (f.child ("bypassDrySignalWidget"));
            auto& wet = dynamic_cast<skelda::Toggle&> (f.child ("bypassWetSignalWidget"));
            const auto where = juce::String (language) + " at " + juce::String (f.editor->getWidth()) + " wide";

            EXPECT_LT (wet.getRight(), f.main().getWidth()) << where;
            EXPECT_LT (dry.getRight(), wet.getX()) << where;

            if (width >= 640)
            {
                for (auto* t : { &dry, &wet })
                    EXPECT_GE (t->getWidth(), f.editor->getCorvelLookAndFeel().getToggleButtonWidth (t->getButton(), t->getHeight())) << where << ": " << t->getButton().getButtonText();
            }
        }
    }

    f.processor.getLocalisedStringsManager().setLanguage ("en");
}

// A curve's right-click menu has rows a tenth of the curve's height (13 pixels at the default size), whatever margin
// the view adds around the curve so that its edge points show whole.
TEST (MainView, CurveMenuRowsAreATenthOfTheCurvesHeight)
{
    MainView f;
    auto mouse = f.mouse();

    for (const auto width : { 640, 300, 1000 })
    {
        f.setWidth (width);
        auto& view = f.main().getCurveView (CorvelMainComponent::densityView);
        auto& curve = view.getFunctionEditor();
        const auto where = juce::String (width) + " wide";

        mouse.down (curve, curve.getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::rightButtonModifier);
        mouse.up (curve, curve.getLocalBounds().getCentre().toFloat());

        // The menu is the curve's child; its rows are the menu window's children.
        juce::Component::SafePointer<juce::Component> menuWindow;
        ASSERT_TRUE (waitFor ([&] {
            for (auto* c : curve.getChildren())
                if (c->isVisible() && c->getNumChildComponents() > 3)
                    menuWindow = c;
            return menuWindow != nullptr;
        })) << where;

        const auto expected = std::max (10, (int) (0.1f * (float) view.getPlotBounds().getHeight()));
        int items = 0, rowsOfThatHeight = 0;
        for (juce::PopupMenu::MenuItemIterator it (curve.getMenu()); it.next();)
            items += it.getItem().isSeparator ? 0 : 1;
        for (auto* row : menuWindow->getChildren())
            rowsOfThatHeight += row->getHeight() == expected ? 1 : 0;

        EXPECT_GT (items, 3);
        EXPECT_EQ (rowsOfThatHeight, items) << where;
        if (width == 640)
        {
            EXPECT_EQ (expected, 13);
        }

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (waitFor ([&] { return menuWindow == nullptr || ! menuWindow->isShowing(); })) << where;
        EXPECT_TRUE (deliverPostedMessages());
    }
}

namespace
{
    /** Note tuning in Poly, the constraint on, and a block that plays the notes given after releasing the ones held. */
    struct PolyTuning : MainView
    {
        PolyTuning()
        {
            processor.setNoteTuningEnabled (true);
            processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);
            processor.prepareToPlay (48000.0, blockSize);
        }

        ~PolyTuning() { processor.releaseResources(); }

        void play (const std::vector<int>& notes)
        {
            midi.clear();

            for (const auto note : held)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

            for (const auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 1);

            held = notes;
            playSilence();
        }

        juce::Label& names() { return main().getConstraintPanel().getNoteLabel(); }
        std::vector<int> held;
    };
}

// The names say what rings only while the base frequency is the one the notes set: moved by hand or by a preset, it
// leaves them behind, and the next notes name themselves again.
TEST (MainView, TheNotesNamesGoWhenTheBaseFrequencyMovesAwayFromThem)
{
    PolyTuning f;
    auto& base = f.param ("baseFreq");
    f.play ({ 60, 64, 67 });
    ASSERT_TRUE (waitFor ([&] { return f.names().getText() == "C4 E4 G4"; })) << f.names().getText();

    base.setValue (Param::fromEditor, &f.processor.getUndoManager(), base.getValue() + 20.0);
    EXPECT_TRUE (waitFor ([&] { return f.names().getText().isEmpty(); })) << f.names().getText();

    f.play ({ 62, 65, 69 });
    ASSERT_TRUE (waitFor ([&] { return f.names().getText() == "D4 F4 A4"; })) << f.names().getText();
    f.loadFactoryPreset ("Metals and Bells/Church Bell.nvpreset");
    ASSERT_NE (base.getValue(), f.processor.getTunedFrequency()) << "the preset keeps the notes' frequency";
    EXPECT_TRUE (waitFor ([&] { return f.names().getText().isEmpty(); })) << f.names().getText();
}

// However many notes, their names stay inside the knob's ring at a legible width: a chord too long for it shows its
// lowest notes and how many more. A triad shows whole from the default size up. At the smallest size, where the ring
// holds no name legibly, the lowest still shows whole.
TEST (MainView, AChordsNamesStayInsideTheKnobsRing)
{
    PolyTuning f;
    auto& knob = f.main().getConstraintPanel().getFrequencyKnob();

    struct Case
    {
        std::vector<int> notes;
        const char* lowest;
        int width;
        bool whole;
    };

    for (const auto& c : { Case { { 61, 63, 66, 68, 70, 73, 74, 76 }, "C#4", 300, false }, Case { { 61, 63, 66, 68, 70, 73, 74, 76 }, "C#4", 640, false },
                           Case { { 61, 63, 66, 68, 70, 73, 74, 76 }, "C#4", 1000, false }, Case { { 57, 60, 64, 67, 71, 74 }, "A3", 1000, false },
                           Case { { 60, 64, 67 }, "C4", 640, true }, Case { { 60, 64, 67 }, "C4", 1000, true } })
    {
        f.setWidth (c.width);
        f.play (c.notes);
        const auto trace = juce::String (c.width) + " wide, " + juce::String ((int) c.notes.size()) + " notes";
        ASSERT_TRUE (waitFor ([&] { return f.names().getText().startsWith (c.lowest); })) << trace << ": " << f.names().getText();
        EXPECT_EQ (! f.names().getText().contains ("+"), c.whole) << trace << ": " << f.names().getText();

        auto& label = f.names();
        auto& lf = label.getLookAndFeel();
        const auto font = lf.getLabelFont (label);
        const auto text = lf.getLabelBorderSize (label).subtractedFrom (label.getBounds()).toFloat();
        const auto top = text.getCentreY() - 0.5f * font.getHeight();
        const auto centre = knob.getBounds().toFloat().getCentre();
        const auto ring = 0.45f * (float) knob.getWidth();

        if (c.width >= 640)
        {
            EXPECT_LE (centre.getDistanceFrom ({ text.getX(), top }), ring) << trace;
            EXPECT_LE (centre.getDistanceFrom ({ text.getRight(), top }), ring) << trace;
        }

        EXPECT_LE (font.getStringWidthFloat (label.getText()) * label.getMinimumHorizontalScale(), text.getWidth()) << trace << ": dropped its end";
    }
}

// A double-click on the knob resets it to its default, as the tips say; one on the value it shows opens the number for
// typing, and a single click there does nothing.
TEST (MainView, DoubleClickingTheKnobResetsItAndDoubleClickingItsValueTypesOne)
{
    MainView f;
    auto& base = f.param ("baseFreq");
    f.param ("constraintActive").setValue (Param::fromHost, nullptr, 1.0);
    base.setValue (Param::fromHost, nullptr, 300.0);
    ASSERT_TRUE (waitFor ([&] { return f.showsCurrentState(); }));

    auto& knob = f.main().getConstraintPanel().getFrequencyKnob().getSlider();
    juce::Label* value = nullptr;

    for (auto* child : knob.getChildren())
        value = value != nullptr ? value : dynamic_cast<juce::Label*> (child);

    ASSERT_NE (value, nullptr);
    auto mouse = f.mouse();
    const auto onRing = juce::Point<float> (0.5f * (float) knob.getWidth(), 0.08f * (float) knob.getHeight());
    mouse.move (knob, onRing);
    mouse.click (knob, onRing);
    mouse.click (knob, onRing);
    EXPECT_DOUBLE_EQ (base.getValue(), base.defaultValue);

    base.setValue (Param::fromHost, nullptr, 300.0);
    ASSERT_TRUE (waitFor ([&] { return f.showsCurrentState(); }));
    const auto middle = value->getLocalBounds().getCentre().toFloat();
    mouse.time += 2000; // apart from the double-click before
    mouse.move (*value, middle);
    mouse.click (*value, middle);
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (value->isBeingEdited()) << "a single click";

    mouse.click (*value, middle);
    ASSERT_TRUE (waitFor ([&] { return value->isBeingEdited(); }));
    EXPECT_DOUBLE_EQ (base.getValue(), 300.0) << "not reset";

    auto* field = value->getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->setText ("440", true);
    field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitFor ([&] { return std::abs (base.getValue() - 440.0) < 1.0e-3; })) << base.getValue();
}
