/*
 * Applies a per-sample gain that moves toward 0.99 divided by the largest peak over threshold,
 * holds it, then releases toward unity.
 */
#include "processor/SafetyLimiter.h"

#include <cmath>

namespace nv::corvel
{
    float SafetyLimiter::processSample (float x) noexcept
    {
        const auto a = std::abs (x);

        if (a >= threshold)
        {
            holdCounter = 0;

            if (a > peak)
            {
                peak = a;
                // A sample at 5.0 sets the target to 0.198, so the output settles at 0.99.
                targetGain = 0.99f / a;
            }

            increment = (targetGain - gain) * attackCoefficient;
        }
        else if (gain != 1.0f)
        {
            // The gain stays frozen until holdSamples samples in a row fall below threshold.
            if (++holdCounter < holdSamples)
            {
                increment = 0.0f;
            }
            else
            {
                holdCounter = 0;
                peak = threshold;
                targetGain = 1.0f;
                increment = (1.0f - gain) * releaseCoefficient;
            }
        }
        else
        {
            // With gain and target both at 1 the increment is 0, so an idle limiter stays idle.
            increment = (targetGain - 1.0f) * attackCoefficient;
        }

        gain += increment;
        x *= gain;

        // Snapping to the target ends the approach.
        if (std::abs (gain - targetGain) <= 0.0001f)
        {
            gain = targetGain;
            increment = 0.0f;
        }

        return x;
    }

    void SafetyLimiter::process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            samples[i] = processSample (samples[i]);
    }
}
