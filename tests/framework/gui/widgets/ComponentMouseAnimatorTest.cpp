/*
 * Tests an animator that runs timed phases (enter, exit, press, release, shown) for a component,
 * each with its own duration and clock. advance() moves the running phase on by one tick, and
 * ticksUntilIdle counts ticks until the phase returns to idle. Hover rises through the enter phase
 * and falls through the exit phase. Other tests cover the real timer stopping, forgetting a
 * deleted component, the modifier rule that blocks a press on animated buttons, and the
 * path-button factory's settings.
 */
#include "framework/gui/widgets/ComponentMouseAnimator.h"
#include "framework/gui/widgets/AnimatedDrawableButton.h"
#include "framework/gui/widgets/AnimatedTextButton.h"
#include "framework/gui/widgets/PathButtonFactory.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

using skelda::ComponentMouseAnimator;
using Phase = ComponentMouseAnimator::Phase;

namespace
{
    // Drives the animator by hand instead of through its timer. The cap of 1000 ticks ends a phase
    // that never reaches idle with a count of 1000, so the test fails instead of hanging.
    int ticksUntilIdle (ComponentMouseAnimator& animator)
    {
        int ticks = 0;

        while (animator.getPhase() != ComponentMouseAnimator::idle && ticks < 1000)
        {
            animator.advance();
            ++ticks;
        }

        return ticks;
    }
}

TEST (ComponentMouseAnimator, AttachingSetsEveryPhaseFinished)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component c;
    ComponentMouseAnimator animator;
    animator.attachTo (&c, 120, false);

    // A clock that equals its duration marks a finished phase, so attaching starts with every
    // phase complete and nothing running.
    for (auto p : { Phase::enter, Phase::exit, Phase::press, Phase::release, Phase::shown })
    {
        EXPECT_EQ (animator.getDuration (p), 120);
        EXPECT_EQ (animator.getClock (p), 120);
    }

    EXPECT_EQ (animator.getPhase(), ComponentMouseAnimator::idle);
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (animator.getHoverAmount(), 0.0f);
}

TEST (ComponentMouseAnimator, EachPhaseRunsInFortyMillisecondTicksUntilItsDuration)
{
    const juce::ScopedJuceInitialiser_GUI gui;

    struct Case
    {
        int duration, ticks;
    };

    // Ticks are 40 ms and the count rounds up: 120/40 = 3, 140 needs 4 (the clock is clamped at
    // 140, not 160), 180 needs 5, and 40 needs 1. A zero duration still takes one tick before
    // reaching idle.
    for (const auto& c : { Case { 120, 3 }, Case { 140, 4 }, Case { 180, 5 }, Case { 40, 1 }, Case { 0, 1 } })
    {
        juce::Component component;
        ComponentMouseAnimator animator;
        animator.attachTo (&component, c.duration, false);
        animator.pressed();
        EXPECT_EQ (animator.getPhase(), ComponentMouseAnimator::press);
        EXPECT_EQ (animator.getClock (ComponentMouseAnimator::press), 0);
        EXPECT_TRUE (animator.isAnimating());
        EXPECT_EQ (ticksUntilIdle (animator), c.ticks) << c.duration;
        EXPECT_EQ (animator.getClock (ComponentMouseAnimator::press), c.duration);
        EXPECT_FALSE (animator.isAnimating());
    }
}

TEST (ComponentMouseAnimator, HoverRisesOverTheEnterPhaseAndFallsOverTheExitPhase)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component c;
    ComponentMouseAnimator animator;
    animator.attachTo (&c, 180, false);
    animator.setPhaseDuration (ComponentMouseAnimator::enter, 90);

    animator.pointerEntered();
    EXPECT_TRUE (animator.isHovering());
    EXPECT_EQ (animator.getHoverAmount(), 0.0f);
    animator.advance();
    // With enter at 90 ms, one 40 ms tick gives 40/90. Three ticks reach 120, which is clamped at
    // 90, giving 1.0.
    EXPECT_FLOAT_EQ (animator.getHoverAmount(), 40.0f / 90.0f);
    animator.advance();
    animator.advance();
    EXPECT_FLOAT_EQ (animator.getHoverAmount(), 1.0f);
    EXPECT_EQ (animator.getPhase(), ComponentMouseAnimator::idle) << "the enter phase is the only one running";

    // A second event of the running phase is ignored.
    animator.pointerLeft();
    EXPECT_EQ (animator.getPhase(), ComponentMouseAnimator::exit);
    animator.advance();
    animator.advance();
    // Exit is already running, so this call leaves its clock at 80 from two ticks out of 180.
    // Hover is 1 - 80/180, and three more ticks (120, 160, clamped 180) finish the phase.
    animator.pointerLeft();
    EXPECT_EQ (animator.getClock (ComponentMouseAnimator::exit), 80);
    EXPECT_FLOAT_EQ (animator.getHoverAmount(), 1.0f - 80.0f / 180.0f);
    EXPECT_EQ (ticksUntilIdle (animator), 3);
    EXPECT_EQ (animator.getHoverAmount(), 0.0f);
}

TEST (ComponentMouseAnimator, TheTimerStopsWhenEveryPhaseIsDone)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component c;
    ComponentMouseAnimator animator;
    animator.attachTo (&c, 120, false);
    // Showing the component starts the shown phase. The real timer then runs it, and waitFor polls
    // until the phase is idle and the animator has stopped.
    c.setVisible (true);
    EXPECT_EQ (animator.getPhase(), ComponentMouseAnimator::shown);

    ASSERT_TRUE (testing_support::waitFor ([&] { return animator.getPhase() == ComponentMouseAnimator::idle && ! animator.isAnimating(); }))
        << "phase " << (int) animator.getPhase();
    EXPECT_EQ (animator.getPhase(), ComponentMouseAnimator::idle);
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (animator.getClock (ComponentMouseAnimator::shown), 120);
}

TEST (ComponentMouseAnimator, ForgetsAComponentThatIsDeleted)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ComponentMouseAnimator animator;
    {
        juce::Component c;
        // The component is destroyed at the end of this block while its enter phase is still
        // running.
        animator.attachTo (&c, 120, true);
        animator.pointerEntered();
    }
    EXPECT_EQ (animator.getComponent(), nullptr);
    EXPECT_FALSE (animator.isAnimating());
}

TEST (AnimatedButtons, RightClicksAndCtrlClicksDoNotPress)
{
    using Mods = juce::ModifierKeys;

    struct Case
    {
        int flags;
        bool ignored;
    };

    // A right button or Ctrl held, alone or with other keys, blocks the press; Shift or Alt with
    // the left button does not.
    for (const auto& c : { Case { Mods::leftButtonModifier, false },
                           Case { Mods::leftButtonModifier | Mods::shiftModifier, false },
                           Case { Mods::leftButtonModifier | Mods::altModifier, false },
                           Case { Mods::rightButtonModifier, true },
                           Case { Mods::leftButtonModifier | Mods::ctrlModifier, true },
                           Case { Mods::leftButtonModifier | Mods::ctrlModifier | Mods::altModifier | Mods::commandModifier, true } })
        EXPECT_EQ (skelda::AnimatedDrawableButton::ignoresPress (Mods (c.flags)), c.ignored) << c.flags;
}

TEST (PathButtonFactory, MakesAnAnimatedChildTriggeredOnMouseDown)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    juce::Path path;
    path.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    // The factory returns the button owned by the caller but already added to the parent and
    // visible, with 180 ms exit and 90 ms enter phases on an animator attached to the button
    // itself.
    auto button = skelda::makePathButton (path, juce::Colours::green, parent, "next");
    EXPECT_EQ (button->getParentComponent(), &parent);
    EXPECT_TRUE (button->isVisible());
    EXPECT_EQ (button->getStyle(), juce::DrawableButton::ImageFitted);
    EXPECT_NE (button->getNormalImage(), nullptr);
    EXPECT_NE (button->getOverImage(), nullptr);
    EXPECT_NE (button->getDownImage(), nullptr);
    EXPECT_EQ (button->getAnimator().getDuration (ComponentMouseAnimator::exit), 180);
    EXPECT_EQ (button->getAnimator().getDuration (ComponentMouseAnimator::enter), 90);
    EXPECT_EQ (button->getAnimator().getComponent(), button.get());
}
