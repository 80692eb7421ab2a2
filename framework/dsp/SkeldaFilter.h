#pragma once

#include <cmath>

namespace skelda
{
    /** A mono filter that works in place: prepare may allocate, the process functions never do. */
    class SkeldaFilter
    {
    public:
        virtual ~SkeldaFilter() = default;

        virtual void prepare (int blockSize, float sampleRate) = 0;
        virtual void reset() = 0;
        virtual void processBlock (float* p, int n) noexcept = 0;
        virtual float processSample (float x) noexcept = 0;

    protected:
        /** Bilinear pre-warp K = 2 tan (pi fc / fs).

            fc / fs is kept within [1e-5, 0.49999]: at fs/2 the float tangent turns huge and negative, and at 0 Hz
            A = (K - 2) / (K + 2) is -1; both put a pole on or outside the unit circle. Within the bounds |A| is at
            most 1 - 6.3e-5, about a thousand float steps inside, whatever the sample rate.
        */
        static float prewarp (float cutoffHz, float invSampleRate) noexcept
        {
            constexpr float pi = 3.1415927f, lowest = 1.0e-5f, highest = 0.49999f;
            auto ratio = cutoffHz * invSampleRate;

            if (! (ratio > lowest)) // also catches NaN
                ratio = lowest;
            else if (ratio > highest)
                ratio = highest;

            return 2.0f * std::tan (pi * ratio);
        }
    };
}
