/*
 * Runs each channel's high-pass and low-pass pair inside a SwitchableFilter that fades it on or
 * off, while two smoothers glide its cut-offs. process passes the targets on. When on, glide
 * handles each sample where something still moves one sample at a time and hands the settled rest
 * to the block kernels; when off, the SwitchableFilter processes the block itself. prepare must
 * precede process.
 */
#include "dsp/StereoOutputFilter.h"

namespace nv::corvel
{
    StereoOutputFilter::StereoOutputFilter()
    {
        for (auto& c : channels)
        {
            // The SwitchableFilter owns the pair; the raw pointer reaches its cut-offs and kernels
            // directly.
            auto pair = std::make_unique<skelda::NvDelayHPLPFiltersSerie12dB>();
            c.pair = pair.get();
            c.filter.addFilter (std::move (pair));
        }
    }

    void StereoOutputFilter::prepare (int maximumBlockSize, float sampleRate, Targets targets)
    {
        for (auto& c : channels)
        {
            c.filter.prepare (maximumBlockSize, sampleRate);
            // Starting the smoothers and cut-offs at the targets leaves no glide, so the first
            // block can take the settled path.
            c.hipassSmoother.jumpTo (targets.hipass);
            c.lowpassSmoother.jumpTo (targets.lowpass);
            c.pair->getHighPass().setCutoff (targets.hipass);
            c.pair->getLowPass().setCutoff (targets.lowpass);
        }
    }

    void StereoOutputFilter::reset() noexcept
    {
        for (auto& c : channels)
            c.filter.reset();
    }

    bool StereoOutputFilter::isSettled (const Channel& c) noexcept
    {
        return c.hipassSmoother.isDone() && c.lowpassSmoother.isDone() && ! c.filter.isFading() && ! c.filter.isSwitching();
    }

    void StereoOutputFilter::process (juce::AudioBuffer<float>& buffer, int numChannels, int n, Targets targets) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto& c = channels[static_cast<size_t> (ch)];
            c.hipassSmoother.setTarget (targets.hipass);
            c.lowpassSmoother.setTarget (targets.lowpass);

            // setOn restarts the fade, so it is called only on a change.
            if (targets.on != c.filter.isOn())
                c.filter.setOn (targets.on);

            // A move within the smoother's least step applies at once, with no glide to carry it.
            if (targets.on && c.hipassSmoother.isDone() && c.lowpassSmoother.isDone())
                followSmoothers (c, ch == 1 ? channels[0].pair : nullptr);
        }

        if (targets.on)
        {
            glide (buffer, numChannels, n);
            return;
        }

        for (int ch = 0; ch < numChannels; ++ch)
            channels[static_cast<size_t> (ch)].filter.processBlock (buffer.getWritePointer (ch), n);
    }

    void StereoOutputFilter::glide (juce::AudioBuffer<float>& buffer, int numChannels, int n) noexcept
    {
        // Glides and fades go sample by sample, both channels together so that the right one can take the left one's
        // freshly computed coefficients; from the sample where a channel has settled on, its pair's block kernel
        // computes exactly what the per-sample path would.
        std::array<float*, 2> data { nullptr, nullptr };
        // settledFrom is the first sample a channel leaves to the block kernels; n leaves the
        // channel untouched.
        std::array<int, 2> settledFrom { n, n };

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& c = channels[static_cast<size_t> (ch)];

            // Silence through a settled filter at rest stays silence.
            if (! (buffer.hasBeenCleared() && c.pair->isAtRest() && isSettled (c)))
            {
                data[static_cast<size_t> (ch)] = buffer.getWritePointer (ch);
                settledFrom[static_cast<size_t> (ch)] = 0;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            bool gliding = false;

            for (size_t ch = 0; ch < static_cast<size_t> (numChannels); ++ch)
            {
                auto& c = channels[ch];

                // A channel that stopped at an earlier sample is never revisited in this block.
                if (settledFrom[ch] != i || isSettled (c))
                    continue;

                // Channel 0 is handled first, so the right channel can copy coefficients the left
                // one just computed for an equal cut-off.
                followSmoothers (c, ch == 1 ? channels[0].pair : nullptr);
                data[ch][i] = c.filter.processSample (data[ch][i]);
                settledFrom[ch] = i + 1;
                gliding = true;
            }

            // Once no channel moved at this sample, none can move later, so the loop stops.
            if (! gliding)
                break;
        }

        // Example: settledFrom 5 and 12 with n = 64 gives stereoFrom 12, so the left pair runs
        // alone on samples 5 to 11 and both run fused from 12; with one channel its remainder runs
        // alone.
        const auto stereoFrom = numChannels == 2 ? juce::jmax (settledFrom[0], settledFrom[1]) : n;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto from = settledFrom[static_cast<size_t> (ch)];

            if (from < stereoFrom)
                channels[static_cast<size_t> (ch)].pair->processBlock (buffer.getWritePointer (ch) + from, stereoFrom - from);
        }

        // Both channels together once both have settled.
        if (stereoFrom < n)
            skelda::NvDelayHPLPFiltersSerie12dB::processStereo (*channels[0].pair, *channels[1].pair,
                                                                buffer.getWritePointer (0) + stereoFrom,
                                                                buffer.getWritePointer (1) + stereoFrom, n - stereoFrom);
    }

    void StereoOutputFilter::followSmoothers (Channel& c, skelda::NvDelayHPLPFiltersSerie12dB* leader) noexcept
    {
        auto& hp = c.pair->getHighPass();
        auto& lp = c.pair->getLowPass();

        // Compared with the requested cut-off so that one above fs/2 is not recomputed every sample.
        if (const auto f = c.hipassSmoother.advance(); f != hp.getCutoff())
        {
            // The leader already holds this cut-off, so its G and A are copied; setCutoffAs
            // recomputes them when rates or feedback differ.
            if (leader != nullptr && leader->getHighPass().getCutoff() == f)
                hp.setCutoffAs (leader->getHighPass());
            else
                hp.setCutoff (f);
        }

        if (const auto f = c.lowpassSmoother.advance(); f != lp.getCutoff())
        {
            if (leader != nullptr && leader->getLowPass().getCutoff() == f)
                lp.setCutoffAs (leader->getLowPass());
            else
                lp.setCutoff (f);
        }
    }

    bool StereoOutputFilter::isResting (int numChannels, Targets targets) const noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto& c = channels[static_cast<size_t> (ch)];

            if (c.filter.isOn() != targets.on || c.filter.isFading() || c.filter.isSwitching())
                return false;

            // When on, the pair must hold zero state and both smoothers must stand still exactly
            // on the targets.
            if (targets.on
                && ! (c.pair->isAtRest() && c.hipassSmoother.isDone() && c.lowpassSmoother.isDone()
                      && c.hipassSmoother.getCurrent() == targets.hipass && c.lowpassSmoother.getCurrent() == targets.lowpass))
                return false;
        }

        return true;
    }
} // namespace nv::corvel
