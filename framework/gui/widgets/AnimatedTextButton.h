#pragma once

#include "framework/gui/widgets/AnimatedComponent.h"

namespace skelda
{
    /** A text button with a mouse animator. */
    class AnimatedTextButton : public AnimatedComponent<juce::TextButton>
    {
    public:
        explicit AnimatedTextButton (const juce::String& name = {}) : AnimatedComponent<juce::TextButton> (name) {}
    };
} // namespace skelda
