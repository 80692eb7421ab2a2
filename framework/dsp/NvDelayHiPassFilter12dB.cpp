/*
 * Runs a block on a kernel copy, then stores its final state back for the next call.
 */
#include "framework/dsp/NvDelayHiPassFilter12dB.h"

namespace skelda
{
    void NvDelayHiPassFilter12dB::processBlock (float* p, int n) noexcept
    {
        auto kernel = getKernel();

        for (int i = 0; i < n; ++i)
            p[i] = kernel.tick (p[i]);

        keepState (kernel);
    }
}
