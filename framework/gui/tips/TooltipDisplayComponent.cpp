/*
 * Polls the component under the main mouse and shows its tooltip inside this component, with
 * passages between "**" markers drawn bold in their own colour. pollComponent compares the found
 * tip and component with the last ones and rebuilds only on a change; rebuild splits the text into
 * runs and builds both a plain string and an attributed string sized to a third of the height.
 * paint lays out the attributed string with word wrap after a left margin. Resizing and colour
 * changes also rebuild.
 */
#include "framework/gui/tips/TooltipDisplayComponent.h"

#include "framework/gui/editor/HostActivity.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    TooltipDisplayComponent::TooltipDisplayComponent()
        : isHostActive ([] { return isHostApplicationActive(); })
    {
        colourChanged();
    }

    juce::Array<TooltipDisplayComponent::Run> TooltipDisplayComponent::splitMarkedText (const juce::String& text)
    {
        static const juce::String marker ("**");
        juce::Array<Run> runs;
        auto rest = text;
        bool bold = false;

        // E.g. "a **b** c" yields "a " regular, "b" bold and " c" regular; a leading marker gives
        // an empty first run, which rebuild skips.
        for (auto index = rest.indexOf (marker); index >= 0; index = rest.indexOf (marker))
        {
            runs.add ({ rest.substring (0, index), bold });
            rest = rest.substring (index + marker.length());
            bold = ! bold;
        }

        // The tail is always regular, so an unclosed "**" leaves the rest unbolded.
        runs.add ({ rest, false });
        return runs;
    }

    juce::String TooltipDisplayComponent::findTooltipFor (juce::Component* c, bool hostActive)
    {
        // isEnabled also reflects disabled parents.
        if (c == nullptr || ! c->isEnabled() || ! hostActive)
            return {};

        auto* client = dynamic_cast<juce::TooltipClient*> (c);

        if (client == nullptr)
            return {};

        auto* modal = juce::Component::getCurrentlyModalComponent();

        // A modal component blocks tips from components outside it unless it lets modal events
        // through to them.
        if (modal == nullptr || modal == c || modal->isParentOf (c) || modal->canModalEventBeSentToComponent (c))
            return client->getTooltip();

        return {};
    }

    void TooltipDisplayComponent::timerCallback()
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        // Touch input has no hover, so it is treated as no component.
        pollComponent (source.isTouch() ? nullptr : source.getComponentUnderMouse());
    }

    void TooltipDisplayComponent::pollComponent (juce::Component* c)
    {
        const auto tip = findTooltipFor (c, c != nullptr && isHostActive != nullptr && isHostActive());

        if (tip != lastTooltip)
        {
            lastComponent = c;
            lastTooltip = tip;
        }
        else
        {
            // Same text on the same component needs no work; same text on a different component
            // still rebuilds below.
            const auto sameComponent = (c == lastComponent);
            lastComponent = c;

            if (sameComponent)
                return;
        }

        if (tip.isNotEmpty())
        {
            shownText = tip;
            rebuild();
        }
        else if (shownText.isNotEmpty())
        {
            shownText.clear();
            rebuild();
        }
    }

    void TooltipDisplayComponent::rebuild()
    {
        ++rebuildCount;
        plainText.clear();
        attributedText.clear();
        // Font height follows the component, e.g. 60 pixels gives 19.8.
        font.setHeight (0.33f * (float) getHeight());

        const auto regularColour = findColour (colourIds::tooltipText);
        const auto boldColour = findColour (colourIds::tooltipBoldText);

        for (const auto& run : splitMarkedText (shownText))
        {
            // Empty runs, e.g. from adjacent markers, add nothing.
            if (run.text.isEmpty())
                continue;

            attributedText.append (run.text, run.bold ? font.boldened() : font, run.bold ? boldColour : regularColour);
            plainText += run.text;
        }

        repaint();
    }

    void TooltipDisplayComponent::colourChanged()
    {
        // Opacity follows the background colour so JUCE only skips painting behind an opaque
        // background.
        setOpaque (findColour (colourIds::tooltipBackground).isOpaque());
        rebuild();
    }

    void TooltipDisplayComponent::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (colourIds::tooltipBackground));

        if (plainText.isEmpty())
            return;

        const auto w = getWidth(), h = getHeight();
        // Left margin is a third of the height, capped at the width, e.g. 300 by 60 gives 20 and a
        // 280-wide layout.
        const auto m = juce::jmin (w, h / 3);

        attributedText.setJustification (justification);
        attributedText.setWordWrap (juce::AttributedString::byWord);

        juce::TextLayout layout;
        layout.createLayout (attributedText, (float) (w - m));
        layout.draw (g, juce::Rectangle<int> (m, 0, w - m, h).toFloat());
    }
} // namespace skelda
