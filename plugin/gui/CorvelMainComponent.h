#pragma once

#include "framework/gui/widgets/Fader.h"
#include "framework/gui/widgets/Toggle.h"
#include "framework/gui/widgets/TwoValueFader.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/FreqAxisFunctionComponent.h"
#include "plugin/gui/ResonatorDisplay.h"
#include "plugin/gui/SpectralConstraintsComp.h"

#include <atomic>

namespace nv::corvel
{
    class CorvelProcessor;
    class CorvelEditor;

    /** Corvel's page: the three curves over their resonators on the left; resonator count, spectral constraint, master
        decay, output filters, width and dry/wet on the right. */
    class CorvelMainComponent : public juce::Component,
                                private juce::Timer,
                                private skelda::Param::Listener
    {
    public:
        static constexpr int backgroundColourId = skelda::colourIds::mainBackground;
        static constexpr int shortDecayColourId = skelda::colourIds::mainShortDecay;
        static constexpr int longDecayColourId = skelda::colourIds::mainLongDecay;
        static constexpr int ringingColourId = skelda::colourIds::mainRinging;
        static constexpr int timerMs = 40;

        CorvelMainComponent (CorvelProcessor& processor, CorvelEditor& editor);
        ~CorvelMainComponent() override;

        enum CurveView
        {
            densityView,
            decayView,
            gainsView
        };
        FreqAxisFunctionComponent& getCurveView (CurveView v) noexcept { return *curveViews[(size_t) v]; }
        SpectralConstraintsComp& getConstraintPanel() noexcept { return constraintPanel; }
        ResonatorDisplay& getResonatorDisplay() noexcept { return display; }

        /** The refresh the timer runs: new spectrum, ringing and bypass states reach the screen. True when the curve views
            had to be redrawn. Public for tests. */
        bool refresh();

        /** Whether the bars glow with the resonators' ringing (a global preference). */
        void setShowRinging (bool shouldShow);
        bool isShowingRinging() const noexcept { return showRinging; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override;

        /** The dry/wet link icon, fitted and centred in a 20 x 10 box. */
        static juce::Path createLinkIcon();

    private:
        void paramChanged (skelda::Param*, int notificationType, double value, double normalisedValue) override;
        void timerCallback() override { refresh(); }
        /** Bars and glow, or the glow alone. */
        void repaintCurveViews (bool bars);

        CorvelProcessor& processor;
        CorvelEditor& editor;
        CorvelSpectrumBuilder& builder;
        skelda::Param &bypassFilter, &bypassDry, &bypassWet;
        std::atomic<bool> bypassFilterChanged { false }, bypassDryChanged { false }, bypassWetChanged { false };

        ResonatorDisplay display;
        std::array<std::unique_ptr<FreqAxisFunctionComponent>, 3> curveViews;
        SpectralConstraintsComp constraintPanel;
        std::array<juce::Label, 3> labels;

        skelda::Fader *countFader = nullptr, *decayFader = nullptr, *widthFader = nullptr, *dryFader = nullptr, *wetFader = nullptr;
        skelda::TwoValueFader* filterFader = nullptr;
        skelda::Toggle *filterToggle = nullptr, *dryToggle = nullptr, *wetToggle = nullptr, *linkToggle = nullptr;

        bool showRinging = true, ringingShown = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelMainComponent)
    };
} // namespace nv::corvel
