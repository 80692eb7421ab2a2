/*
 * Checks the thumb radius that the plugin look-and-feel derives from a slider's style and size. It
 * also checks that a slider inside a two-value fader gets twice the radius of a bare slider of the
 * same size. The second test builds a real processor, so it first points the XDG config and data
 * folders into a fresh temporary folder, where anything the processor reads or writes then lands.
 */
#include "framework/gui/widgets/TwoValueFader.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "processor/CorvelProcessor.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

TEST (ThumbRadius, RoundedOddShareOfTheShortSideByStyle)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel lnf;

    struct Case
    {
        juce::Slider::SliderStyle style;
        int width, height, expected;
    };

    using S = juce::Slider;
    // By the traced numbers, vertical styles take 0.12 of the short side and the other styles
    // 0.178; the result is rounded and then raised by one when even, so each radius is odd. A
    // zero-size slider therefore gets 0 raised to 1.
    const Case cases[] = {
        { S::LinearVertical, 40, 200, 5 }, // 4.8 -> 5
        { S::LinearVertical, 50, 300, 7 }, // 6 is even -> 7
        { S::LinearBarVertical, 100, 100, 13 }, // 12 -> 13
        { S::TwoValueVertical, 30, 100, 5 }, // 3.6 -> 4 -> 5
        { S::ThreeValueVertical, 200, 75, 9 }, // 9
        { S::LinearHorizontal, 200, 40, 7 }, // 7.12 -> 7
        { S::LinearHorizontal, 200, 45, 9 }, // 8.01 -> 8 -> 9
        { S::TwoValueHorizontal, 300, 50, 9 }, // 8.9 -> 9
        { S::RotaryHorizontalVerticalDrag, 80, 80, 15 }, // 14.24 -> 14 -> 15
        { S::Rotary, 0, 0, 1 },
    };

    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setSize (c.width, c.height);
        slider.setLookAndFeel (&lnf);
        EXPECT_EQ (lnf.getSliderThumbRadius (slider), c.expected) << "style " << (int) c.style << " " << c.width << "x" << c.height;
        slider.setLookAndFeel (nullptr);
    }
}

TEST (ThumbRadius, IsDoubledInsideTheTwoValueFader)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto root = juce::File::createTempFile ("corvel-lnf");
    root.createDirectory();
    const testing_support::ScopedEnvironment environment ({ { "XDG_CONFIG_HOME", (root.getFullPathName() + "/config").toStdString() },
                                                            { "XDG_DATA_HOME", (root.getFullPathName() + "/data").toStdString() },
                                                            { "XDG_DATA_DIRS", (root.getFullPathName() + "/system").toStdString() } });
    {
        CorvelProcessor processor;
        CorvelLookAndFeel lnf;

        // The fader wraps an inner slider tied to two processor parameters, and the radius is
        // compared for that inner slider.
        skelda::TwoValueFader fader (processor, "hipassFreq", "lowpassFreq", juce::Slider::TwoValueHorizontal);
        fader.setLookAndFeel (&lnf);
        fader.setSize (300, 100);

        auto& inner = fader.getSlider();
        juce::Slider alone (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        // The bare slider has the same style and size, so the fader as parent is the only
        // difference.
        alone.setSize (inner.getWidth(), inner.getHeight());

        ASSERT_GT (inner.getHeight(), 0);
        EXPECT_EQ (lnf.getSliderThumbRadius (inner), 2 * lnf.getSliderThumbRadius (alone));
        // With the last flag true, 300 by 50 gives the 9 of the first test's TwoValueHorizontal
        // case, doubled to 18.
        EXPECT_EQ (CorvelLookAndFeel::computeThumbRadius (juce::Slider::TwoValueHorizontal, 300, 50, true), 18);

        fader.setLookAndFeel (nullptr);
    }
    // The folder is removed after the inner block, once the processor and the fader are gone.
    root.deleteRecursively();
}
