/*
 * Sizes and paints a one-line bubble of text for a target component, with font and allowed
 * placements taken from the look-and-feel when it implements SkeldaLookAndFeelMethods. The shown
 * flag follows visibility, and while it is false the content reports zero size and paints nothing.
 * The font is read again each time the bubble becomes visible and whenever the look-and-feel
 * changes, so hook results stay current.
 */
#include "framework/gui/tips/PopupBubbleComponent.h"

#include <cmath>

namespace skelda
{
    PopupBubbleComponent::PopupBubbleComponent (juce::Component* targetComponent)
        : target (targetComponent)
    {
        setAlwaysOnTop (true);

        // Adopts the target's look-and-feel only when it provides the hooks; otherwise the bubble
        // keeps the one it inherits.
        if (target != nullptr && dynamic_cast<SkeldaLookAndFeelMethods*> (&target->getLookAndFeel()) != nullptr)
            setLookAndFeel (&target->getLookAndFeel());
    }

    PopupBubbleComponent::~PopupBubbleComponent()
    {
        setLookAndFeel (nullptr);
    }

    PopupBubbleComponent::SkeldaLookAndFeelMethods* PopupBubbleComponent::getHooks() const
    {
        return dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
    }

    void PopupBubbleComponent::takeFont()
    {
        if (auto* hooks = getHooks())
            font = hooks->getPopupBubbleFont (*this, target);
    }

    void PopupBubbleComponent::visibilityChanged()
    {
        // Every visibility change updates the flag read by getContentSize and paintContent.
        shown = isVisible();

        if (shown)
            takeFont();
    }

    void PopupBubbleComponent::lookAndFeelChanged()
    {
        juce::BubbleComponent::lookAndFeelChanged();

        if (auto* hooks = getHooks())
        {
            // Sets the current look-and-feel explicitly on this component before reading its
            // hooks.
            setLookAndFeel (&getLookAndFeel());

            takeFont();
            setAllowedPlacement (hooks->getPopupBubbleAllowedPlacements (*this, target));
        }
    }

    void PopupBubbleComponent::getContentSize (int& width, int& height)
    {
        // A hidden bubble reports zero size.
        if (! shown)
        {
            width = height = 0;
            return;
        }

        // Text width rounded up plus 18 pixels, and 1.6 times the font height, e.g. text 100.3
        // wide in a 20-high font gives 119 by 32.
        width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
        height = (int) (font.getHeight() * 1.6f);
    }

    void PopupBubbleComponent::paintContent (juce::Graphics& g, int width, int height)
    {
        if (! shown)
            return;

        // Colour comes from the target when there is one, searching its parents too.
        auto colourSource = target != nullptr ? target : static_cast<juce::Component*> (this);
        g.setColour (colourSource->findColour (juce::TooltipWindow::textColourId, true));
        g.setFont (font);
        g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 1.0f);
    }
} // namespace skelda
