#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** Enables or disables a component and repaints it with everything inside: JUCE repaints nothing on an
        enablement change, and children drawn from a cached picture would keep their old look until something else
        repainted them. */
    void setEnabledAndRepaint (juce::Component& c, bool enabled);

    /** A title-bar window that lives inside the editor (a plug-in's windows belong to the host). One with a component to
        disable makes the rest of that component inert while it shows, which is modal behaviour without a modal loop. */
    class NonModalTopWindow : public juce::DialogWindow, private juce::Timer
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            virtual void windowCloseButtonPressed (NonModalTopWindow* window) = 0;
        };

        NonModalTopWindow (const juce::String& title, juce::Colour background, juce::Component* content,
                           juce::Component* centreAround, bool hideWhenInactive, juce::Component* componentToDisable);
        ~NonModalTopWindow() override;

        void addCloseListener (Listener* listener) { closeListeners.add (listener); }
        void removeCloseListener (Listener* listener) { closeListeners.remove (listener); }

        /** Extra content border, added to the window's own. */
        void setContentInsets (juce::BorderSize<int> insets);
        juce::BorderSize<int> getContentComponentBorder() override;

        void setVisible (bool shouldBeVisible) override;
        void closeButtonPressed() override;
        void activeWindowStatusChanged() override;

        /** What the owner asked for; the window may be hidden meanwhile while the host is in the background. */
        bool isShown() const noexcept { return shown; }

        /** Lets tests stand in for the host application's activity. */
        static std::function<bool()> hostIsActive;

    private:
        void timerCallback() override;
        void enableOthers (bool enable);

        juce::ListenerList<Listener> closeListeners;
        juce::WeakReference<juce::Component> content, componentToDisable, centreAround;
        juce::BorderSize<int> contentInsets;
        const bool hideWhenInactive;
        bool shown = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NonModalTopWindow)
    };
}
