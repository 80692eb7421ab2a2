#pragma once

#include "dsp/ModeFinder.h"

#include <cmath>
#include <vector>

// The series search behind RecordingFit, shared by its files and used nowhere else.
namespace nv::corvel::fitting
{
    constexpr double seriesTolerance = 20.0; // cents

    inline double centsBetween (double a, double b) noexcept { return 1200.0 * std::log2 (a / b); }

    std::vector<Mode> strongestFirst (std::vector<Mode> modes);
} // namespace nv::corvel::fitting
