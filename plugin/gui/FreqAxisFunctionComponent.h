#pragma once

#include "framework/gui/function/FunctionComponent.h"
#include "framework/lookandfeel/ArrowTextButtonLookAndFeel.h"
#include "plugin/gui/CurveFilesMenu.h"
#include "plugin/gui/ResonatorDisplay.h"

namespace nv::corvel
{
    class CorvelMainComponent;

    /** One curve of the main view: its function editor over a logarithmic frequency grid, with a caption, a "curve"
        button for curve files and, behind the curve, a bar per resonator. */
    class FreqAxisFunctionComponent : public juce::Component,
                                      public juce::Button::Listener
    {
    public:
        static constexpr int axisTextColourId = 0x00ccc001;

        FreqAxisFunctionComponent (CorvelMainComponent& mainView, std::unique_ptr<skelda::FunctionComponent> functionEditor);
        ~FreqAxisFunctionComponent() override;

        juce::Label& getCaption() noexcept { return caption; }
        skelda::FunctionComponent& getFunctionEditor() noexcept { return *editor; }
        juce::TextButton& getCurveButton() noexcept { return curveButton; }

        /** The curve button's menu of curve files, made at first use; null while the view is outside a plug-in editor. */
        CurveFilesMenu* getCurveFilesMenu();

        /** The plot: the function editor's area, where grid and bars are drawn. */
        juce::Rectangle<int> getPlotBounds() const noexcept;
        int getGridX (int k) const noexcept;

        /** Bars, grid and labels changed: both layers are drawn again. */
        void repaintBars();
        /** Only the glow changed: the ringing layer alone is drawn again, over the cached bars and curve. */
        void repaintRinging();

        /** Counts of the layers' paints, for tests. */
        int getStaticPaints() const noexcept { return staticLayer.paints; }
        int getRingingPaints() const noexcept { return ringingLayer.paints; }

        void resized() override;
        void lookAndFeelChanged() override;
        void colourChanged() override;
        void buttonClicked (juce::Button*) override;

    private:
        // The view is drawn in three layers so that the glow, which changes 25 times a second while sound plays, is
        // drawn alone: the grid, labels and bars below it and the curve above it are cached images.
        struct Layer : juce::Component
        {
            Layer (FreqAxisFunctionComponent& v, void (FreqAxisFunctionComponent::*draw) (juce::Graphics&)) : view (v), drawLayer (draw)
            {
                setInterceptsMouseClicks (false, false);
            }
            void paint (juce::Graphics& g) override
            {
                ++paints;
                (view.*drawLayer) (g);
            }
            void enablementChanged() override { repaint(); }

            FreqAxisFunctionComponent& view;
            void (FreqAxisFunctionComponent::*drawLayer) (juce::Graphics&);
            int paints = 0;
        };

        void paintStatic (juce::Graphics&);
        void paintRinging (juce::Graphics&);
        static void paintOutline (juce::Graphics&, juce::Rectangle<int> plot, float alpha);
        /** The glowing bars' area in the view. */
        juce::Rectangle<int> glowBounds() const;
        ResonatorDisplay::Style displayStyle() const;

        Layer staticLayer { *this, &FreqAxisFunctionComponent::paintStatic };
        Layer ringingLayer { *this, &FreqAxisFunctionComponent::paintRinging };
        ArrowTextButtonLookAndFeel arrowLookAndFeel;
        juce::Label caption;
        CorvelMainComponent& main;
        std::unique_ptr<skelda::FunctionComponent> editor;
        juce::TextButton curveButton { "curve" };
        int inset = 0, labelRow = 0, top = 0;
        juce::Rectangle<int> glowShown;
        std::unique_ptr<CurveFilesMenu> curveFiles;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqAxisFunctionComponent)
    };
} // namespace nv::corvel
