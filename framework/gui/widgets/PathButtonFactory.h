#pragma once

#include "framework/gui/widgets/AnimatedDrawableButton.h"

#include <memory>

namespace skelda
{
    /** Makes an animated path button (normal colour, the parent's button-over and header-background colours for
        hover and press), triggering on mouse down, and adds it as a visible child of the parent. */
    std::unique_ptr<AnimatedDrawableButton> makePathButton (const juce::Path& path, juce::Colour normalColour, juce::Component& parent,
                                                            const juce::String& name = {});
} // namespace skelda
