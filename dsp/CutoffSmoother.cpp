#include "dsp/CutoffSmoother.h"

#include <cmath>

namespace nv::corvel
{
    void CutoffSmoother::setTarget (float hz) noexcept
    {
        if (hz == target)
            return;

        target = hz;
        const auto distance = hz - current;

        // Measured from the current value, not the old target: a small retarget during a glide continues the
        // glide instead of jumping over what is left of it.
        if (std::abs (distance) <= minimumStep)
        {
            current = hz;
            step = 0.0f;
            done = true;
            return;
        }

        step = distance / (float) rampLength;

        if (std::abs (step) < minimumStep)
            step = std::copysign (minimumStep, distance);

        done = false;
    }

    float CutoffSmoother::advance() noexcept
    {
        if (! done)
        {
            current += step;

            if (std::abs (step) >= std::abs (current - target))
            {
                current = target;
                step = 0.0f;
                done = true;
            }
        }

        return current;
    }
}
