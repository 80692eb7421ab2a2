/*
 * Maps frequencies between 20 Hz and 20 kHz to a 0 to 1 log scale and back, and turns grid lines
 * and bar positions into pixel columns.
 */
#include "plugin/gui/FrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace nv::corvel
{
    float FrequencyAxis::toNormalised (float hz) noexcept
    {
        // Written as a negated comparison so that NaN, 20 Hz and anything lower all give 0.
        if (! (hz > minimumHz))
            return 0.0f;

        // For example, 1000 Hz gives ln 50 / ln 1000, about 0.566; infinity and anything above 20
        // kHz are capped at 1.
        return std::min (1.0f, std::log (hz / minimumHz) / ln1000);
    }

    float FrequencyAxis::toHz (float normalised) noexcept
    {
        return minimumHz * std::exp (ln1000 * std::clamp (normalised, 0.0f, 1.0f));
    }

    const std::array<float, FrequencyAxis::gridLineCount>& FrequencyAxis::gridFrequencies() noexcept
    {
        static const std::array<float, gridLineCount> hz { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
        return hz;
    }

    const std::array<const char*, FrequencyAxis::gridLineCount>& FrequencyAxis::gridLabels() noexcept
    {
        static const std::array<const char*, gridLineCount> labels { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
        return labels;
    }

    int FrequencyAxis::gridX (int k, int left, int innerWidth) noexcept
    {
        // An out-of-range k is clamped to the first or last line. Grid lines scale by the full
        // width, so the 20 kHz line falls one pixel past the last bar column.
        return (int) std::lround (toNormalised (gridFrequencies()[(size_t) std::clamp (k, 0, gridLineCount - 1)]) * (float) innerWidth) + left;
    }

    int FrequencyAxis::barX (float normalised, int left, int innerWidth) noexcept
    {
        const auto v = normalised > 0.0f ? std::min (normalised, 1.0f) : 0.0f; // NaN lands on the left
        // The scale uses innerWidth - 1 so that 1 lands on the plot's last column: at a width of
        // 460, that is left + 459.
        return (int) std::lround (v * (float) (innerWidth - 1)) + left;
    }
} // namespace nv::corvel
