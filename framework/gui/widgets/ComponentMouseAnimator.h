#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace skelda
{
    /** Times a component's hover, press and show transitions with one clock per phase; the look-and-feel reads the
        clocks to draw them. Message thread only. */
    class ComponentMouseAnimator : juce::Timer,
                                   juce::MouseListener,
                                   juce::ComponentListener
    {
    public:
        enum Phase
        {
            idle = 0,
            enter,
            exit,
            press,
            release,
            shown
        };

        static constexpr int tickMs = 40;

        ComponentMouseAnimator() = default;
        ~ComponentMouseAnimator() override;

        /** Listens to the component (and its children if asked); every phase gets the duration and starts finished. */
        void attachTo (juce::Component* component, int durationMs, bool includeChildren);
        void detach();
        void setPhaseDuration (Phase phase, int ms);

        Phase getPhase() const noexcept { return phase; }
        /** Milliseconds since the phase last started, up to its duration. */
        int getClock (Phase p) const noexcept { return p == idle ? 0 : clocks[static_cast<size_t> (p - 1)]; }
        int getDuration (Phase p) const noexcept { return p == idle ? 0 : durations[static_cast<size_t> (p - 1)]; }
        bool isHovering() const noexcept { return hovering; }
        bool isAnimating() const noexcept { return isTimerRunning(); }
        /** 0..1: rises over the enter phase while hovering, falls over the exit phase after leaving. */
        float getHoverAmount() const noexcept;
        /** 0..1 over the press phase. */
        float getPressProgress() const noexcept;
        juce::Component* getComponent() const noexcept { return component.get(); }

        // Events, also callable directly.
        void pointerEntered();
        void pointerLeft();
        void pressed();
        void released();
        void becameVisible();
        /** One tick of the clocks; the timer calls it every 40 ms. */
        void advance();

    private:
        void timerCallback() override { advance(); }
        void mouseEnter (const juce::MouseEvent&) override { pointerEntered(); }
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override { pressed(); }
        void mouseUp (const juce::MouseEvent&) override { released(); }
        void componentVisibilityChanged (juce::Component&) override;
        void componentBeingDeleted (juce::Component&) override { detach(); }

        void start (Phase p);
        int& clock (Phase p) noexcept { return clocks[static_cast<size_t> (p - 1)]; }

        juce::WeakReference<juce::Component> component;
        bool listensToChildren = false;
        std::array<int, 5> clocks { 0, 0, 0, 0, 0 };
        std::array<int, 5> durations { 0, 0, 0, 0, 0 };
        Phase phase = idle;
        bool hovering = false;
        float hoverAtExit = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (ComponentMouseAnimator)
    };

    /** A component that carries a mouse animator, whatever control it is. */
    struct GenericComponentAnimator
    {
        virtual ~GenericComponentAnimator() = default;
        virtual ComponentMouseAnimator& getAnimator() = 0;
    };
} // namespace skelda
