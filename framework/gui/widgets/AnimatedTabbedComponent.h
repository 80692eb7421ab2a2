#pragma once

#include "framework/gui/widgets/AnimatedComponent.h"

namespace skelda
{
    /** A tab button with a mouse animator for the look-and-feel's hover and press transitions. */
    class AnimatedTabBarButton : public AnimatedComponent<juce::TabBarButton>
    {
    public:
        AnimatedTabBarButton (const juce::String& name, juce::TabbedButtonBar& bar);
    };

    /** A tabbed component whose tab buttons are animated. */
    class AnimatedTabbedComponent : public juce::TabbedComponent
    {
    public:
        static constexpr int animationMs = 180;

        explicit AnimatedTabbedComponent (juce::TabbedButtonBar::Orientation orientation = juce::TabbedButtonBar::TabsAtTop);

        /** -1 when no tab has that name. */
        int findTabIndex (const juce::String& name) const { return getTabNames().indexOf (name); }

    protected:
        juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;
    };
} // namespace skelda
