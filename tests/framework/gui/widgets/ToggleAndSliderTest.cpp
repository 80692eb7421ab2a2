/*
 * Tests the slider text rules shared by the widgets, then toggles and a two-thumb fader.
 * SkeldaSlider::formatValue prefers a parameter's value texts, then uses the given decimals and
 * suffix, and shows whole numbers with no decimals. nearestThumb chooses which thumb a press
 * grabs. Toggles map a parameter value to on or off, possibly inverted. The widget tests use
 * WidgetFixture's processor and window to check clicks, tooltips, colours, undo steps and host
 * gestures.
 */
#include "framework/gui/widgets/SkeldaSlider.h"
#include "framework/gui/widgets/Toggle.h"
#include "framework/gui/widgets/TwoValueFader.h"
#include "framework/gui/widgets/WidgetFixture.h"

using namespace nv::corvel;

using namespace widget_tests;
using skelda::SkeldaSlider;
using skelda::Toggle;

TEST (SliderText, ValueTextsThenDecimalsThenWholeNumbers)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ScratchFolders folders;
    CorvelProcessor processor;
    auto& set = processor.getParamSet();

    struct Case
    {
        const char* id;
        double value;
        const char* suffix;
        int decimals;
        const char* expected;
    };

    // The boolean parameter's texts turn 1.0 into "on" and 0.2 into "off". dry shows -61 and -60.6
    // as "-inf" and -12.34 as "-12.3 dB". The decimals argument rounds 2.5 to "2.50 sec" and 440.4
    // to "440 Hz". numModes shows whole numbers whatever decimals are asked for, so 199.6 becomes
    // "200 modes". An empty suffix adds no space.
    for (const auto& c : { Case { "constraintActive", 1.0, "", 0, "on" },
                           Case { "constraintActive", 0.2, "", 0, "off" },
                           Case { "dry", -61.0, "dB", 1, "-inf" },
                           Case { "dry", -60.6, "dB", 1, "-inf" },
                           Case { "dry", -12.34, "dB", 1, "-12.3 dB" },
                           Case { "masterDecay", 2.5, "sec", 2, "2.50 sec" },
                           Case { "hipassFreq", 440.4, "Hz", 0, "440 Hz" },
                           Case { "numModes", 200.0, "", 2, "200" },
                           Case { "numModes", 199.6, "modes", 3, "200 modes" },
                           Case { "width", 12.26, "", 1, "12.3" } })
        EXPECT_EQ (SkeldaSlider::formatValue (*set.getParam (c.id), c.value, c.suffix, c.decimals), juce::String (c.expected))
            << c.id << " " << c.value;
}

TEST (SliderText, DecimalOverrideWinsOverTheSlidersOwn)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ScratchFolders folders;
    CorvelProcessor processor;
    // A slider built directly on the width parameter with its own range, decimals and "%" suffix,
    // outside any widget.
    SkeldaSlider slider ("widthSlider", processor.getParamSet().getParam ("width"));
    slider.setRange (0.0, 100.0, 0.1);
    slider.setNumDecimalPlacesToDisplay (1);
    slider.setTextValueSuffix ("%");
    EXPECT_EQ (slider.getTextFromValue (12.5), "12.5 %");
    slider.setDecimalPlacesOverride (3);
    // With the override set to 3, the slider's own setting of 1 decimal is ignored.
    EXPECT_EQ (slider.getTextFromValue (12.5), "12.500 %");
}

TEST (SliderThumbs, NearestThumbTiesGoToTheUpperThumb)
{
    struct Case
    {
        double mouse, lower, upper;
        int thumb;
    };

    // The cases fit a split at the midpoint between the thumbs, with the upper thumb from the
    // midpoint up. Against 20 and 80, 49 picks the lower and 50 the upper. When both thumbs sit at
    // 50, 50 picks the upper and 49 the lower.
    for (const auto& c : { Case { 10.0, 20.0, 80.0, 1 }, Case { 90.0, 20.0, 80.0, 2 }, Case { 49.0, 20.0, 80.0, 1 },
                           Case { 50.0, 20.0, 80.0, 2 }, Case { 50.0, 50.0, 50.0, 2 }, Case { 49.0, 50.0, 50.0, 1 } })
        EXPECT_EQ (SkeldaSlider::nearestThumb (c.mouse, c.lower, c.upper), c.thumb) << c.mouse;
}

TEST (ToggleRules, InvertedTogglesShowOnForLowValues)
{
    struct Case
    {
        double value;
        bool inverted, on;
    };

    // A value of 0.5 counts as on both when the toggle is inverted and when it is not.
    for (const auto& c : { Case { 0.0, false, false }, Case { 1.0, false, true }, Case { 0.5, false, true },
                           Case { 0.0, true, true }, Case { 1.0, true, false }, Case { 0.5, true, true } })
        EXPECT_EQ (Toggle::isOnFor (c.value, c.inverted), c.on) << c.value << " inverted " << c.inverted;

    // Writing always gives 1 or 0, swapped when the toggle is inverted.
    EXPECT_EQ (Toggle::valueFor (true, false), 1.0);
    EXPECT_EQ (Toggle::valueFor (false, false), 0.0);
    EXPECT_EQ (Toggle::valueFor (true, true), 0.0);
    EXPECT_EQ (Toggle::valueFor (false, true), 1.0);
}

TEST (ToggleTest, AnInvertedToggleShowsOnAtZeroAndAClickWritesOne)
{
    WidgetFixture f;
    auto& bypass = f.param ("bypassFilter");
    ASSERT_EQ (bypass.getValue(), 0.0);
    // The toggle takes ownership of the button passed as a raw new; true makes it inverted, so the
    // bypass parameter at 0 shows the button ticked.
    auto& toggle = f.add (new Toggle (f.processor, "bypassFilter", new juce::ToggleButton ("Filter"), true), { 20, 20, 100, 24 });
    toggle.setOnOffTooltips ("filters bypassed", "filters on");
    f.refreshWidgets();
    EXPECT_TRUE (toggle.getButton().getToggleState());

    GestureCounter gestures;
    f.processor.addListener (&gestures);
    f.processor.getUndoManager().clearUndoHistory();
    // The click writes 1 to the parameter. Because the toggle is inverted the button turns
    // unticked, and the tooltip for that state goes on both the toggle and its button.
    f.click (toggle.getButton(), { 10.0f, 12.0f });
    f.processor.removeListener (&gestures);

    EXPECT_EQ (bypass.getValue(), 1.0);
    EXPECT_FALSE (toggle.getButton().getToggleState());
    EXPECT_EQ (toggle.getTooltip(), "filters bypassed");
    EXPECT_EQ (toggle.getButton().getTooltip(), "filters bypassed");
    EXPECT_EQ (gestures.begins, juce::Array<int> { f.hostIndex ("bypassFilter") });
    EXPECT_EQ (gestures.ends, juce::Array<int> { f.hostIndex ("bypassFilter") });

    ASSERT_TRUE (f.processor.getUndoManager().undo());
    EXPECT_EQ (bypass.getValue(), 0.0);
    EXPECT_FALSE (f.processor.getUndoManager().canUndo());
    // Undo changes only the parameter; the button shows the restored 0 after the next refresh.
    f.refreshWidgets();
    EXPECT_TRUE (toggle.getButton().getToggleState());
}

TEST (ToggleTest, ColoursSetOnTheTogglePassToItsButton)
{
    WidgetFixture f;
    auto& toggle = f.add (new Toggle (f.processor, "bypassFilter", new juce::ToggleButton(), false), { 20, 20, 100, 24 });
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::red);
    // A colour set on the toggle is found on its button when looked up by the same colour id.
    EXPECT_EQ (toggle.getButton().findColour (juce::ToggleButton::tickColourId), juce::Colours::red);
}

TEST (TwoValueFaderLayout, SliderOnTopLabelsUnderBothEnds)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> slider, lower, upper;
    };

    // In the cases the slider takes the upper rows, and two labels a third of the width wide sit
    // under its ends. 200 × 50 gives labels 66 wide, with the upper one at 200 - 66 = 134. 100 ×
    // 40 gives 33 and 67. A zero size gives empty rectangles everywhere.
    for (const auto& c : { Case { 200, 50, { 0, 5, 200, 25 }, { 0, 25, 66, 20 }, { 134, 25, 66, 20 } },
                           Case { 100, 40, { 0, 4, 100, 20 }, { 0, 20, 33, 16 }, { 67, 20, 33, 16 } },
                           Case { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } })
    {
        const auto layout = skelda::TwoValueFader::Layout::compute (c.w, c.h);
        EXPECT_EQ (layout.slider, c.slider) << c.w << "x" << c.h;
        EXPECT_EQ (layout.lowerLabel, c.lower) << c.w << "x" << c.h;
        EXPECT_EQ (layout.upperLabel, c.upper) << c.w << "x" << c.h;
    }
}

TEST (TwoValueFaderTest, MovesBothParametersAndTheirLabels)
{
    WidgetFixture f;
    // Each thumb is bound to its own parameter, and labels 0 and 1 show the lower and upper values
    // with units.
    auto& fader = f.add (new skelda::TwoValueFader (f.processor, "hipassFreq", "lowpassFreq", juce::Slider::TwoValueHorizontal), { 20, 20, 300, 60 });
    ASSERT_NE (fader.getLabel (0), nullptr);
    ASSERT_NE (fader.getLabel (1), nullptr);
    EXPECT_EQ (fader.getLabel (0)->getText(), "20 Hz");
    EXPECT_EQ (fader.getLabel (1)->getText(), "20000 Hz");

    fader.getSlider().setMinAndMaxValues (100.0, 5000.0, juce::sendNotificationSync);
    // Moving both thumbs in one call writes both parameters and updates the upper label.
    EXPECT_EQ (f.param ("hipassFreq").getValue(), 100.0);
    EXPECT_EQ (f.param ("lowpassFreq").getValue(), 5000.0);
    EXPECT_EQ (fader.getLabel (1)->getText(), "5000 Hz");

    // Typing the value a thumb already has changes nothing; another value moves that thumb.
    fader.getLabel (0)->setText ("100", juce::sendNotificationSync);
    EXPECT_EQ (f.param ("hipassFreq").getValue(), 100.0);
    fader.getLabel (0)->setText ("250", juce::sendNotificationSync);
    EXPECT_EQ (f.param ("hipassFreq").getValue(), 250.0);
    EXPECT_EQ (fader.getLabel (0)->getText(), "250 Hz");
}

// Typing a cut-off is an edit as a drag is: one undo step and one host gesture each, on that thumb's parameter alone.
TEST (TwoValueFaderTest, EachTypedValueIsOneUndoStepAndOneHostGesture)
{
    WidgetFixture f;
    auto& fader = f.add (new skelda::TwoValueFader (f.processor, "hipassFreq", "lowpassFreq", juce::Slider::TwoValueHorizontal), { 20, 20, 300, 60 });
    auto& undo = f.processor.getUndoManager();
    undo.clearUndoHistory();
    GestureCounter gestures;
    f.processor.addListener (&gestures);

    fader.getLabel (0)->setText ("250", juce::sendNotificationSync);
    fader.getLabel (1)->setText ("8000", juce::sendNotificationSync);
    fader.getLabel (1)->setText ("8000", juce::sendNotificationSync); // the value it has: no edit
    f.processor.removeListener (&gestures);

    // One gesture each for hipassFreq and then lowpassFreq; the repeated "8000" adds neither a
    // gesture nor an undo step.
    const juce::Array<int> both { f.hostIndex ("hipassFreq"), f.hostIndex ("lowpassFreq") };
    EXPECT_EQ (gestures.begins, both);
    EXPECT_EQ (gestures.ends, both);
    EXPECT_EQ (f.param ("lowpassFreq").getValue(), 8000.0);

    ASSERT_TRUE (undo.undo());
    // The first undo reverses only the lowpass edit, and the second reverses the hipass edit,
    // leaving nothing to undo.
    EXPECT_EQ (f.param ("lowpassFreq").getValue(), 20000.0);
    EXPECT_EQ (f.param ("hipassFreq").getValue(), 250.0) << "one step undoes one typed value";
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (f.param ("hipassFreq").getValue(), 20.0);
    EXPECT_FALSE (undo.canUndo());
}
