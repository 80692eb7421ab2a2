/*
 * Tests a fader widget bound by id to a processor parameter, through WidgetFixture's real
 * processor and desktop window. Two static rules come first: display decimals derived from the
 * parameter step, and snapping near-zero values to zero. The widget tests cover naming and range,
 * one drag making one undo step and one host gesture, values set from other threads appearing only
 * after refreshWidgets, default reset, locking, click interception when disabled, and value texts.
 */
#include "framework/gui/widgets/Fader.h"
#include "framework/gui/widgets/WidgetFixture.h"

#include <thread>

using namespace widget_tests;
using skelda::Fader;

TEST (FaderRules, DecimalsFollowTheParameterStep)
{
    struct Case
    {
        double interval;
        int decimals;
    };

    // The cases pin down which steps get decimals: 0.01 → 2, 0.1 → 1 and 0.001 → 3, while 0.5,
    // 0.25, 1, 5 and a zero step all give 0.
    for (const auto& c : { Case { 0.01, 2 }, Case { 1.0, 0 }, Case { 0.5, 0 }, Case { 0.1, 1 }, Case { 0.001, 3 }, Case { 0.25, 0 }, Case { 5.0, 0 }, Case { 0.0, 0 } })
        EXPECT_EQ (Fader::decimalsForInterval (c.interval), c.decimals) << c.interval;
}

TEST (FaderRules, ValuesWithinATenthOfAStepOfZeroBecomeZero)
{
    struct Case
    {
        double value, interval, expected;
    };

    // The threshold is a tenth of the step: with step 0.1 anything within 0.01 of zero, in either
    // direction, becomes 0 and 0.011 stays. With step 1, 0.05 snaps to 0 while -0.5 and 3 stay.
    for (const auto& c : { Case { 0.009, 0.1, 0.0 }, Case { -0.009, 0.1, 0.0 }, Case { 1.0e-14, 0.1, 0.0 }, Case { 0.011, 0.1, 0.011 },
                           Case { -0.5, 1.0, -0.5 }, Case { 0.05, 1.0, 0.0 }, Case { 3.0, 1.0, 3.0 } })
        EXPECT_EQ (Fader::snapToZero (c.value, c.interval), c.expected) << c.value << " step " << c.interval;
}

struct FaderTest : WidgetFixture
{
    Fader& addFader (const juce::String& id)
    {
        // Ownership passes to the fixture, which deletes the widget on teardown; every fader is
        // horizontal and placed at the same bounds.
        return add (new Fader (processor, id, juce::Slider::LinearHorizontal), { 20, 20, 200, 30 });
    }
};

TEST (FaderTest, IsNamedAfterItsParameterAndShowsItsRange)
{
    FaderTest f;
    auto& fader = f.addFader ("masterDecay");
    // Names are built from the parameter id with "Widget" and "Slider" appended; suffix, decimals,
    // range and skew all come from the parameter.
    EXPECT_EQ (fader.getName(), "masterDecayWidget");
    EXPECT_EQ (fader.getSlider().getName(), "masterDecaySlider");
    EXPECT_EQ (fader.getSlider().getTextValueSuffix(), "sec");
    EXPECT_EQ (fader.getSlider().getNumDecimalPlacesToDisplay(), 2);
    EXPECT_DOUBLE_EQ (fader.getSlider().getMinimum(), 0.1);
    EXPECT_DOUBLE_EQ (fader.getSlider().getMaximum(), 10.0);
    EXPECT_DOUBLE_EQ (fader.getSlider().getSkewFactor(), f.param ("masterDecay").skew);
}

TEST (FaderTest, OneDragIsOneUndoStepAndOneHostGesture)
{
    FaderTest f;
    auto& fader = f.addFader ("width");
    auto& width = f.param ("width");
    f.refreshWidgets();
    GestureCounter gestures;
    f.processor.addListener (&gestures);
    f.processor.getUndoManager().clearUndoHistory();

    // With the default four steps the pointer moves 40 → 67.5 → 95 → 122.5 → 150 with the button
    // held, then releases at 150.
    f.drag (fader.getSlider(), { 40.0f, 15.0f }, { 150.0f, 15.0f });
    f.processor.removeListener (&gestures);

    EXPECT_GT (width.getValue(), 20.0);
    EXPECT_FLOAT_EQ ((float) width.getValue(), (float) fader.getSlider().getValue()) << "parameters hold floats";
    EXPECT_EQ (gestures.begins, juce::Array<int> { f.hostIndex ("width") });
    EXPECT_EQ (gestures.ends, juce::Array<int> { f.hostIndex ("width") });
    EXPECT_FALSE (fader.isDraggingSlider());

    // The widget's own edit is not echoed back through the refresh.
    EXPECT_FALSE (fader.takeUpdateFlag());

    auto& undo = f.processor.getUndoManager();
    ASSERT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ (width.getValue(), 0.0);
    // A single undo brings width back to 0 and nothing is left to undo, so the whole drag was
    // recorded as one step.
    EXPECT_FALSE (undo.canUndo());
}

TEST (FaderTest, AutomationFromAnotherThreadShowsAfterTheRefresh)
{
    FaderTest f;
    auto& fader = f.addFader ("width");
    auto& width = f.param ("width");
    f.refreshWidgets();

    std::thread host ([&width] { width.setValue (skelda::Param::fromHost, nullptr, 42.0); });
    host.join();

    // The setter runs on another thread, so the slider keeps its old value and the widget only
    // raises its update flag.
    EXPECT_DOUBLE_EQ (fader.getSlider().getValue(), 0.0) << "nothing is drawn from the changing thread";
    EXPECT_TRUE (fader.isUpdatePending());

    f.refreshWidgets();
    EXPECT_DOUBLE_EQ (fader.getSlider().getValue(), 42.0);
    // The refresh copies 42 into the slider and takes the flag, so nothing is left pending.
    EXPECT_FALSE (fader.isUpdatePending());
}

TEST (FaderTest, AValueAHairFromZeroIsStoredAsExactlyZero)
{
    FaderTest f;
    auto& fader = f.addFader ("dry");
    auto& dry = f.param ("dry");
    dry.setValue (skelda::Param::fromHost, nullptr, 5.0);
    f.refreshWidgets();

    fader.getSlider().setValue (0.004, juce::sendNotificationSync);
    // 0.004 is within a tenth of the parameter's step of zero and is stored as exactly 0, and as
    // positive zero rather than -0.
    EXPECT_EQ (dry.getValue(), 0.0);
    EXPECT_FALSE (std::signbit (dry.getValue()));
}

TEST (FaderTest, DoubleClickOrAltClickReturnsToTheDefault)
{
    for (const bool alt : { false, true })
    {
        FaderTest f;
        auto& fader = f.addFader ("masterDecay");
        auto& decay = f.param ("masterDecay");
        decay.setValue (skelda::Param::fromHost, nullptr, 7.5);
        f.refreshWidgets();
        GestureCounter gestures;
        f.processor.addListener (&gestures);

        auto& slider = fader.getSlider();
        // Clicks land where the thumb sits for 7.5, so the value comes from the reset rule rather
        // than from where the click fell.
        const auto at = juce::Point<float> ((float) slider.getPositionOfValue (7.5), 15.0f);

        if (alt)
        {
            // Components read keyboard modifiers from the global state, not from the mouse event.
            const juce::ScopedValueSetter<juce::ModifierKeys> altHeld (juce::ModifierKeys::currentModifiers, juce::ModifierKeys (juce::ModifierKeys::altModifier));
            // The alt flag goes both into the global modifiers, for the length of this block only,
            // and into the mouse event itself.
            f.click (slider, at, juce::ModifierKeys::altModifier);
        }
        else
        {
            f.click (slider, at);
            f.click (slider, at);
        }

        f.processor.removeListener (&gestures);
        EXPECT_DOUBLE_EQ (decay.getValue(), decay.defaultValue) << (alt ? "alt-click" : "double-click");
        // The reset may or may not open a host gesture, but every one it begins must also end.
        EXPECT_EQ (gestures.begins.size(), gestures.ends.size());
    }
}

TEST (FaderTest, LockingTheParameterDisablesTheFaderUntilUnlocked)
{
    FaderTest f;
    auto& fader = f.addFader ("width");
    auto& width = f.param ("width");

    std::thread other ([&width] { width.setLocked (true); });
    other.join();
    // Locking from another thread does not touch the component, which changes only when
    // refreshWidgets runs on the message thread.
    EXPECT_TRUE (fader.isEnabled()) << "enablement changes on the message thread only";

    f.refreshWidgets();
    EXPECT_FALSE (fader.isEnabled());

    width.setLocked (false);
    f.refreshWidgets();
    EXPECT_TRUE (fader.isEnabled());
}

TEST (FaderTest, ADisabledFaderLetsClicksThroughToItselfAndRestoresThemWhenEnabled)
{
    FaderTest f;
    auto& fader = f.addFader ("width");
    auto& slider = fader.getSlider();
    // Click interception is set to (self on, children off) first, so the test can check that
    // enabling restores exactly those settings.
    slider.setInterceptsMouseClicks (true, false);

    fader.setEnabled (false);
    bool self = true, children = true;
    slider.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    fader.setEnabled (true);
    slider.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);

    // A disabled parent counts too.
    f.window.setEnabled (false);
    slider.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    f.window.setEnabled (true);
    slider.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
}

TEST (FaderTest, ShowsValueTextsInsteadOfNumbers)
{
    FaderTest f;
    auto& dry = f.addFader ("dry");
    auto& base = f.addFader ("baseFreq");
    // A parameter's value texts replace the number ("-inf" for -61 dB); other values get the
    // parameter's decimals and unit, and the two frequencies show different decimal counts.
    EXPECT_EQ (dry.getSlider().getTextFromValue (-61.0), "-inf");
    EXPECT_EQ (dry.getSlider().getTextFromValue (-12.34), "-12.3 dB");
    EXPECT_EQ (base.getSlider().getTextFromValue (1000.0), "1000 Hz");
    EXPECT_EQ (base.getSlider().getTextFromValue (440.0), "440.0 Hz");
}
