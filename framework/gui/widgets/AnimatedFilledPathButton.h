#pragma once

#include "framework/gui/widgets/AnimatedComponent.h"
#include "framework/gui/widgets/AnimatedDrawableButton.h"
#include "framework/lookandfeel/FilledPathButton.h"

namespace skelda
{
    /** A filled-path button with a mouse animator; right-clicks and ctrl-clicks do not press it. */
    class AnimatedFilledPathButton : public AnimatedComponent<FilledPathButton>
    {
    public:
        explicit AnimatedFilledPathButton (const juce::String& name = {}, const juce::Path& buttonPath = {})
            : AnimatedComponent<FilledPathButton> (name, buttonPath)
        {
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (! AnimatedDrawableButton::ignoresPress (e.mods))
                FilledPathButton::mouseDown (e);
        }
    };
} // namespace skelda
