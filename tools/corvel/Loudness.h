#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace nv::corvel
{
    class CorvelProcessor;
}

namespace nv::corvel::cli
{
    /** Integrated loudness (EBU R128 / ITU-R BS.1770) and sample peak of audio fed block by block. */
    class LoudnessMeter
    {
    public:
        LoudnessMeter (int numChannels, double sampleRate);
        ~LoudnessMeter();

        void add (const float* const* channels, int n);

        /** LUFS; minus infinity for silence or audio too short to gate (under 400 ms). */
        double getIntegratedLoudness() const;
        /** Linear, full scale 1. */
        float getPeak() const noexcept { return peak; }

        /** "-23.4 LUFS", or "-inf LUFS". */
        static juce::String describe (double lufs);

    private:
        struct State;
        std::unique_ptr<State> state;
        const int channels;
        std::vector<float> interleaved;
        float peak = 0.0f;
    };

    class SignalSource;

    struct Loudness
    {
        double lufs = 0.0;
        float peak = 0.0f;
    };

    /** The first `seconds` of the processor's stereo output for the source (scaled by inputGain, then silence once it
        ends), in blocks of 512 as a host plays it. Prepares the processor for the source. */
    Loudness measureRender (CorvelProcessor& processor, SignalSource& source, double seconds, float inputGain = 1.0f);

    /** The gain that brings the source's sample peak to the given level (1 for silence). */
    float gainForPeak (SignalSource& source, double peakDecibels);
}
