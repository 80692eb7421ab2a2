#pragma once

#include "framework/dsp/NvDelayHiPassFilter12dB.h"
#include "framework/dsp/NvDelayLowPassFilter12dB.h"

namespace skelda
{
    /** A 12 dB high-pass followed by a 12 dB low-pass. */
    class NvDelayHPLPFiltersSerie12dB : public SkeldaFilter
    {
    public:
        void prepare (int blockSize, float sampleRate) override;
        void reset() override;
        void processBlock (float* p, int n) noexcept override;
        float processSample (float x) noexcept override;

        /** Runs two pairs, one per channel, together: what each pair's processBlock gives, at about half the cost. */
        static void processStereo (NvDelayHPLPFiltersSerie12dB& leftPair, NvDelayHPLPFiltersSerie12dB& rightPair, float* left,
                                   float* right, int n) noexcept;

        bool isAtRest() const noexcept { return highPass.isAtRest() && lowPass.isAtRest(); }

        NvDelayHiPassFilter12dB& getHighPass() noexcept { return highPass; }
        NvDelayLowPassFilter12dB& getLowPass() noexcept { return lowPass; }

    private:
        NvDelayHiPassFilter12dB highPass;
        NvDelayLowPassFilter12dB lowPass;
    };
}
