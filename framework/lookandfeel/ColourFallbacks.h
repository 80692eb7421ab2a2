#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Colours for components that may sit under a look-and-feel that does not know the framework's ids. */
namespace skelda
{
    /** The look-and-feel's colour for the id, or the fallback when it has none (or there is no look-and-feel). */
    inline juce::Colour colourOr (const juce::LookAndFeel* lookAndFeel, int colourId, juce::uint32 fallback)
    {
        return lookAndFeel != nullptr && lookAndFeel->isColourSpecified (colourId) ? lookAndFeel->findColour (colourId) : juce::Colour (fallback);
    }

    /** The component's own colour for the id, else its look-and-feel's, else the fallback. */
    inline juce::Colour colourOr (const juce::Component& component, int colourId, juce::uint32 fallback)
    {
        return component.isColourSpecified (colourId) ? component.findColour (colourId) : colourOr (&component.getLookAndFeel(), colourId, fallback);
    }

    inline juce::Colour halfIfDisabled (juce::Colour c, bool enabled) { return enabled ? c : c.withMultipliedAlpha (0.5f); }

    /** The panels' background when the look-and-feel has none. */
    inline constexpr juce::uint32 defaultPanelBackground = 0xff1a1a1a;
} // namespace skelda
