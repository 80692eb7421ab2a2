/*
 * Measures the loudness and peak of audio. LoudnessMeter keeps its libebur128 state in a private
 * State, interleaves each planar block it receives and tracks the largest absolute sample.
 * measureRender prepares the processor for the source, plays the source through it block by block,
 * feeds each output block to a stereo meter and then releases the processor. gainForPeak scans a
 * whole source once for its peak.
 */
#include "corvel/Loudness.h"

#include "corvel/SignalSource.h"
#include "processor/CorvelProcessor.h"

#include <ebur128.h>

#include <cmath>

namespace nv::corvel::cli
{
    struct LoudnessMeter::State
    {
        ebur128_state* meter = nullptr;
        ~State() { ebur128_destroy (&meter); }
    };

    LoudnessMeter::LoudnessMeter (int numChannels, double sampleRate)
        : state (std::make_unique<State>()), channels (numChannels)
    {
        // The sample rate is rounded to whole hertz. If init returns null the peak is still
        // tracked, but getIntegratedLoudness returns minus infinity.
        state->meter = ebur128_init ((unsigned) numChannels, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I);

        // Two channels are left and right as the standard weighs them; one is a mono file, heard on both speakers.
        if (state->meter != nullptr && numChannels == 1)
            ebur128_set_channel (state->meter, 0, EBUR128_DUAL_MONO);
    }

    LoudnessMeter::~LoudnessMeter() = default;

    void LoudnessMeter::add (const float* const* data, int n)
    {
        if (n <= 0)
            return;

        // The buffer is reused between calls and holds whole frames one after another. With two
        // channels, sample i of channel ch lands at index 2i + ch, so 512 frames fill 1024 floats.
        interleaved.resize ((size_t) (n * channels));

        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto x = data[ch][i];
                interleaved[(size_t) (i * channels + ch)] = x;
                peak = std::max (peak, std::abs (x));
            }

        if (state->meter != nullptr)
            ebur128_add_frames_float (state->meter, interleaved.data(), (size_t) n);
    }

    double LoudnessMeter::getIntegratedLoudness() const
    {
        double lufs = -HUGE_VAL;

        if (state->meter == nullptr || ebur128_loudness_global (state->meter, &lufs) != EBUR128_SUCCESS || ! std::isfinite (lufs))
            return -HUGE_VAL;

        return lufs;
    }

    juce::String LoudnessMeter::describe (double lufs)
    {
        // Rounded first so that a value just below zero does not read -0.0.
        return (std::isfinite (lufs) ? juce::String (std::round (lufs * 10.0) / 10.0 + 0.0, 1) : juce::String ("-inf")) + " LUFS";
    }

    Loudness measureRender (CorvelProcessor& processor, SignalSource& source, double seconds, float inputGain)
    {
        constexpr int blockSize = 512;
        const auto fs = source.getSampleRate();
        // Only a mono file runs the processor with one input. A generated source always gets two
        // inputs, with its first channel copied to the second below.
        const auto inputs = source.getNumChannels() == 2 || source.isGenerated() ? 2 : 1;
        processor.setPlayConfigDetails (inputs, 2, fs, blockSize);
        processor.prepareToPlay (fs, blockSize);

        LoudnessMeter meter (2, fs);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // For example, 2 seconds at 48000 Hz is 96000 samples: 187 full blocks of 512 and a last
        // block of 256.
        const auto total = (juce::int64) std::llround (seconds * fs);

        for (juce::int64 position = 0; position < total; position += blockSize)
        {
            const auto n = (int) std::min<juce::int64> (blockSize, total - position);
            buffer.setSize (2, n, false, false, true);
            buffer.clear();

            // Once the source has ended, the cleared buffer stays silent, so the remaining blocks
            // measure the processor's tail. The gain scales only the input.
            if (position < source.getLength())
            {
                source.read (buffer.getArrayOfWritePointers(), position, n);

                if (source.getNumChannels() == 1 && inputs == 2)
                    buffer.copyFrom (1, 0, buffer, 0, 0, n);

                buffer.applyGain (inputGain);
            }

            processor.processBlock (buffer, midi);
            meter.add (buffer.getArrayOfReadPointers(), n);
        }

        processor.releaseResources();
        return { meter.getIntegratedLoudness(), meter.getPeak() };
    }

    float gainForPeak (SignalSource& source, double peakDecibels)
    {
        constexpr int blockSize = 4096;
        juce::AudioBuffer<float> buffer (2, blockSize);
        float peak = 0.0f;

        for (juce::int64 position = 0; position < source.getLength(); position += blockSize)
        {
            const auto n = (int) std::min<juce::int64> (blockSize, source.getLength() - position);
            source.read (buffer.getArrayOfWritePointers(), position, n);

            for (int ch = 0; ch < source.getNumChannels(); ++ch)
                peak = std::max (peak, buffer.getMagnitude (ch, 0, n));
        }

        // The target level is divided by the measured peak: a peak of 0.5 with a target of 0 dBFS
        // gives 2. A silent source returns 1.
        return peak > 0.0f ? juce::Decibels::decibelsToGain ((float) peakDecibels) / peak : 1.0f;
    }
}
