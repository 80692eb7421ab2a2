/*
 * Implements the framework's flat look-and-feel. A colour table is applied in the constructor, and
 * theme and accent colours can be laid over it later. Sizes are derived as fractions of component
 * dimensions and held above legibility floors, while hover, press and frozen states adjust colours
 * and sizes. Slider value boxes are SliderLabelComp labels that pass mouse gestures on to a rotary
 * parent. getSliderLayout places boxes left at 0 x 0 inside the slider, and drawRotarySlider reads
 * that layout back to stop its pointer short of the box.
 */
#include "framework/lookandfeel/SkeldaFlatLookAndFeel.h"

#include "framework/gui/tips/TooltipDisplayComponent.h"
#include "framework/lookandfeel/ColourFallbacks.h"
#include "framework/lookandfeel/Contrast.h"
#include "framework/lookandfeel/Legibility.h"
#include "framework/lookandfeel/ThemeColourTable.h"

#include <cmath>
#include <limits>
#include <utility>

namespace skelda
{
    namespace
    {
        // The flat style's refinements of the framework defaults.
        const std::pair<int, juce::uint32> flatColours[] = {
            { juce::TextButton::textColourOnId, 0xffaa8800 },
            { juce::TextButton::textColourOffId, 0xffd0d0d0 },
            { juce::TextButton::buttonColourId, 0xff1f1f1f },
            { juce::TextButton::buttonOnColourId, 0xff2a2a2a },
            { colourIds::tickBoxOuter, 0xff333333 },
            { colourIds::track, 0xff1a1a1a },
            { colourIds::trackSecond, 0xff262626 },
            { colourIds::fill, 0xffaa8800 },
            { colourIds::frozenFill, 0xff0088ee },
            { colourIds::headerBackground, 0xffaa8800 },
            { juce::ToggleButton::textColourId, 0xffc8c8c8 },
            { juce::ToggleButton::tickColourId, 0xffaa8800 },
            { juce::Slider::thumbColourId, 0xffe0e0e0 },
            { juce::Slider::textBoxTextColourId, 0xffc8c8c8 },
            { juce::Slider::textBoxOutlineColourId, 0x00000000 },
            { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
            { juce::Label::textColourId, 0xffc8c8c8 },
            { juce::ComboBox::backgroundColourId, 0xff191919 },
            { juce::ComboBox::outlineColourId, 0x00000000 },
            { juce::ComboBox::arrowColourId, 0xffaa8800 },
            { juce::TabbedButtonBar::tabOutlineColourId, 0x00000000 },
            { juce::TabbedButtonBar::tabTextColourId, 0xff8a8a8a },
            { juce::TabbedButtonBar::frontTextColourId, 0xffaa8800 },
            { colourIds::filledPathButtonOn, 0xffaa8800 },
            { colourIds::filledPathButtonOff, 0xff444444 },
            { colourIds::filledPathButtonOffOver, 0xff808080 }
        };

        // Vertical styles get the smaller thumb ratio in getSliderThumbRadius; horizontal, bar and
        // rotary styles all take the larger one.
        bool isVerticalStyle (juce::Slider::SliderStyle s)
        {
            return s == juce::Slider::LinearVertical || s == juce::Slider::LinearBarVertical
                   || s == juce::Slider::TwoValueVertical || s == juce::Slider::ThreeValueVertical;
        }
    } // namespace

    //==============================================================================
    SkeldaFlatLookAndFeel::SliderLabelComp::SliderLabelComp()
        : juce::Label ({}, {})
    {
    }

    // Returns the parent only when it is a rotary slider, so a linear slider's box keeps its own
    // mouse handling and only knob boxes pass gestures on.
    juce::Slider* SkeldaFlatLookAndFeel::SliderLabelComp::getRotarySlider() const
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (getParentComponent()))
            if (slider->isRotary())
                return slider;

        return nullptr;
    }

    // Events are re-based to the slider's coordinates, so a drag that starts on the value text
    // turns the knob as a drag on the knob would.
    void SkeldaFlatLookAndFeel::SliderLabelComp::mouseDown (const juce::MouseEvent& e)
    {
        if (auto* slider = getRotarySlider())
            slider->mouseDown (e.getEventRelativeTo (slider));
    }

    void SkeldaFlatLookAndFeel::SliderLabelComp::mouseDrag (const juce::MouseEvent& e)
    {
        if (auto* slider = getRotarySlider())
            slider->mouseDrag (e.getEventRelativeTo (slider));
    }

    void SkeldaFlatLookAndFeel::SliderLabelComp::mouseUp (const juce::MouseEvent& e)
    {
        if (auto* slider = getRotarySlider())
            slider->mouseUp (e.getEventRelativeTo (slider));
    }

    void SkeldaFlatLookAndFeel::SliderLabelComp::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // A double-click types a value; a click does not, for a knob's value is where a drag of the knob starts.
        if (isEditable() && SkeldaLookAndFeel::isEnabledWithParents (*this) && ! e.mods.isPopupMenu() && ! e.mods.isCtrlDown())
            showEditor();
    }

    void SkeldaFlatLookAndFeel::SliderLabelComp::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        if (auto* slider = getRotarySlider())
            slider->mouseWheelMove (e.getEventRelativeTo (slider), wheel);
    }

    // The editor loses its border and gets a top indent of half the spare height, so typed text
    // sits where the label's text was: a 20-pixel box with a 12-pixel font gets an indent of 4.
    // jmax keeps a font taller than the box from giving a negative indent.
    juce::TextEditor* SkeldaFlatLookAndFeel::SliderLabelComp::createEditorComponent()
    {
        auto* textEditor = juce::Label::createEditorComponent();
        const auto fontHeight = getLookAndFeel().getLabelFont (*this).getHeight();

        textEditor->setBorder ({});
        textEditor->setIndents (0, juce::jmax (0, juce::roundToInt ((getHeight() - fontHeight) * 0.5f)));
        textEditor->setJustification (getJustificationType());
        return textEditor;
    }

    //==============================================================================
    SkeldaFlatLookAndFeel::SkeldaFlatLookAndFeel()
    {
        // Set in the constructor, so applyThemeColours and setAccentColour, when called later,
        // override these entries for any id they share.
        for (const auto& [id, argb] : flatColours)
            setColour (id, juce::Colour (argb));
    }

    void SkeldaFlatLookAndFeel::applyThemeColours (int themeIndex)
    {
        // Every table entry is written; any index other than ThemeColourTable::light takes the
        // entry's dark value.
        for (const auto& entry : ThemeColourTable::getEntries())
            setColour (entry.colourId, juce::Colour (themeIndex == ThemeColourTable::light ? entry.light : entry.dark));
    }

    void SkeldaFlatLookAndFeel::setAccentColour (juce::Colour accent)
    {
        // One accent colour is written to five ids: the menu highlight text, the value fill, the
        // header background, text buttons' on-text and the extra accent.
        for (auto id : { (int) juce::PopupMenu::highlightedTextColourId, fillColourId, headerBackgroundColourId, (int) juce::TextButton::textColourOnId, accentExtraColourId })
            setColour (id, accent);
    }

    //==============================================================================
    void SkeldaFlatLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted, bool down)
    {
        // Hover brightens by up to 0.12, and a press then darkens the result by 0.15.
        const auto hover = juce::jmax (getHoverAmount (button), highlighted ? 1.0f : 0.0f);
        auto colour = background.brighter (0.12f * hover);
        if (down)
            colour = colour.darker (0.15f);

        // A disabled button keeps its box: its words dim against it instead (getButtonTextColour).
        const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (colour);
        // The corner radius is 15% of the inset height, capped at 3: a 14-pixel button's 13-pixel
        // box gets 1.95, and from 21 pixels up the radius stays at 3.
        g.fillRoundedRectangle (bounds, juce::jmin (3.0f, bounds.getHeight() * 0.15f));
    }

    juce::Colour SkeldaFlatLookAndFeel::getButtonTextColour (juce::TextButton& button)
    {
        const auto on = button.getToggleState();
        auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

        // An off button's text moves halfway towards the on colour at full hover.
        if (! on)
            colour = colour.interpolatedWith (button.findColour (juce::TextButton::textColourOnId), 0.5f * getHoverAmount (button));

        // Disabled words are dimmed towards the box colour that matches the toggle state (on or
        // off), not faded by alpha.
        if (isEnabledWithParents (button))
            return colour;

        // Half their alpha left the words of a disabled button unreadable on a grey box.
        return contrast::dimmed (colour, button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId), contrast::smallText);
    }

    void SkeldaFlatLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        g.setColour (getButtonTextColour (button));
        g.setFont (getTextButtonFont (button, button.getHeight()));

        // The side margin is a quarter of the height, capped at 4. The text may squeeze across to
        // 0.8 of its width on its single line before it is cut short.
        const int margin = juce::jmin (4, button.getHeight() / 4);
        g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (margin, 0), juce::Justification::centred, 1, 0.8f);
    }

    void SkeldaFlatLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
    {
        const auto h = (float) button.getHeight();
        // The tick box is 70% of the height, capped at 22, placed 4 pixels from the left and
        // centred vertically. The text starts 1.3 box widths plus 4 pixels in: a 20-pixel button
        // gets a 14-pixel box at y 3 and text at x 22.
        const auto side = juce::jmin (22.0f, 0.7f * h);

        drawTickBox (g, button, 4.0f, (h - side) * 0.5f, side, side, button.getToggleState(), isEnabledWithParents (button), highlighted, down);

        if (button.getButtonText().isNotEmpty())
        {
            g.setColour (halfIfDisabled (button.findColour (juce::ToggleButton::textColourId), isEnabledWithParents (button)));
            g.setFont (getRegularFont().withHeight (legibility::textHeight (0.6f * h)));

            const int textX = juce::roundToInt (1.3f * side) + 4;
            // Up to ten lines are allowed, so a long label wraps instead of shrinking to one line.
            g.drawFittedText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft (textX).withTrimmedRight (2), juce::Justification::centredLeft, 10);
        }
    }

    void SkeldaFlatLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool ticked, bool enabled, bool, bool)
    {
        // JUCE's highlight and press flags are ignored here; the press animation amount grows the
        // tick instead.
        drawFlatTickBox (g, c, { x, y, w, h }, ticked, enabled, getPressProgress (c));
    }

    void SkeldaFlatLookAndFeel::drawFlatTickBox (juce::Graphics& g, juce::Component& c, juce::Rectangle<float> box, bool ticked, bool enabled, float onAmount)
    {
        const auto side = juce::jmin (box.getWidth(), box.getHeight());
        box = box.withSizeKeepingCentre (side, side);
        const auto corner = side / 8.0f;

        // Three nested rounded squares in the outer, second-track and track shades, each inset by
        // 8% of the side per edge: a 20-pixel box steps through 20, 16.8 and 13.6.
        const int shades[] = { tickBoxOuterColourId, trackSecondColourId, trackColourId };
        auto square = box;

        for (auto id : shades)
        {
            g.setColour (halfIfDisabled (c.findColour (id), enabled));
            g.fillRoundedRectangle (square, corner);
            square = square.reduced (side * 0.08f);
        }

        if (ticked)
        {
            auto fill = c.findColour (isFrozen (c) ? frozenFillColourId : fillColourId);
            // The tick grows from 30% of the side at onAmount 0 to 50% at 1, with out-of-range
            // amounts clamped. Frozen components tick in the frozen colour.
            const auto inner = side * (0.3f + 0.2f * juce::jlimit (0.0f, 1.0f, onAmount));

            g.setColour (halfIfDisabled (fill, enabled));
            g.fillRoundedRectangle (box.withSizeKeepingCentre (inner, inner), corner * 0.6f);
        }
    }

    //==============================================================================
    juce::Font SkeldaFlatLookAndFeel::getLabelFont (juce::Label& label)
    {
        const auto& props = label.getProperties();
        const auto scale = (float) (double) props.getWithDefault ("fontScale", 1.0);

        // Labels inside a slider keep their own font and change only its height, taken from the
        // label's width instead of its height when the vertical property is set.
        if (label.findParentComponentOfClass<juce::Slider>() != nullptr)
        {
            const auto side = (bool) props.getWithDefault ("vertical", false) ? label.getWidth() : label.getHeight();
            return label.getFont().withHeight (legibility::textHeight (0.7f * scale * (float) side));
        }

        // Tooltip labels use 60% of their height and other labels 70%, bold when the bold property
        // is set; each is multiplied by fontScale and floored.
        if (label.findParentComponentOfClass<TooltipDisplayComponent>() != nullptr)
            return label.getFont().withHeight (legibility::textHeight (0.6f * scale * (float) label.getHeight()));

        const auto& font = (bool) props.getWithDefault ("bold", false) ? getBoldFont() : getRegularFont();
        return font.withHeight (legibility::textHeight (0.7f * scale * (float) label.getHeight()));
    }

    juce::BorderSize<int> SkeldaFlatLookAndFeel::getLabelBorderSize (juce::Label& label)
    {
        // A value box's side margins give way to a value that would not fit (a narrow fader at the smallest sizes)
        // before its text is squeezed or cut; a value that fits keeps them.
        auto border = label.getBorderSize();

        // Only slider value boxes shrink their margins. With 6-pixel margins, 10 spare pixels give
        // margins of 5 each, and 1 spare pixel (or fewer) gives 1 each.
        if (dynamic_cast<SliderLabelComp*> (&label) != nullptr)
        {
            const auto spare = label.getWidth() - getLabelFont (label).getStringWidth (label.getText());

            if (spare < border.getLeftAndRight())
            {
                const auto side = juce::jmax (1, spare / 2);
                border = { border.getTop(), juce::jmin (side, border.getLeft()), border.getBottom(), juce::jmin (side, border.getRight()) };
            }
        }

        return border;
    }

    //==============================================================================
    void SkeldaFlatLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        const juce::Rectangle<float> bounds ((float) x, (float) y, (float) width, (float) height);

        // Bars are a flat track with a value fill running from the left edge to the position, or
        // for vertical bars from the position down to the bottom; no thumb is drawn.
        if (slider.isBar())
        {
            g.setColour (halfIfDisabled (slider.findColour (trackColourId), isEnabledWithParents (slider)));
            g.fillRect (bounds);
            g.setColour (getValueFillColour (slider));
            g.fillRect (style == juce::Slider::LinearBar ? bounds.withRight (sliderPos) : bounds.withTop (sliderPos));
            return;
        }

        drawLinearTrack (g, bounds, sliderPos, minSliderPos, maxSliderPos, slider);

        const auto radius = (float) getSliderThumbRadius (slider);
        const bool horizontal = slider.isHorizontal();
        auto thumbAt = [&] (float pos) {
            return horizontal ? juce::Point<float> (pos, bounds.getCentreY()) : juce::Point<float> (bounds.getCentreX(), pos);
        };

        // Two-value sliders draw only the min and max thumbs, three-value sliders draw those plus
        // the middle one, and single-value sliders draw only the middle one.
        if (slider.isTwoValue() || slider.isThreeValue())
        {
            drawLinearThumb (g, thumbAt (minSliderPos), radius, slider);
            drawLinearThumb (g, thumbAt (maxSliderPos), radius, slider);
        }

        if (! slider.isTwoValue())
            drawLinearThumb (g, thumbAt (sliderPos), radius, slider);
    }

    void SkeldaFlatLookAndFeel::drawLinearTrack (juce::Graphics& g, juce::Rectangle<float> bounds, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider& slider)
    {
        const bool horizontal = slider.isHorizontal();
        // The track's thickness follows the thumb radius (22% of it, passed through makeOdd), so
        // track and thumb scale together.
        const auto thickness = (float) makeOdd (0.22f * (float) getSliderThumbRadius (slider));
        const auto track = horizontal ? bounds.withSizeKeepingCentre (bounds.getWidth(), thickness)
                                      : bounds.withSizeKeepingCentre (thickness, bounds.getHeight());

        g.setColour (halfIfDisabled (slider.findColour (trackColourId), isEnabledWithParents (slider)));
        g.fillRoundedRectangle (track, thickness * 0.5f);

        const auto& props = slider.getProperties();
        // thumbOnly leaves the bare track without any value fill.
        if ((bool) props.getWithDefault ("thumbOnly", false))
            return;

        float from, to;

        // A two-value slider fills between its thumbs. Otherwise the fill runs from an anchor to
        // the value: the track's centre when centered is set, its far end when reversed is set,
        // else its start (left, or bottom for vertical tracks).
        if (slider.isTwoValue())
        {
            from = minSliderPos;
            to = maxSliderPos;
        }
        else
        {
            const auto start = horizontal ? track.getX() : track.getBottom();
            const auto end = horizontal ? track.getRight() : track.getY();

            if ((bool) props.getWithDefault ("centered", false))
                from = horizontal ? track.getCentreX() : track.getCentreY();
            else if ((bool) props.getWithDefault ("reversed", false))
                from = end;
            else
                from = start;

            to = sliderPos;
        }

        // Ordering the two ends lets a fill that runs right to left or bottom up still form a
        // valid rectangle.
        const auto lo = juce::jmin (from, to), hi = juce::jmax (from, to);
        g.setColour (getValueFillColour (slider));
        g.fillRoundedRectangle (horizontal ? track.withLeft (lo).withRight (hi) : track.withTop (lo).withBottom (hi), thickness * 0.5f);
    }

    void SkeldaFlatLookAndFeel::drawLinearThumb (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Slider& slider)
    {
        const auto hover = getHoverAmount (slider);
        // The thumb grows from 85% to the full radius with hover, and its inner dot is 45% of that
        // radius, drawn in the value colour.
        const auto r = radius * (0.85f + 0.15f * hover);
        const bool enabled = isEnabledWithParents (slider);

        g.setColour (halfIfDisabled (slider.findColour (juce::Slider::thumbColourId), enabled));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));

        const auto core = r * 0.45f;
        g.setColour (getValueFillColour (slider));
        g.fillEllipse (juce::Rectangle<float> (2.0f * core, 2.0f * core).withCentre (centre));
    }

    void SkeldaFlatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
    {
        const bool enabled = isEnabledWithParents (slider);
        // The size is the shorter side less one, plus the hover amount, so hover swells the ring
        // by under a pixel. On a 100-pixel knob the radius is 44.55, or 45 at full hover, and the
        // thickness is 2.574 (never below 1).
        const auto a = (float) juce::jmin (width, height) - 1.0f;
        const auto v = getHoverAmount (slider);
        const auto radius = 0.45f * (a + v);
        const auto thickness = juce::jmax (1.0f, 0.026f * (a + v));
        const auto centre = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).getCentre();
        // sliderPos arrives as a 0..1 proportion and is mapped linearly between the two angles.
        const auto angle = startAngle + sliderPos * (endAngle - startAngle);

        auto ring = [&] (float from, float to) {
            juce::Path p;
            p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
            juce::Path stroked;
            // Each arc is stroked into a filled outline with rounded caps, so the ends of the
            // track and of the value arc are round.
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, p);
            return stroked;
        };

        const auto fill = getValueFillColour (slider);

        g.setColour (halfIfDisabled (slider.findColour (trackColourId), enabled));
        g.fillPath (ring (startAngle, endAngle));

        // At the start angle no value arc is drawn, so a knob at its minimum shows only the track.
        if (angle > startAngle)
        {
            g.setColour (fill);
            g.fillPath (ring (startAngle, angle));
        }

        // Pointer: a rounded bar from inside the ring towards the centre, ending before the value's box.
        const auto pointerWidth = juce::jmax (1.5f, thickness * 1.4f);
        // The pointer starts two thicknesses inside the ring and runs towards the centre for 45%
        // of the radius. It is then cut where it would enter the value box widened by the
        // pointer's width, and if less than one width remains it is not drawn.
        const auto outer = radius - thickness * 2.0f;
        auto inner = outer - radius * 0.45f;

        if (slider.getTextBoxPosition() != juce::Slider::NoTextBox)
            inner = juce::jmax (inner, rayExitFromBox (getSliderLayout (slider).textBoxBounds.toFloat().expanded (pointerWidth), centre, angle));

        if (outer - inner < pointerWidth)
            return;

        juce::Path pointer;
        // Built pointing up from the origin, then rotated by the angle and moved to the centre,
        // matching the clockwise-from-up angles that rayExitFromBox uses.
        pointer.addRoundedRectangle (-pointerWidth * 0.5f, -outer, pointerWidth, outer - inner, pointerWidth * 0.5f);
        // At full hover the pointer's colour moves 30% of the way towards the value fill.
        g.setColour (halfIfDisabled (slider.findColour (juce::Slider::thumbColourId), enabled).interpolatedWith (fill, 0.3f * v));
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (centre));
    }

    // Returns the distance along the ray from a point inside the box to where it leaves, the
    // nearer of the vertical-side and horizontal-side hits. A point outside gives 0, leaving the
    // pointer uncut. At angle 0 from the box's centre, the result is half the box height.
    float SkeldaFlatLookAndFeel::rayExitFromBox (juce::Rectangle<float> box, juce::Point<float> from, float angle)
    {
        if (! box.contains (from))
            return 0.0f;

        // The ray points up at angle 0 and turns clockwise, as the knob's angles do.
        const auto dx = std::sin (angle), dy = -std::cos (angle);
        auto distance = std::numeric_limits<float>::max();

        // A direction component near zero is skipped, so a ray parallel to a side does not divide
        // by it.
        if (std::abs (dx) > 1.0e-6f)
            distance = juce::jmin (distance, ((dx > 0.0f ? box.getRight() : box.getX()) - from.x) / dx);

        if (std::abs (dy) > 1.0e-6f)
            distance = juce::jmin (distance, ((dy > 0.0f ? box.getBottom() : box.getY()) - from.y) / dy);

        return distance;
    }

    int SkeldaFlatLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
    {
        // The radius is 10% of the shorter side for vertical styles and 15% otherwise, passed
        // through makeOdd: a 30 x 200 vertical fader gives 3 before makeOdd.
        return makeOdd (juce::jmin (slider.getWidth(), slider.getHeight()) * (isVerticalStyle (slider.getSliderStyle()) ? 0.1f : 0.15f));
    }

    // Custom placement happens only for a single-value slider whose text box exists and was sized
    // 0 x 0; every other slider keeps the base class's layout.
    juce::Slider::SliderLayout SkeldaFlatLookAndFeel::getSliderLayout (juce::Slider& slider)
    {
        // A text box left at size 0 x 0 gets its place here, inside the slider's own area.
        if (slider.getTextBoxPosition() == juce::Slider::NoTextBox || slider.getTextBoxWidth() > 0 || slider.getTextBoxHeight() > 0
            || slider.isTwoValue() || slider.isThreeValue())
            return SkeldaLookAndFeel::getSliderLayout (slider);

        const auto bounds = slider.getLocalBounds();
        const auto w = bounds.getWidth(), h = bounds.getHeight();
        juce::Slider::SliderLayout layout { bounds, {} };

        // Where the font stops shrinking at its legible floor, its box stops shrinking with it.
        const auto growth = [] (float fontFromLayout) { return legibility::textHeight (fontFromLayout) / juce::jmax (0.1f, fontFromLayout); };

        // growth is the floored font size over the raw one. On a 40-pixel knob the raw font 5.6
        // floors to 8, so g is about 1.43 and the box becomes 40 x 11, its 28-pixel width grown
        // and capped at the knob's side. From about 58 pixels up, g is 1.
        if (slider.isRotary())
        {
            // Inside the ring, clear of the pointer.
            const auto side = (float) juce::jmin (w, h), g = growth (0.14f * side);
            layout.textBoxBounds = juce::Rectangle<int> (juce::roundToInt (juce::jmin (side, 0.7f * side * g)), juce::roundToInt (0.2f * side * g)).withCentre (bounds.getCentre());
        }
        else if (slider.isHorizontal())
        {
            // The value at the top right, beside the caption the owner puts at the top left; the track below.
            const auto top = h / 2;
            // The box takes the top half, at 30% of the width, grows with a floored font and is
            // capped at half the width. On a 200 x 40 slider the raw font is 14, so nothing grows
            // and the box is 60 x 20 at x 140.
            const auto boxWidth = juce::roundToInt (juce::jmin (0.5f * (float) w, 0.3f * (float) w * growth (0.7f * (float) top)));
            layout.textBoxBounds = { w - boxWidth, 0, boxWidth, top };
            // The track keeps a thumb's radius from the ends, so that the thumb shows whole at either end.
            layout.sliderBounds = juce::Rectangle<int> (0, top, w, h - top).reduced (getSliderThumbRadius (slider), 0);
        }
        else
        {
            // Vertical sliders keep the bottom 14% of the height, at least one pixel, for the box,
            // and inset the track by a thumb radius at the top and bottom.
            const auto boxHeight = juce::jmax (1, juce::roundToInt (0.14f * (float) h));
            layout.textBoxBounds = { 0, h - boxHeight, w, boxHeight };
            layout.sliderBounds = juce::Rectangle<int> (0, 0, w, h - boxHeight).reduced (0, getSliderThumbRadius (slider));
        }

        return layout;
    }

    juce::Label* SkeldaFlatLookAndFeel::createSliderTextBox (juce::Slider& slider)
    {
        // The label is created here and handed to the slider, which owns it. Bars get a
        // transparent background so their fill shows through, and the editor's outlines are
        // transparent while the label's outline follows the slider.
        auto* label = new SliderLabelComp();
        const bool bar = slider.isBar();

        label->setJustificationType (juce::Justification::centred);
        label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);
        label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
        label->setColour (juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : slider.findColour (juce::Slider::textBoxBackgroundColourId));
        label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
        label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
        label->setColour (juce::TextEditor::backgroundColourId, slider.findColour (juce::Slider::textBoxBackgroundColourId));
        label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
        return label;
    }

    //==============================================================================
    void SkeldaFlatLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
    {
        const bool front = button.isFrontTab();
        const auto area = button.getActiveArea().toFloat();
        const auto hover = juce::jmax (getHoverAmount (button), isMouseOver ? 1.0f : 0.0f);

        // The front tab is brightened slightly and underlined in the fill colour, with a bar 6% of
        // its height and at least 2 pixels tall; back tabs brighten their text with hover instead.
        auto background = button.getTabBackgroundColour();
        if (front)
            background = background.brighter (0.08f);
        g.setColour (background);
        g.fillRect (area);

        auto textColour = button.findColour (front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId);
        if (! front)
            textColour = textColour.brighter (0.3f * hover);

        if (front)
        {
            g.setColour (findColour (fillColourId));
            g.fillRect (area.withTop (area.getBottom() - juce::jmax (2.0f, area.getHeight() * 0.06f)));
        }

        g.setColour (halfIfDisabled (textColour, isEnabledWithParents (button)));
        g.setFont (getTabTextFont (area.getHeight()));
        // The text area is the active area less tabTextMargin on each side, the same margin that
        // getTabButtonBestWidth adds back.
        g.drawFittedText (button.getButtonText().trim(), area.toNearestInt().reduced (tabTextMargin, 0), juce::Justification::centred, 1);
    }

    juce::Font SkeldaFlatLookAndFeel::getTabTextFont (float activeHeight) const
    {
        // Drawing and measuring share this, so both use the same size: half the active height, at
        // least 8.
        return getRegularFont().withHeight (legibility::textHeight (0.5f * activeHeight));
    }

    int SkeldaFlatLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
    {
        // Wide enough for the word as drawTabButton draws it, inside the active area and its margins: where the font
        // keeps its floor, the base class's measure (a font of 0.6 of the depth) falls short of it.
        const auto space = getTabButtonSpaceAroundImage();
        // Adds the margin and the space around the image on each side to the measured word, and
        // takes the larger of that and the base class's width.
        const auto word = getTabTextFont ((float) (tabDepth - space)).getStringWidthFloat (button.getButtonText().trim());
        const auto drawn = (int) std::ceil (word) + 2 * (tabTextMargin + space);
        return juce::jmax (LookAndFeel_V3::getTabButtonBestWidth (button, tabDepth), drawn);
    }

    //==============================================================================
    void SkeldaFlatLookAndFeel::drawFilledPathButton (juce::Graphics& g, FilledPathButton& button, bool, bool)
    {
        const auto& path = button.getPath();
        // An empty path draws nothing at all.
        if (path.isEmpty())
            return;

        const int w = button.getWidth(), h = button.getHeight();
        // The inset is 10% of each side, capped at 3: a 20 x 40 button is inset 2 across and 3
        // down.
        const auto box = button.getLocalBounds().toFloat().reduced ((float) juce::jmin (juce::roundToInt (0.1 * w), 3),
                                                                    (float) juce::jmin (juce::roundToInt (0.1 * h), 3));
        const auto hover = getHoverAmount (button);

        juce::Colour colour;
        // An on button takes the on colour, or the frozen colour when frozen; an off button mixes
        // from the off colour towards off-over with hover.
        if (button.getToggleState())
            colour = button.findColour (isFrozen (button) ? frozenFillColourId : FilledPathButton::onColourId);
        else
            colour = button.findColour (FilledPathButton::offColourId).interpolatedWith (button.findColour (FilledPathButton::offOverColourId), hover);

        auto transform = path.getTransformToScaleToFit (box, true);
        const auto centre = box.getCentre();
        // The path is fitted proportionally, then shrunk to 90% around the centre, growing back to
        // full size at full hover.
        transform = transform.scaled (0.9f + 0.1f * hover, 0.9f + 0.1f * hover, centre.x, centre.y);

        // rotate counts turns: 0.5 spins the path half a turn as hover goes from 0 to 1, or as the
        // press animation does when animateOnMouseDown is set.
        const auto turns = (double) button.getProperties().getWithDefault ("rotate", 0.0);
        if (turns != 0.0)
        {
            const auto progress = (bool) button.getProperties().getWithDefault ("animateOnMouseDown", false) ? getPressProgress (button) : hover;
            transform = transform.rotated ((float) (turns * juce::MathConstants<double>::twoPi * progress), centre.x, centre.y);
        }

        g.setColour (halfIfDisabled (colour, isEnabledWithParents (button)));
        g.fillPath (path, transform);
    }
} // namespace skelda
