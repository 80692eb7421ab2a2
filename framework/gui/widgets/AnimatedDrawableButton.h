#pragma once

#include "framework/gui/widgets/AnimatedComponent.h"

namespace skelda
{
    /** A drawable button with a mouse animator; right-clicks and ctrl-clicks do not press it. */
    class AnimatedDrawableButton : public AnimatedComponent<juce::DrawableButton>
    {
    public:
        AnimatedDrawableButton (const juce::String& name, juce::DrawableButton::ButtonStyle buttonStyle)
            : AnimatedComponent<juce::DrawableButton> (name, buttonStyle)
        {
        }

        /** Presses that leave a button alone (they open menus instead): the right button, or ctrl held. */
        static bool ignoresPress (const juce::ModifierKeys& mods) noexcept
        {
            return mods.isRightButtonDown() || mods.isCtrlDown();
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (! ignoresPress (e.mods))
                juce::DrawableButton::mouseDown (e);
        }
    };
} // namespace skelda
