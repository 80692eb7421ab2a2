#pragma once

#include <array>

namespace nv::corvel
{
    /** The curve views' logarithmic frequency axis, 20 Hz to 20 kHz: frequencies to positions and pixels. */
    struct FrequencyAxis
    {
        static constexpr float minimumHz = 20.0f, maximumHz = 20000.0f;
        static constexpr float ln1000 = 6.9077554f;
        static constexpr int gridLineCount = 10;

        /** 0 at 20 Hz, 1 at 20 kHz; frequencies outside (and non-finite ones) land on the nearer end. */
        static float toNormalised (float hz) noexcept;
        static float toHz (float normalised) noexcept;

        static const std::array<float, gridLineCount>& gridFrequencies() noexcept;
        static const std::array<const char*, gridLineCount>& gridLabels() noexcept;

        /** Pixel column of grid line k over a plot of the given inner width that starts at `left`. */
        static int gridX (int k, int left, int innerWidth) noexcept;
        /** Pixel column of a resonator bar at a normalised frequency: the last column of the plot is 20 kHz. */
        static int barX (float normalised, int left, int innerWidth) noexcept;
    };
} // namespace nv::corvel
