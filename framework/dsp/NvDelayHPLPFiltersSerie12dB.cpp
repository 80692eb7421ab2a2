#include "framework/dsp/NvDelayHPLPFiltersSerie12dB.h"

namespace skelda
{
    namespace
    {
        // Left and right in the first two lanes; lane-wise single-precision arithmetic rounds exactly as the scalar.
        using Lanes = float __attribute__ ((vector_size (16)));

        Lanes lanes (float left, float right) noexcept { return Lanes { left, right, 0.0f, 0.0f }; }

        /** Both channels' pair with no resonance feedback: with k = 0 the high-pass's division is by exactly one and
            the feedback terms vanish, which takes each output off its own state's recursion. The results equal the
            per-sample formulas bit for bit, up to the sign of an exact zero. */
        void processStereoWithoutFeedback (NvDelayHiPassFilter12dB::Kernel (&hp)[2], NvDelayLowPassFilter12dB::Kernel (&lp)[2],
                                           float* left, float* right, int n) noexcept
        {
            const auto hg = lanes (hp[0].g, hp[1].g), ha = lanes (hp[0].a, hp[1].a), hgain = lanes (hp[0].gain, hp[1].gain);
            const auto hm = 1.0f - hg;
            const auto lg = lanes (lp[0].g, lp[1].g), lg2 = lanes (lp[0].g2, lp[1].g2), ld = lanes (lp[0].d, lp[1].d);
            const auto la = lanes (lp[0].a, lp[1].a), lgain = lanes (lp[0].gain, lp[1].gain);
            auto hs1 = lanes (hp[0].s1, hp[1].s1), hs2 = lanes (hp[0].s2, hp[1].s2);
            auto ls1 = lanes (lp[0].s1, lp[1].s1), ls2 = lanes (lp[0].s2, lp[1].s2);

            for (int i = 0; i < n; ++i)
            {
                const auto x1 = lanes (left[i], right[i]) * hgain;
                const auto hy = (x1 * hm - hs1) * hm - hs2;
                const auto gx = hg * x1;
                const auto t = hs1 + gx;
                const auto v = (x1 - t) * hg;
                hs1 = gx - ha * t;
                hs2 = v - ha * (hs2 + v);

                const auto y1 = hy * lgain;
                const auto y = (lg2 * y1 + lg * ls1 + ls2) * ld;
                const auto u = y1 * lg;
                const auto w = ls1 + u;
                const auto wg = w * lg;
                ls1 = u - la * w;
                ls2 = wg - la * (ls2 + wg);

                left[i] = y[0];
                right[i] = y[1];
            }

            for (int ch = 0; ch < 2; ++ch)
            {
                hp[ch].s1 = hs1[ch];
                hp[ch].s2 = hs2[ch];
                lp[ch].s1 = ls1[ch];
                lp[ch].s2 = ls2[ch];
            }
        }
    }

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

    void NvDelayHPLPFiltersSerie12dB::processStereo (NvDelayHPLPFiltersSerie12dB& leftPair, NvDelayHPLPFiltersSerie12dB& rightPair,
                                                     float* left, float* right, int n) noexcept
    {
        NvDelayHiPassFilter12dB::Kernel hp[2] { leftPair.highPass.getKernel(), rightPair.highPass.getKernel() };
        NvDelayLowPassFilter12dB::Kernel lp[2] { leftPair.lowPass.getKernel(), rightPair.lowPass.getKernel() };

        if (hp[0].k == 0.0f && hp[1].k == 0.0f && lp[0].k == 0.0f && lp[1].k == 0.0f)
        {
            processStereoWithoutFeedback (hp, lp, left, right, n);
        }
        else
        {
            // The four recursions still overlap in one loop.
            for (int i = 0; i < n; ++i)
            {
                left[i] = lp[0].tick (hp[0].tick (left[i]));
                right[i] = lp[1].tick (hp[1].tick (right[i]));
            }
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            auto& pair = ch == 0 ? leftPair : rightPair;
            pair.highPass.keepState (hp[ch]);
            pair.lowPass.keepState (lp[ch]);
        }
    }
}
