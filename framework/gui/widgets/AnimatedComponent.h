#pragma once

#include "framework/gui/widgets/ComponentMouseAnimator.h"

#include <utility>

namespace skelda
{
    /** A control of class T with a mouse animator for the look-and-feel's transitions. */
    template <class T>
    class AnimatedComponent : public T,
                              public GenericComponentAnimator
    {
    public:
        template <typename... Args>
        explicit AnimatedComponent (Args&&... args) : T (std::forward<Args> (args)...)
        {
        }

        ~AnimatedComponent() override { animator.detach(); }

        ComponentMouseAnimator& getAnimator() override { return animator; }

    protected:
        ComponentMouseAnimator animator;
    };
} // namespace skelda
