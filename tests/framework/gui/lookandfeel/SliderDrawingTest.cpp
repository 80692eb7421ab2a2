/*
 * Renders sliders drawn by the plugin look-and-feel into images and checks pixel colours at chosen
 * points, so the tests rest on where things are drawn rather than on how. One helper snapshots a
 * component and another looks for a colour within a small square around a point. The colour match
 * uses a per-channel tolerance so that antialiased edges still match. Each test sets the
 * look-and-feel on its slider and clears it again before the slider and the look-and-feel are
 * destroyed.
 */
#include "plugin/gui/CorvelLookAndFeel.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

namespace
{
    juce::Image render (juce::Component& c)
    {
        // The true argument includes child components, and scale 1.0f keeps one image pixel per
        // component pixel, so the coordinates in the tests map directly onto the image.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    bool near (juce::Colour a, juce::Colour b)
    {
        // Each channel must differ by less than 24 out of 255; alpha is not compared, so a faded
        // pixel can still match.
        return std::abs (a.getRed() - b.getRed()) < 24 && std::abs (a.getGreen() - b.getGreen()) < 24 && std::abs (a.getBlue() - b.getBlue()) < 24;
    }

    // Whether any pixel within r of p has roughly the colour.
    bool colourAround (const juce::Image& image, juce::Point<float> p, juce::Colour colour, int r = 2)
    {
        // With r = 2 this scans a 5 by 5 square of 25 pixels; r = 0 tests only the single rounded
        // pixel.
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (near (image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy), colour))
                    return true;
        return false;
    }
} // namespace

TEST (SliderDrawing, KnobRingShowsTheValueInTheFillAndTheRestInTheTrack)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel lnf;

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lnf);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    // The arc runs clockwise from 1.25 pi to 2.75 pi, so value 0.5 maps to 1.25 pi + 0.5 × 1.5 pi
    // = 2 pi, which is straight up.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setSize (101, 101);

    const auto image = render (knob);
    const auto fill = lnf.findColour (skelda::colourIds::fill), track = lnf.findColour (skelda::colourIds::track);
    const auto centre = juce::Point<float> (50.5f, 50.5f);
    // The ring is expected at 45 percent of the 100-pixel size from the centre of the 101 by 101
    // component, which is 45 pixels out.
    const auto radius = 0.45f * 100.0f;
    auto onRing = [&] (float angle) { return centre.getPointOnCircumference (radius, angle); };

    // Half way: the left side of the ring (before the pointer) is filled, the right side (after it) is track.
    EXPECT_TRUE (colourAround (image, onRing (juce::MathConstants<float>::pi * 1.5f), fill)) << "value arc";
    EXPECT_TRUE (colourAround (image, onRing (juce::MathConstants<float>::pi * 2.5f), track)) << "rest of the ring";
    EXPECT_FALSE (colourAround (image, onRing (juce::MathConstants<float>::pi * 2.5f), fill)) << "no fill past the value";

    knob.setEnabled (false);
    const auto disabled = render (knob);
    // A single pixel is read here instead of calling colourAround, because alpha is what is
    // checked and colourAround ignores alpha.
    const auto faded = disabled.getPixelAt (juce::roundToInt (onRing (juce::MathConstants<float>::pi * 1.5f).x), juce::roundToInt (onRing (juce::MathConstants<float>::pi * 1.5f).y));
    EXPECT_LT (faded.getAlpha(), 200) << "a disabled knob is drawn at half alpha";

    knob.setLookAndFeel (nullptr);
}

TEST (SliderDrawing, LinearFillStartsWhereTheSliderPropertiesSay)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel lnf;
    const auto fill = lnf.findColour (skelda::colourIds::fill);

    struct Case
    {
        const char* property;
        bool fillNearStart, fillNearEnd;
    };

    // Value at 0.75 on a 300-wide horizontal slider.
    for (const auto& c : { Case { "", true, false }, Case { "reversed", false, true }, Case { "centered", false, false }, Case { "thumbOnly", false, false } })
    {
        // Each case builds a fresh slider, so a property set in one case cannot carry into the
        // next.
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lnf);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.75);
        slider.setSize (300, 40);
        if (juce::String (c.property).isNotEmpty())
            slider.getProperties().set (c.property, true);

        const auto image = render (slider);
        // Row 20 is the vertical middle of the 40-pixel-high slider, where the track runs.
        const float y = 20.0f;

        // Radius 0 checks exactly one pixel: x 30 lies near the minimum end, x 285 near the
        // maximum end, and x 190 between the start and the 0.75 position.
        EXPECT_EQ (colourAround (image, { 30.0f, y }, fill, 0), c.fillNearStart) << c.property;
        EXPECT_EQ (colourAround (image, { 285.0f, y }, fill, 0), c.fillNearEnd) << c.property;
        // By these expectations only the default and centered sliders fill x 190. The reversed
        // slider fills toward the end instead, and the thumbOnly slider draws no fill at all.
        EXPECT_EQ (colourAround (image, { 190.0f, y }, fill, 0), juce::String (c.property) != "thumbOnly" && juce::String (c.property) != "reversed") << c.property;

        slider.setLookAndFeel (nullptr);
    }
}

// At every angle the knob's pointer stops short of the value the knob shows inside its ring.
TEST (SliderDrawing, TheKnobsPointerNeverCrossesItsValue)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    CorvelLookAndFeel lnf;

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
    knob.setLookAndFeel (&lnf);
    // The text box is given zero size, so the box bounds checked below come from the
    // look-and-feel's own layout, which the assertion requires to be non-empty.
    knob.setTextBoxStyle (juce::Slider::TextBoxRight, false, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setSize (101, 101);

    // Only the knob's own drawing: the value's label hidden, its box left empty.
    for (auto* child : knob.getChildren())
        child->setVisible (false);

    const auto box = lnf.getSliderLayout (knob).textBoxBounds;
    ASSERT_FALSE (box.isEmpty());

    // The values run from 0 to 1 in 21 steps of 0.05, sweeping the pointer over the whole arc.
    for (int step = 0; step <= 20; ++step)
    {
        knob.setValue (step / 20.0);
        const auto image = render (knob);
        int drawn = 0;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (drawn, 0) << "value " << step / 20.0;
    }

    // The pointer still shows where the box leaves room: straight up.
    knob.setValue (0.5);
    // At value 0.5 the pointer points up, so a point 30 pixels above the centre must carry the
    // thumb colour.
    EXPECT_TRUE (colourAround (render (knob), { 50.5f, 50.5f - 0.3f * 100.0f }, lnf.findColour (juce::Slider::thumbColourId)));
    knob.setLookAndFeel (nullptr);
}
