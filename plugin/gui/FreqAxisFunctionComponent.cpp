/*
 * Draws one curve view as a stack of children, bottom to top: a static layer, a ringing layer, the
 * function editor, the caption and the curve button. The static layer paints the background, the
 * frequency grid, its labels, the resonator bars and the plot outline. The ringing layer paints
 * only the glow. Because both the static layer and the editor are cached as images, repaintRinging
 * can redraw just the rectangle that the glow left or entered. Geometry is set in resized, and
 * every drawing position is taken from getPlotBounds. The curve files menu is made on the first
 * click of the button.
 */
#include "plugin/gui/FreqAxisFunctionComponent.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/lookandfeel/Legibility.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "plugin/gui/FrequencyAxis.h"

namespace nv::corvel
{
    FreqAxisFunctionComponent::FreqAxisFunctionComponent (CorvelMainComponent& mainView, std::unique_ptr<skelda::FunctionComponent> functionEditor)
        : main (mainView), editor (std::move (functionEditor))
    {
        // Opaque and cached: the grid, labels and bars are repainted only through repaintBars or a
        // resize, not each time the glow changes.
        staticLayer.setBufferedToImage (true);
        staticLayer.setOpaque (true);
        // The curve changes only when edited.
        editor->setBufferedToImage (true);
        caption.setJustificationType (juce::Justification::centredLeft);
        caption.setInterceptsMouseClicks (false, false);
        // Children stack in the order they are added, so the glow is drawn over the bars but under
        // the curve, and the caption and button sit on top.
        addAndMakeVisible (staticLayer);
        addAndMakeVisible (ringingLayer);
        addAndMakeVisible (*editor);
        addAndMakeVisible (caption);
        curveButton.setButtonText (TRANS ("curve"));
        addAndMakeVisible (curveButton);
        curveButton.setLookAndFeel (&arrowLookAndFeel);
        curveButton.addListener (this);
        setOpaque (true);
    }

    FreqAxisFunctionComponent::~FreqAxisFunctionComponent()
    {
        // The menu goes first because it holds references to the function editor, which is
        // released just after.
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
        // For example, at 500 by 300: inset 20, label row 30, caption 33, top 35 and plot width
        // 460.
        const auto w = (float) getWidth(), h = (float) getHeight();
        inset = juce::roundToInt (0.04f * w);
        labelRow = juce::roundToInt (0.1f * h);
        const auto captionHeight = juce::roundToInt (0.11f * h);
        top = captionHeight + 2;
        const auto plotWidth = getWidth() - 2 * inset;

        caption.setBounds (juce::roundToInt (0.02f * w), 0, plotWidth, captionHeight);
        const auto buttonWidth = juce::roundToInt (0.2f * w);
        // At the smallest sizes the button takes as much of the caption's row as its word needs to stay legible.
        const auto legibleHeight = (int) std::ceil (skelda::legibility::minimumTextHeight / ArrowTextButtonLookAndFeel::textShare);
        // The button is three quarters of the caption row, raised toward the legible height but
        // never taller than the row itself.
        const auto buttonHeight = juce::jmax (juce::roundToInt (0.75f * (float) captionHeight), juce::jmin (captionHeight, legibleHeight));
        // The button overhangs the plot's right end by 38% of its width. Its top is capped so that
        // its bottom stays inside the caption row; at 500 by 300 it lands at x 398, y 8, height
        // 25.
        curveButton.setBounds (plotWidth - juce::roundToInt (0.62f * (float) buttonWidth),
                               juce::jmin (juce::roundToInt (0.25f * (float) captionHeight), captionHeight - buttonHeight), buttonWidth, buttonHeight);
        // The editor reaches past the plot by a margin, so that points on its edges show whole and can be grabbed.
        const auto margin = juce::roundToInt (0.015f * (float) plotWidth) + 1;
        editor->setMargin (margin);
        // At 500 by 300 the margin is 8, so the editor gets (12, 27, 476, 251) and getPlotBounds
        // gives back (20, 35, 460, 235).
        editor->setBounds (juce::Rectangle<int> (inset, top, plotWidth, getHeight() - captionHeight - labelRow - 2).expanded (margin));
        staticLayer.setBounds (getLocalBounds());
        ringingLayer.setBounds (getPlotBounds());
        // Records the glow's area at the new size, so the next repaintRinging clears from where
        // the glow now is.
        glowShown = glowBounds();
    }

    void FreqAxisFunctionComponent::repaintBars()
    {
        staticLayer.repaint();
        ringingLayer.repaint();
        glowShown = glowBounds();
    }

    void FreqAxisFunctionComponent::repaintRinging()
    {
        // Where the glow was and where it is: mostly the lower part of the plot, where the bars stand.
        const auto glow = glowBounds();
        const auto area = glow.getUnion (glowShown);
        glowShown = glow;

        if (! area.isEmpty())
            ringingLayer.repaint (area - ringingLayer.getPosition());
    }

    juce::Rectangle<int> FreqAxisFunctionComponent::glowBounds() const
    {
        const auto plot = getPlotBounds();
        return main.getResonatorDisplay().ringingBounds (plot.getX(), plot.getWidth(), (float) plot.getBottom(), (float) plot.getHeight());
    }

    ResonatorDisplay::Style FreqAxisFunctionComponent::displayStyle() const
    {
        ResonatorDisplay::Style style;
        style.dimmed = ! skelda::SkeldaLookAndFeel::isEnabledWithParents (*this);
        // A background whose perceived brightness is under 0.5 counts as a dark theme for the bar
        // colours.
        style.darkTheme = findColour (skelda::colourIds::mainBackground).getPerceivedBrightness() < 0.5f;
        style.ringingColour = findColour (CorvelMainComponent::ringingColourId);
        return style;
    }

    void FreqAxisFunctionComponent::paintStatic (juce::Graphics& g)
    {
        auto* corvelLookAndFeel = dynamic_cast<CorvelLookAndFeel*> (&getLookAndFeel());

        // Under any other look-and-feel the layer paints nothing, not even the background.
        if (corvelLookAndFeel == nullptr)
            return;

        const auto enabled = skelda::SkeldaLookAndFeel::isEnabledWithParents (*this);
        // A disabled view, or one with a disabled parent, draws its grid, labels and outline at
        // half opacity.
        const auto alpha = enabled ? 1.0f : 0.5f;

        g.fillAll (findColour (skelda::colourIds::mainBackground));
        const auto plot = getPlotBounds();
        g.setColour (findColour (skelda::colourIds::functionBackground));
        g.fillRect (plot);
        const auto y0 = (float) plot.getY(), y1 = (float) plot.getBottom();
        // High-resolution mode halves the grid lines to 0.5 pixels wide.
        const auto lineWidth = corvelLookAndFeel->isHighResolution() ? 0.5f : 1.0f;

        g.setColour (juce::Colour (0xff2a2a2a).withMultipliedAlpha (alpha));

        for (int k = 0; k < FrequencyAxis::gridLineCount; ++k)
            g.fillRect ((float) getGridX (k), y0, lineWidth, y1 - y0);

        g.setColour (findColour (axisTextColourId).withMultipliedAlpha (alpha));
        // Never below 8 pixels: smaller, the labels stop being readable at the editor's smallest sizes.
        const auto font = corvelLookAndFeel->getRegularFont().withHeight (skelda::legibility::textHeight (0.65f * (float) labelRow));
        g.setFont (font);

        for (int k = 0; k < FrequencyAxis::gridLineCount; ++k)
        {
            const juce::String text (FrequencyAxis::gridLabels()[(size_t) k]);
            // Each label is centred on its grid line, in a 100-pixel box on the bottom row below
            // the plot.
            const auto x = getGridX (k) - juce::roundToInt (font.getStringWidthFloat (text) * 0.5f);
            g.drawText (text, x, getHeight() - labelRow, 100, labelRow, juce::Justification::centredLeft, false);
        }

        // The bars are drawn up from the plot's bottom, over the grid and under the outline.
        main.getResonatorDisplay().paintBars (g, plot.getX(), plot.getWidth(), y1, y1 - y0, displayStyle());
        paintOutline (g, plot, alpha);
    }

    void FreqAxisFunctionComponent::paintRinging (juce::Graphics& g)
    {
        if (dynamic_cast<CorvelLookAndFeel*> (&getLookAndFeel()) == nullptr)
            return;

        const auto style = displayStyle();

        // A dimmed view shows no glow at all.
        if (style.dimmed)
            return;

        // The layer covers the plot; the display draws in the view's coordinates.
        const auto plot = getPlotBounds();
        g.setOrigin (-plot.getPosition());

        // The outline is drawn again only when the display reports that it painted a glow, which
        // could otherwise cover the border.
        if (main.getResonatorDisplay().paintRinging (g, plot.getX(), plot.getWidth(), (float) plot.getBottom(), (float) plot.getHeight(), style))
            paintOutline (g, plot, 1.0f);
    }

    void FreqAxisFunctionComponent::paintOutline (juce::Graphics& g, juce::Rectangle<int> plot, float alpha)
    {
        g.setColour (juce::Colour (0xff555555).darker (0.4f).withMultipliedAlpha (alpha));
        g.drawRect (plot.toFloat(), 1.0f);
    }

    void FreqAxisFunctionComponent::lookAndFeelChanged()
    {
        // A new theme brings new colours, so the arrow look-and-feel is refreshed here as well.
        colourChanged();
    }

    void FreqAxisFunctionComponent::colourChanged()
    {
        if (dynamic_cast<CorvelLookAndFeel*> (&getLookAndFeel()) == nullptr)
            return;

        // The button's look-and-feel is its own object, so colours found through this view are
        // copied into it. The button's text uses the axis label colour.
        for (auto id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId, (int) juce::TextButton::textColourOnId,
                         (int) ArrowTextButtonLookAndFeel::arrowColourId })
            arrowLookAndFeel.setColour (id, findColour (id));

        arrowLookAndFeel.setColour (juce::TextButton::textColourOffId, findColour (axisTextColourId));
        // A transparent button body lets the caption row show through behind the button text.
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

        // Stays null while the view has no plug-in editor parent; the next click tries again.
        return curveFiles.get();
    }
} // namespace nv::corvel
