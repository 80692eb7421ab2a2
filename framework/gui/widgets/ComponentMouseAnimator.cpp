/*
 * Keeps one millisecond clock per phase (enter, exit, press, release, shown), each counting up to
 * its own duration while a timer ticks every tickMs. Mouse, visibility and deletion callbacks from
 * the attached component start phases. Starting a phase resets only that phase's clock, so other
 * phases keep running. Each tick repaints the component so its look-and-feel can read the clocks.
 * The timer stops once every clock has reached its duration.
 */
#include "framework/gui/widgets/ComponentMouseAnimator.h"

namespace skelda
{
    ComponentMouseAnimator::~ComponentMouseAnimator()
    {
        detach();
    }

    void ComponentMouseAnimator::attachTo (juce::Component* newComponent, int durationMs, bool includeChildren)
    {
        // Detaching first removes the listeners from any previous component.
        detach();
        component = newComponent;
        listensToChildren = includeChildren;

        if (newComponent != nullptr)
        {
            newComponent->addMouseListener (this, includeChildren);
            newComponent->addComponentListener (this);
        }

        // Clocks equal to their durations mean every phase starts finished: hover reads 0 and
        // press progress reads 1.
        durations.fill (durationMs);
        clocks.fill (durationMs);
    }

    void ComponentMouseAnimator::detach()
    {
        stopTimer();

        if (auto* c = component.get())
        {
            c->removeMouseListener (this);
            c->removeComponentListener (this);
        }

        component = nullptr;
        phase = idle;
        hovering = false;
    }

    void ComponentMouseAnimator::setPhaseDuration (Phase p, int ms)
    {
        // Idle has no clock; phase p uses index p - 1, so enter is 0 and shown is 4.
        if (p != idle)
            durations[static_cast<size_t> (p - 1)] = ms;
    }

    float ComponentMouseAnimator::getHoverAmount() const noexcept
    {
        const auto fraction = [this] (Phase p) {
            const auto d = getDuration (p);
            // A zero duration counts as complete.
            return d > 0 ? juce::jlimit (0.0f, 1.0f, (float) getClock (p) / (float) d) : 1.0f;
        };

        if (hovering)
            return fraction (enter);

        // Fades from the amount reached when leaving. For example, leaving at 0.5 and 60 ms into a
        // 120 ms exit gives 0.5 × 0.5 = 0.25.
        return hoverAtExit * (1.0f - fraction (exit));
    }

    float ComponentMouseAnimator::getPressProgress() const noexcept
    {
        const auto d = getDuration (press);
        return d > 0 ? juce::jlimit (0.0f, 1.0f, (float) getClock (press) / (float) d) : 1.0f;
    }

    void ComponentMouseAnimator::start (Phase p)
    {
        // Repeating the running phase does not reset its clock.
        if (phase == p)
            return;

        clock (p) = 0;
        phase = p;
        startTimer (tickMs);
    }

    void ComponentMouseAnimator::pointerEntered()
    {
        if (phase == enter)
            return;

        hovering = true;
        start (enter);
    }

    void ComponentMouseAnimator::pointerLeft()
    {
        if (phase == exit || ! hovering)
            return;

        // Captured before hovering flips, because getHoverAmount reads hovering.
        hoverAtExit = getHoverAmount();
        hovering = false;
        start (exit);
    }

    void ComponentMouseAnimator::mouseExit (const juce::MouseEvent&)
    {
        // With children listened to, moving onto a child is not leaving.
        if (auto* c = component.get(); c != nullptr && c->isMouseOver (listensToChildren))
            return;

        pointerLeft();
    }

    void ComponentMouseAnimator::pressed() { start (press); }
    void ComponentMouseAnimator::released() { start (release); }
    void ComponentMouseAnimator::becameVisible() { start (shown); }

    void ComponentMouseAnimator::componentVisibilityChanged (juce::Component& c)
    {
        if (c.isVisible())
            becameVisible();
    }

    // Each clock steps tickMs up to its duration: a 120 ms phase goes 0, 40, 80, 120 in three
    // ticks.
    void ComponentMouseAnimator::advance()
    {
        bool allDone = true;

        for (size_t i = 0; i < clocks.size(); ++i)
        {
            if (clocks[i] < durations[i])
                clocks[i] = juce::jmin (clocks[i] + tickMs, durations[i]);

            allDone = allDone && clocks[i] >= durations[i];
        }

        if (auto* c = component.get())
            c->repaint();

        // The timer runs until all five clocks are done, not only the current phase.
        if (allDone && phase != idle)
        {
            phase = idle;
            stopTimer();
        }
    }
} // namespace skelda
