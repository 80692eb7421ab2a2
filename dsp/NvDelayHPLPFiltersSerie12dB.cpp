#include "dsp/NvDelayHPLPFiltersSerie12dB.h"

namespace skelda
{
    void NvDelayHPLPFiltersSerie12dB::prepare (int blockSize, float sampleRate)
    {
        highPass.prepare (blockSize, sampleRate);
        lowPass.prepare (blockSize, sampleRate);
    }

    void NvDelayHPLPFiltersSerie12dB::reset()
    {
        highPass.reset();
        lowPass.reset();
    }

    void NvDelayHPLPFiltersSerie12dB::processBlock (float* p, int n) noexcept
    {
        // Both stages in one loop: the low-pass of one sample runs alongside the high-pass of the next.
        auto hp = highPass.getKernel();
        auto lp = lowPass.getKernel();

        for (int i = 0; i < n; ++i)
            p[i] = lp.tick (hp.tick (p[i]));

        highPass.keepState (hp);
        lowPass.keepState (lp);
    }

    float NvDelayHPLPFiltersSerie12dB::processSample (float x) noexcept
    {
        return lowPass.processSample (highPass.processSample (x));
    }
}
