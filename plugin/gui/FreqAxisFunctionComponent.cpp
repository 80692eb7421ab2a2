#include "plugin/gui/FreqAxisFunctionComponent.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "plugin/gui/FrequencyAxis.h"

namespace nv::corvel
{
    FreqAxisFunctionComponent::FreqAxisFunctionComponent (CorvelMainComponent& mainView, std::unique_ptr<skelda::FunctionComponent> functionEditor)
        : main (mainView), editor (std::move (functionEditor))
    {
        // The grid and the bars change far less often than the curve over them.
        setBufferedToImage (true);
        caption.setJustificationType (juce::Justification::centredLeft);
        caption.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*editor);
        addAndMakeVisible (caption);
        addAndMakeVisible (curveButton);
        curveButton.setLookAndFeel (&arrowLookAndFeel);
        curveButton.addListener (this);
        setOpaque (true);
    }

    FreqAxisFunctionComponent::~FreqAxisFunctionComponent()
    {
        curveFiles.reset();
        curveButton.removeListener (this);
        curveButton.setLookAndFeel (nullptr);
        editor.reset();
    }

    juce::Rectangle<int> FreqAxisFunctionComponent::getPlotBounds() const noexcept
    {
        return editor->getBounds().reduced (editor->getMargin());
    }

    int FreqAxisFunctionComponent::getGridX (int k) const noexcept
    {
        const auto plot = getPlotBounds();
        return FrequencyAxis::gridX (k, plot.getX(), plot.getWidth());
    }

    void FreqAxisFunctionComponent::resized()
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        inset = juce::roundToInt (0.04f * w);
        labelRow = juce::roundToInt (0.1f * h);
        const auto captionHeight = juce::roundToInt (0.11f * h);
        top = captionHeight + 2;
        const auto plotWidth = getWidth() - 2 * inset;

        caption.setBounds (juce::roundToInt (0.02f * w), 0, plotWidth, captionHeight);
        const auto buttonWidth = juce::roundToInt (0.2f * w);
        curveButton.setBounds (plotWidth - juce::roundToInt (0.62f * (float) buttonWidth), juce::roundToInt (0.25f * (float) captionHeight),
                               buttonWidth, juce::roundToInt (0.75f * (float) captionHeight));
        // The editor reaches past the plot by a margin, so that points on its edges show whole and can be grabbed.
        const auto margin = juce::roundToInt (0.015f * (float) plotWidth) + 1;
        editor->setMargin (margin);
        editor->setBounds (juce::Rectangle<int> (inset, top, plotWidth, getHeight() - captionHeight - labelRow - 2).expanded (margin));
    }

    void FreqAxisFunctionComponent::paint (juce::Graphics& g)
    {
        auto* corvelLookAndFeel = dynamic_cast<CorvelLookAndFeel*> (&getLookAndFeel());

        if (corvelLookAndFeel == nullptr)
            return;

        const auto enabled = skelda::SkeldaLookAndFeel::isEnabledWithParents (*this);
        const auto alpha = enabled ? 1.0f : 0.5f;

        g.fillAll (findColour (skelda::colourIds::mainBackground));
        const auto plot = getPlotBounds();
        g.setColour (findColour (skelda::colourIds::functionBackground));
        g.fillRect (plot);
        const auto y0 = (float) plot.getY(), y1 = (float) plot.getBottom();
        const auto lineWidth = corvelLookAndFeel->isHighResolution() ? 0.5f : 1.0f;

        g.setColour (juce::Colour (0xff2a2a2a).withMultipliedAlpha (alpha));

        for (int k = 0; k < FrequencyAxis::gridLineCount; ++k)
            g.fillRect ((float) getGridX (k), y0, lineWidth, y1 - y0);

        g.setColour (findColour (axisTextColourId).withMultipliedAlpha (alpha));
        // Never below 8 pixels: smaller, the labels stop being readable at the editor's smallest sizes.
        const auto font = corvelLookAndFeel->getRegularFont().withHeight (juce::jmax (minimumLabelHeight, 0.65f * (float) labelRow));
        g.setFont (font);

        for (int k = 0; k < FrequencyAxis::gridLineCount; ++k)
        {
            const juce::String text (FrequencyAxis::gridLabels()[(size_t) k]);
            const auto x = getGridX (k) - juce::roundToInt (font.getStringWidthFloat (text) * 0.5f);
            g.drawText (text, x, getHeight() - labelRow, 100, labelRow, juce::Justification::centredLeft, false);
        }

        ResonatorDisplay::Style style;
        style.dimmed = ! enabled;
        style.darkTheme = findColour (skelda::colourIds::mainBackground).getPerceivedBrightness() < 0.5f;
        style.ringingColour = findColour (CorvelMainComponent::ringingColourId);
        main.getResonatorDisplay().paintBars (g, plot.getX(), plot.getWidth(), y1, y1 - y0, style);

        g.setColour (juce::Colour (0xff555555).darker (0.4f).withMultipliedAlpha (alpha));
        g.drawRect (plot.toFloat(), 1.0f);
    }

    void FreqAxisFunctionComponent::lookAndFeelChanged()
    {
        colourChanged();
    }

    void FreqAxisFunctionComponent::colourChanged()
    {
        if (dynamic_cast<CorvelLookAndFeel*> (&getLookAndFeel()) == nullptr)
            return;

        for (auto id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId, (int) juce::TextButton::textColourOnId,
                         (int) ArrowTextButtonLookAndFeel::arrowColourId })
            arrowLookAndFeel.setColour (id, findColour (id));

        arrowLookAndFeel.setColour (juce::TextButton::textColourOffId, findColour (axisTextColourId));
        curveButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    }

    void FreqAxisFunctionComponent::buttonClicked (juce::Button* b)
    {
        if (b == &curveButton)
            if (auto* menu = getCurveFilesMenu())
                menu->show (curveButton);
    }

    CurveFilesMenu* FreqAxisFunctionComponent::getCurveFilesMenu()
    {
        // Made at first use: its file manager and save window would cost every editor's opening for a menu seldom used.
        // It needs the processor, which the main view does not hand over: the editor around it has it.
        if (curveFiles == nullptr)
            if (auto* pluginEditor = findParentComponentOfClass<skelda::PluginEditor>())
                curveFiles = std::make_unique<CurveFilesMenu> (pluginEditor->getPluginProcessor(), *editor, *this, main);

        return curveFiles.get();
    }
} // namespace nv::corvel
