#pragma once

#include "dsp/CutoffSmoother.h"
#include "framework/dsp/NvDelayHPLPFiltersSerie12dB.h"
#include "framework/dsp/SwitchableFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace nv::corvel
{
    /** The output's 12 dB high-pass and low-pass on each of two channels: cut-offs glide to their targets, switching
        on or off fades. Settled channels run a block kernel, both channels fused, and compute exactly what the
        per-sample path would. Construct and prepare on any thread; the rest on the audio thread. */
    class StereoOutputFilter
    {
    public:
        /** What the filters are to become: cut-offs in Hz, and whether they filter at all. */
        struct Targets
        {
            float hipass = 20.0f, lowpass = 20000.0f;
            bool on = true;
        };

        StereoOutputFilter();

        /** Stands at the targets' cut-offs with no glide, as at the start of a playback. May allocate. */
        void prepare (int maximumBlockSize, float sampleRate, Targets targets);
        /** Clears the filters' state; cut-offs and the on/off switch stay. */
        void reset() noexcept;

        /** Filters the first `channels` (1 or 2) channels' first n samples in place, moving towards the targets. A
            cleared buffer through a settled filter at rest is left as it is. */
        void process (juce::AudioBuffer<float>& buffer, int channels, int n, Targets targets) noexcept;

        /** True when the first `channels` channels stand at the targets with nothing gliding, fading or ringing:
            silence through them stays silence. */
        bool isResting (int channels, Targets targets) const noexcept;

    private:
        struct Channel
        {
            CutoffSmoother hipassSmoother, lowpassSmoother;
            skelda::SwitchableFilter filter;
            skelda::NvDelayHPLPFiltersSerie12dB* pair = nullptr;
        };

        static bool isSettled (const Channel& c) noexcept;
        /** Moves a channel's cut-offs one sample on; the right channel takes what the left one computed when equal. */
        static void followSmoothers (Channel& c, skelda::NvDelayHPLPFiltersSerie12dB* leader) noexcept;
        void glide (juce::AudioBuffer<float>& buffer, int channels, int n) noexcept;

        std::array<Channel, 2> channels;

        JUCE_DECLARE_NON_COPYABLE (StereoOutputFilter)
    };
} // namespace nv::corvel
