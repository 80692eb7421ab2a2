#pragma once

#include "dsp/ResonatorKernel.h"

namespace nv::corvel
{
    /** Plain per-slot, per-sample form of ResonatorKernel::process, kept as the reference the vector paths are tested against. */
    struct ResonatorKernelScalar
    {
        static float process (const ResonatorSlots& slots, int start, int count, const float* input, float* output, int n, bool inputIsClear, float lastInput) noexcept;
    };
} // namespace nv::corvel
