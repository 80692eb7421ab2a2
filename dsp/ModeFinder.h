#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace nv::corvel
{
    /** One ringing mode of a recording. */
    struct Mode
    {
        double frequency = 0.0; // Hz
        double decayTime = 0.0; // seconds to fall 60 dB
        double level = 0.0; // linear amplitude at the onset, full scale 1 (the channels' quadratic mean)
        /** Stands for energy in a band where no single mode could be told apart. */
        bool diffuse = false;

        /** Proportional to the energy the mode rings with: level squared times decay time. */
        double energy() const noexcept { return level * level * decayTime; }
    };

    /** Finds the modes of a recording of something that rings: the peaks of one long transform from the onset on,
        placed by quadratic interpolation of their log magnitude, each with its decay read from a short-time transform
        and its starting level from the peak's height. Peaks whose envelope does not fall are not modes (noise, a held
        tone). Any thread but the audio thread; allocates at most a few tens of megabytes, whatever the input's length. */
    class ModeFinder
    {
    public:
        struct Settings
        {
            int maximumModes = 1000;
            double minimumHz = 20.0, maximumHz = 20000.0;
            /** How far above the spectrum's local median a peak must rise, in dB. */
            double prominenceDb = 15.0;
            /** How far below the strongest peak the weakest kept one may lie, in dB. */
            double rangeDb = 90.0;
            /** Adds diffuse modes for bands whose energy the modes found leave mostly unexplained. */
            bool diffuse = true;
        };

        /** Samples of the recording after its onset that the analysis reads, at most. */
        static constexpr int maximumAnalysedSamples = 1 << 20;

        /** The modes, sorted by frequency; empty when stopped. progress runs from 0 to 1. */
        static std::vector<Mode> find (const juce::AudioBuffer<float>& audio, double sampleRate, const Settings& settings,
                                       const std::atomic<bool>* shouldStop = nullptr, std::atomic<float>* progress = nullptr);

        /** The first sample reaching a tenth of the recording's peak: where the strike begins. */
        static int findOnset (const juce::AudioBuffer<float>& audio) noexcept;
    };
} // namespace nv::corvel
