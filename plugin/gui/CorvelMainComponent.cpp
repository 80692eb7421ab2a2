/*
 * Lays out Corvel's main page. Three frequency-curve editors on the left show density, decay times
 * and gains. On the right are the resonator-count, decay, filter and output faders with their
 * bypass and link toggles, plus the constraint panel. refresh pulls the latest published spectrum
 * and, while ringing is shown, the meter's levels into the shared display, then repaints the curve
 * views. It also applies bypass changes, which paramChanged only flags in atomics, to the matching
 * faders. setShowRinging keeps the page's viewer registration with the processor's ringing meter
 * paired, including on destruction.
 */
#include "plugin/gui/CorvelMainComponent.h"

#include "framework/gui/widgets/AnimatedComponent.h"
#include "framework/gui/widgets/AnimatedFilledPathButton.h"
#include "framework/lookandfeel/Legibility.h"
#include "plugin/gui/CorvelEditor.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "plugin/gui/FreqFunctionComponent.h"
#include "plugin/gui/MainViewWidgets.h"
#include "processor/CorvelProcessor.h"

namespace nv::corvel
{
    namespace
    {
        struct CurveSpec
        {
            const char* caption;
            const char* unit;
        };

        // The curves' tooltips are their help texts, as in the parameter table.
        const std::array<CurveSpec, 3> curveSpecs { {
            { NEEDS_TRANS ("Modal Density"), "" },
            { NEEDS_TRANS ("Decay Times"), "%" },
            { NEEDS_TRANS ("Gains"), "dB" },
        } };

        skelda::Param& paramOf (CorvelProcessor& p, const char* id)
        {
            auto* param = p.getParamSet().getParam (id);
            // Every id this page asks for is expected to exist in the parameter set.
            jassert (param != nullptr);
            return *param;
        }

        // The gains curve holds linear gains (0..1); its bubble says "dB", so it writes the gain in decibels.
        class GainsFunctionComponent : public FreqFunctionComponent
        {
        public:
            using FreqFunctionComponent::FreqFunctionComponent;

            juce::String getYValueText (const Point&, float y) override
            {
                // y is normalised and mapped into the curve's range. With a range of 0..1, y = 0.5
                // gives gain 0.5, shown as "-6.02 dB"; a gain of zero or below shows "-inf".
                const auto gain = getYRange().getStart() + getYRange().getLength() * y;
                return (gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain), 2) : juce::String ("-inf")) + " " + getValueUnit();
            }
        };
    }

    CorvelMainComponent::CorvelMainComponent (CorvelProcessor& p, CorvelEditor& e)
        : processor (p),
          editor (e),
          builder (p.getSpectrumBuilder()),
          bypassFilter (paramOf (p, "bypassFilter")),
          bypassDry (paramOf (p, "bypassDrySignal")),
          bypassWet (paramOf (p, "bypassWetSignal")),
          constraintPanel (p, e)
    {
        setName ("mainView");
        // Indexed together with curveSpecs and curveViews, so index i is the same curve in all
        // three.
        skelda::SkeldaFunction* functions[] { &builder.getDensityFunction(), &builder.getDecayFunction(), &builder.getAmplitudeFunction() };

        for (size_t i = 0; i < curveViews.size(); ++i)
        {
            // Only the gains view writes its value in decibels; the other two use the plain
            // editor.
            auto functionEditor = i == gainsView ? std::make_unique<GainsFunctionComponent> (*functions[i], &p.getUndoManager(), false)
                                                 : std::make_unique<FreqFunctionComponent> (*functions[i], &p.getUndoManager(), false);
            functionEditor->setValueUnit (curveSpecs[i].unit);
            // The tooltip is the parameter's help text, looked up by the function's state name.
            functionEditor->setTooltip (TRANS (CorvelParameters::helpText (functions[i]->getStateName())));
            // The curve editor is moved into the axis view that frames it.
            curveViews[i] = std::make_unique<FreqAxisFunctionComponent> (*this, std::move (functionEditor));
            curveViews[i]->getCaption().setText (TRANS (curveSpecs[i].caption), juce::dontSendNotification);
            curveViews[i]->setName (functions[i]->getStateName() + "View");
            addAndMakeVisible (*curveViews[i]);
        }

        addAndMakeVisible (constraintPanel);

        const char* labelTexts[] { NEEDS_TRANS ("Number Of Resonators"), NEEDS_TRANS ("Master Decay"), NEEDS_TRANS ("Width") };

        for (size_t i = 0; i < labels.size(); ++i)
        {
            labels[i].setText (TRANS (labelTexts[i]), juce::dontSendNotification);
            labels[i].setInterceptsMouseClicks (false, false);
            addAndMakeVisible (labels[i]);
        }

        // The Width caption sits over a vertical fader, so it is centred; the other two captions
        // stay left-aligned.
        labels[2].setJustificationType (juce::Justification::centred);

        using namespace mainViewWidgets;
        const auto fader = [&] (const char* id, juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition box) { return addFader (p, editor, *this, id, style, box); };
        const auto toggle = [&] (const char* id, juce::Button* button, bool inverted) { return addToggle (p, editor, *this, id, button, inverted); };

        countFader = fader ("numModes", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        decayFader = fader ("masterDecay", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        widthFader = fader ("width", juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);

        filterFader = new skelda::TwoValueFader (p, "hipassFreq", "lowpassFreq", juce::Slider::TwoValueHorizontal);
        add (editor, *this, filterFader, "hipassFreq");
        attachAnimator (filterFader->getSlider());

        // The thumb tooltips are set only when the fader's slider is a SkeldaSlider.
        if (auto* slider = dynamic_cast<skelda::SkeldaSlider*> (&filterFader->getSlider()))
            slider->setThumbTooltips (TRANS ("Low-cut frequency"), TRANS ("Hi-cut frequency"));

        // Either label may be absent, so each is checked before it gets its tooltip.
        for (int i = 0; i < 2; ++i)
            if (auto* label = filterFader->getLabel (i))
                label->setTooltip (i == 0 ? TRANS ("Low-cut frequency") : TRANS ("Hi-cut frequency"));

        dryFader = fader ("dry", juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
        wetFader = fader ("wet", juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);

        filterToggle = toggle ("bypassFilter", new skelda::AnimatedComponent<juce::ToggleButton> (TRANS ("Filter")), true);
        dryToggle = toggle ("bypassDrySignal", new skelda::AnimatedComponent<juce::ToggleButton> (TRANS ("Dry")), true);
        wetToggle = toggle ("bypassWetSignal", new skelda::AnimatedComponent<juce::ToggleButton> (TRANS ("Wet")), true);
        linkToggle = toggle ("dryWetLink", new skelda::AnimatedFilledPathButton ("dryWetLink", createLinkIcon()), false);

        // The page listens to the three bypass parameters and stops listening in the destructor.
        for (auto* param : { &bypassFilter, &bypassDry, &bypassWet })
            param->addListener (this);

        setShowRinging (p.getGlobalPreferences().getShowRinging());
        // An editor opened again finds the snapshot its predecessor already took: it is still the latest.
        builder.acquireDisplaySpectrum();
        // Set even when nothing new was acquired, so a reopened editor shows the existing snapshot
        // at once.
        display.setSpectrum (builder.getDisplaySpectrum());
        refresh();
        setOpaque (true);
        startTimer (timerMs);
    }

    CorvelMainComponent::~CorvelMainComponent()
    {
        // The timer stops before teardown, so no tick runs on a half-destroyed page.
        stopTimer();
        // Releases the meter's viewer registration if this page holds one.
        setShowRinging (false);

        for (auto* param : { &bypassFilter, &bypassDry, &bypassWet })
            param->removeListener (this);
    }

    juce::Path CorvelMainComponent::createLinkIcon()
    {
        // Two chain links crossing: what the switch joins.
        juce::Path link;
        link.addRoundedRectangle (0.0f, 2.0f, 12.0f, 6.0f, 3.0f);
        link.addRoundedRectangle (2.0f, 3.5f, 8.0f, 3.0f, 1.5f);
        link.addRoundedRectangle (8.0f, 2.0f, 12.0f, 6.0f, 3.0f);
        link.addRoundedRectangle (10.0f, 3.5f, 8.0f, 3.0f, 1.5f);
        // Even-odd filling makes the inner rectangles holes, so each link is drawn as a ring.
        link.setUsingNonZeroWinding (false);
        // Scaled to fit a 20 × 10 box with its proportions kept.
        link.applyTransform (link.getTransformToScaleToFit (0.0f, 0.0f, 20.0f, 10.0f, true));
        return link;
    }

    void CorvelMainComponent::setShowRinging (bool shouldShow)
    {
        if (shouldShow == showRinging && (shouldShow == ringingShown))
            return;

        auto& meter = processor.getRingingMeter();

        // Viewers are added or removed only when the state changes, so each addViewer is paired
        // with one removeViewer.
        if (shouldShow && ! ringingShown)
            meter.addViewer();
        else if (! shouldShow && ringingShown)
            meter.removeViewer();

        showRinging = ringingShown = shouldShow;

        // The ringing layer is repainted only when clearing actually removed something.
        if (! shouldShow && display.clearRinging())
            repaintCurveViews (false);
    }

    void CorvelMainComponent::paramChanged (skelda::Param* param, int, double, double)
    {
        // Only a flag is set here; the component changes wait for refresh, which reads and clears
        // the flag.
        if (param == &bypassFilter)
            bypassFilterChanged.store (true);
        else if (param == &bypassDry)
            bypassDryChanged.store (true);
        else if (param == &bypassWet)
            bypassWetChanged.store (true);
    }

    bool CorvelMainComponent::refresh()
    {
        bool barsChanged = false, ringingChanged = false;

        // Both come from what the engine published: the bars show exactly what plays.
        if (builder.acquireDisplaySpectrum())
            barsChanged = display.setSpectrum (builder.getDisplaySpectrum());

        if (showRinging)
        {
            auto& meter = processor.getRingingMeter();

            if (meter.acquire())
                ringingChanged = display.setRinging (meter.latest().amplitudes.data(), meter.latest().count);
        }

        // Bars take precedence: when both change, only repaintBars is called.
        if (barsChanged || ringingChanged)
            repaintCurveViews (barsChanged);

        const std::pair<std::atomic<bool>*, std::pair<skelda::Param*, juce::Component*>> bypasses[] {
            { &bypassFilterChanged, { &bypassFilter, filterFader } },
            { &bypassDryChanged, { &bypassDry, dryFader } },
            { &bypassWetChanged, { &bypassWet, wetFader } },
        };

        for (const auto& [flag, target] : bypasses)
            if (flag->exchange (false))
                target.second->setEnabled (target.first->getValue() < 0.5);

        // The constraint panel's note tuning is brought up to date on every refresh.
        constraintPanel.showNoteTuning();
        return barsChanged || ringingChanged;
    }

    void CorvelMainComponent::repaintCurveViews (bool bars)
    {
        for (auto& view : curveViews)
        {
            if (bars)
                view->repaintBars();
            else
                view->repaintRinging();
        }
    }

    void CorvelMainComponent::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (backgroundColourId));
    }

    void CorvelMainComponent::lookAndFeelChanged()
    {
        // The colour ids are read only under Corvel's look-and-feel, which defines them.
        if (dynamic_cast<CorvelLookAndFeel*> (&getLookAndFeel()) == nullptr)
            return;

        display.setColours (findColour (shortDecayColourId), findColour (longDecayColourId));
        repaintCurveViews (true);
    }

    void CorvelMainComponent::resized()
    {
        // Worked example for a 440 × 480 page: s = 18, x0 = 6, cw = 250, ch = 139, u = 17.
        const auto W = (float) getWidth(), H = (float) getHeight();
        const auto r = [] (float v) { return juce::roundToInt (v); };

        const auto s = r (0.0375f * H), x0 = r (W * 3.0f / 220.0f), cw = r (W * 25.0f / 44.0f), ch = r (0.29f * H), u = r (0.035f * H);

        curveViews[densityView]->setBounds (x0, r ((float) s / 2.0f), cw, ch);
        // In the example the density view starts at y = 9, decay at 166 and gains at 323; the
        // gains view ends at 462.
        curveViews[decayView]->setBounds (x0, r ((float) ch + 1.5f * (float) s), cw, ch);
        curveViews[gainsView]->setBounds (x0, r (2.0f * (float) ch + 2.5f * (float) s), cw, ch);

        // In the example the right column starts at x = 268 and is 154 wide, leaving 3 × x0 on
        // each side of the gap.
        const auto x = cw + 3 * x0, rw = getWidth() - cw - 6 * x0;
        const auto yd = curveViews[decayView]->getY(), yg = curveViews[gainsView]->getY();

        // In the example the count fader sits at y = 17 and is 34 high; its caption takes the top
        // row, 70% of the width.
        countFader->setBounds (x, r (0.0175f * H + (float) s / 2.0f), rw, 2 * u);
        labels[0].setBounds (x, countFader->getY(), r (0.7f * (float) rw), u);

        // A panel that needs a second row of controls grows by u + 1.
        const auto secondRow = constraintPanel.needsSecondRow (u, rw) ? u + 1 : 0;
        // In the example the panel sits at y = 63 and is 84 high, or 102 with a second row.
        constraintPanel.setBounds (x, r (2.0f * (float) u + 0.0175f * H + (float) s / 2.0f + 0.025f * H), rw, juce::jmax (0, r (0.175f * H)) + secondRow);
        constraintPanel.setRowUnit (u);

        // In the example the decay fader sits at y = 194.
        decayFader->setBounds (x, yd + r (0.0575f * H), rw, 2 * u);
        labels[1].setBounds (x, decayFader->getY(), r (0.7f * (float) rw), u);

        // In the example the filter fader sits at y = 259 and its toggle one row above, at 242.
        filterFader->setBounds (x, yd + u + r (0.1575f * H), rw, 2 * u);
        // Where the word's font stops shrinking at its floor, the toggle stops shrinking with it.
        const auto* look = dynamic_cast<const CorvelLookAndFeel*> (&getLookAndFeel());
        const auto floored = skelda::legibility::textFloored (0.7f * (float) u) && look != nullptr;
        // At least 2.75 rows wide (47 in the example), widened to fit its word once the font has
        // hit its floor.
        const auto filterWidth = juce::jmax (r (2.75f * (float) u), floored ? look->getToggleButtonWidth (filterToggle->getButton(), u) : 0);
        filterToggle->setBounds (x, filterFader->getY() - u, juce::jmin (filterWidth, rw), u);

        // In the example: F = 40, the outputs start at y = 348 and are 115 high.
        const auto F = r (W / 11.0f), yo = yg + u + r (0.0175f * H), outputHeight = r (0.24f * H);
        // Each fader is centred at a fraction of the column: 0.2, 0.55 and 0.85 give x = 279, 333
        // and 379 in the example.
        const auto place = [&] (skelda::Fader* f, float centre) { f->setBounds (r ((float) x + centre * (float) rw - (float) F / 2.0f), yo, F, outputHeight); };
        place (widthFader, 0.2f);
        place (dryFader, 0.55f);
        place (wetFader, 0.85f);

        // Centred over its fader and free to reach past it, so that a longer word stays whole at the smallest sizes.
        const auto reach = r (0.3f * (float) F);
        // In the example the caption spans x = 267 to 331 at y = 332, 16 high.
        labels[2].setBounds (widthFader->getX() - reach, widthFader->getY() - r (0.97f * (float) u), widthFader->getWidth() + 2 * reach, juce::jmax (0, r (0.95f * (float) u)));

        // Each toggle is as wide as its box and word need, so that a longer word in another language stays whole: the
        // Wet toggle starts over its fader, or further left when its word needs the room before the view's edge; the
        // Dry toggle ends a gap before it, so that their learn brackets never meet.
        const auto wanted = [&] (skelda::Toggle* t) {
            // A toggle is never narrower than 2.25 rows (38 in the example).
            return juce::jmax (r (2.25f * (float) u), look != nullptr ? look->getToggleButtonWidth (t->getButton(), u) : 0);
        };
        // The gap is at least 2 pixels (4 in the example); the toggles sit one row above the
        // output faders, at y = 331.
        const auto gap = juce::jmax (2, u / 4), toggleY = dryFader->getY() - u;
        // The Wet toggle never starts left of the Dry fader plus one minimum toggle and a gap
        // (375), nor right of its own fader (379); it starts further left only when its word would
        // run past the right edge. The example gives 379.
        const auto wetX = juce::jmax (dryFader->getX() + r (2.25f * (float) u) + gap, juce::jmin (wetFader->getX(), getWidth() - gap - wanted (wetToggle)));
        // Its width is also capped by the space left before the page's right edge minus the gap.
        wetToggle->setBounds (wetX, toggleY, juce::jmax (0, juce::jmin (wanted (wetToggle), getWidth() - gap - wetX)), juce::jmax (0, u));
        // Where the Wet toggle leaves too little room, the Dry toggle starts before its fader, up to the Width caption's word.
        const auto widthWordRight = labels[2].getBounds().getCentreX() + getLookAndFeel().getLabelFont (labels[2]).getStringWidth (labels[2].getText()) / 2;
        // The Dry toggle ends a gap before the Wet toggle and never starts left of the Width word
        // plus a gap.
        const auto dryX = juce::jmax (widthWordRight + gap, juce::jmin (dryFader->getX(), wetX - gap - wanted (dryToggle)));
        dryToggle->setBounds (dryX, toggleY, juce::jmax (0, juce::jmin (wanted (dryToggle), wetX - gap - dryX)), juce::jmax (0, u));

        // The link button is a square 0.8 rows wide: 14 in the example.
        const auto L = r (0.8f * (float) u);
        // Centred in the space between the Dry and Wet faders: (373 + 379) / 2 = 376 in the
        // example.
        const auto gapCentre = (dryFader->getRight() + wetFader->getX()) / 2;
        // It sits 2.8 button heights above the outputs' bottom edge: y = 424 in the example.
        linkToggle->setBounds (gapCentre - L / 2, r ((float) yo + 0.24f * H - 2.8f * (float) L), L, L);
    }
} // namespace nv::corvel
