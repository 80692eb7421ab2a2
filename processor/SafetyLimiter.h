#pragma once

namespace nv::corvel
{
    /** Last-resort peak limiter: pulls the gain down when a sample reaches +12 dBFS, releases slowly after a hold. */
    struct SafetyLimiter
    {
        float threshold = 4.0f;
        int holdCounter = 0;
        int holdSamples = 4096;
        float releaseCoefficient = 1.0f / 256.0f;
        float targetGain = 1.0f;
        float increment = 0.0f;
        float gain = 1.0f;
        float peak = 0.0f;
        float attackCoefficient = 1.0f / 64.0f;

        float processSample (float x) noexcept;
        /** Silence leaves an idle limiter exactly as it is. */
        bool isIdle() const noexcept { return gain == 1.0f && targetGain == 1.0f; }
        void process (float* samples, int n) noexcept;
    };
}
