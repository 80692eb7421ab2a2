#pragma once

#include "framework/gui/function/FunctionComponent.h"
#include "framework/lookandfeel/ArrowTextButtonLookAndFeel.h"
#include "plugin/gui/CurveFilesMenu.h"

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
        static constexpr float minimumLabelHeight = 8.0f;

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

        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override;
        void colourChanged() override;
        void buttonClicked (juce::Button*) override;

    private:
        ArrowTextButtonLookAndFeel arrowLookAndFeel;
        juce::Label caption;
        CorvelMainComponent& main;
        std::unique_ptr<skelda::FunctionComponent> editor;
        juce::TextButton curveButton { "curve" };
        int inset = 0, labelRow = 0, top = 0;
        std::unique_ptr<CurveFilesMenu> curveFiles;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqAxisFunctionComponent)
    };
} // namespace nv::corvel
