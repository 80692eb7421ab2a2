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
        highPass.processBlock (p, n);
        lowPass.processBlock (p, n);
    }

    float NvDelayHPLPFiltersSerie12dB::processSample (float x) noexcept
    {
        return lowPass.processSample (highPass.processSample (x));
    }
}
