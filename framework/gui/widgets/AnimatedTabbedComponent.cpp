/*
 * Makes the tabbed component create tab buttons that are animated, each attached to its own
 * animator for animationMs milliseconds at construction.
 */
#include "framework/gui/widgets/AnimatedTabbedComponent.h"

namespace skelda
{
    AnimatedTabBarButton::AnimatedTabBarButton (const juce::String& name, juce::TabbedButtonBar& bar)
        : AnimatedComponent<juce::TabBarButton> (name, bar)
    {
        animator.attachTo (this, AnimatedTabbedComponent::animationMs, false);
    }

    AnimatedTabbedComponent::AnimatedTabbedComponent (juce::TabbedButtonBar::Orientation orientation)
        : juce::TabbedComponent (orientation)
    {
    }

    juce::TabBarButton* AnimatedTabbedComponent::createTabButton (const juce::String& tabName, int)
    {
        // Called by TabbedComponent for each new tab; the tab bar takes the returned button.
        return new AnimatedTabBarButton (tabName, getTabbedButtonBar());
    }
} // namespace skelda
