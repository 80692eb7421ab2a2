#include "FuzzTargets.h"
#include "FuzzWorld.h"
#include "framework/utils/SafeXml.h"

#include <cmath>

namespace corvel_fuzz
{
    int curveState (const std::uint8_t* data, std::size_t size)
    {
        // Curve elements reach the curve as files do: decoded and checked first.
        const auto text = skelda::utf8Text (data, size);
        const auto element = text.has_value() ? skelda::parseXmlText (*text) : nullptr;

        if (element == nullptr)
            return 0;

        // The processor's own curve, so that the spectrum builder rebuilds the resonators from what was read.
        auto& function = FuzzWorld::get().processor().getSpectrumBuilder().getDensityFunction();
        function.readState (*element);

        const auto points = function.getPoints();

        if (points.size() < 2)
            __builtin_trap();

        for (int i = 0; i < points.size(); ++i)
            if (! std::isfinite (points[i].x) || ! std::isfinite (points[i].y) || (i > 0 && points[i].x < points[i - 1].x))
                __builtin_trap();

        std::array<float, 500> samples {};
        function.sample (samples.data(), static_cast<int> (samples.size()));

        for (const auto x : { 0.0f, 0.25f, 0.5f, 1.0f })
            if (! std::isfinite (function.getValueAt (x)))
                __builtin_trap();

        return 0;
    }
}
