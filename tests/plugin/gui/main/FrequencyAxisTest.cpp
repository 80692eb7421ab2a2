/*
 * Tests the frequency axis: a log scale from 20 Hz to 20 kHz mapped to 0…1, with out-of-range
 * values, NaN and infinity clamped, and grid lines and bars placed on pixel columns. Example:
 * 632.46 Hz, the geometric mean of 20 and 20000, maps to 0.5; 1 kHz maps to log(50)/log(1000) =
 * 0.56632.
 */
#include "plugin/gui/FrequencyAxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace nv::corvel;

TEST (FrequencyAxis, MapsFrequenciesToPositionsAndBack)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> toPosition[] {
        { 20.0f, 0.0f },
        { 1000.0f, 0.5663233f },
        { 20000.0f, 1.0f },
        { 632.45553f, 0.5f },
        { 10.0f, 0.0f },
        { 0.0f, 0.0f },
        { -5.0f, 0.0f },
        { 30000.0f, 1.0f },
        { nan, 0.0f },
        { inf, 1.0f },
    };

    for (const auto& [hz, v] : toPosition)
        EXPECT_NEAR (FrequencyAxis::toNormalised (hz), v, 1.0e-6f) << hz;

    // toHz clamps its input to 0…1, so -1 gives 20 Hz and 2 gives 20 kHz.
    const std::pair<float, float> toFrequency[] { { 0.0f, 20.0f }, { 0.5663233f, 1000.0f }, { 1.0f, 20000.0f }, { -1.0f, 20.0f }, { 2.0f, 20000.0f } };

    for (const auto& [v, hz] : toFrequency)
        EXPECT_NEAR (FrequencyAxis::toHz (v), hz, hz * 1.0e-5f) << v;
}

TEST (FrequencyAxis, GridLinesAndBarsLandOnTheirPixelColumns)
{
    // A plot 500 pixels wide starting at column 10.
    const int gridColumns[] { 10, 76, 126, 177, 243, 293, 343, 410, 460, 510 };
    const char* labels[] { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };

    for (int k = 0; k < FrequencyAxis::gridLineCount; ++k)
    {
        // Grid lines spread over the full width: 1 kHz sits at 10 + 0.5663 × 500 ≈ 293.
        EXPECT_EQ (FrequencyAxis::gridX (k, 10, 500), gridColumns[k]) << k;
        EXPECT_STREQ (FrequencyAxis::gridLabels()[(size_t) k], labels[k]);
    }

    // Bars span the columns of the plot: 20 kHz stands on its last column, not past it.
    const std::pair<float, int> bars[] { { 0.0f, 10 }, { 0.5f, 260 }, { 1.0f, 509 }, { -0.1f, 10 }, { 1.5f, 509 }, { std::numeric_limits<float>::quiet_NaN(), 10 } };

    for (const auto& [v, column] : bars)
        EXPECT_EQ (FrequencyAxis::barX (v, 10, 500), column) << v;
}
