#pragma once

#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace testing_support
{
    /** The renders of the note and chord tuning tests: a processor at 48 kHz in blocks of 512 playing a second at a
        time, each second struck by an impulse in its first block, and the spectrum of the ringing that follows. */
    struct ImpulseSecondsFixture : testing::Test
    {
        static constexpr int block = 512, segment = 48000, fftOrder = 16, fftSize = 1 << fftOrder;
        static constexpr int impulseSample = 17;
        static constexpr double fs = 48000.0, binHz = fs / fftSize; // 0.73 Hz

        ImpulseSecondsFixture()
        {
            processor.setPlayConfigDetails (2, 2, fs, block);
            processor.prepareToPlay (fs, block);
        }

        void set (std::initializer_list<std::pair<skelda::Param*, double>> values)
        {
            for (const auto& [param, value] : values)
                param->setValue (skelda::Param::fromEditor, nullptr, value);
        }

        /** The left output of one second: the impulse (0.5 on both inputs at impulseSample) and the events, at their
            own samples, go into its first block. */
        juce::AudioBuffer<float> renderSecond (const juce::MidiBuffer& firstBlockEvents)
        {
            juce::AudioBuffer<float> output (1, segment);

            for (int start = 0; start < segment; start += block)
            {
                juce::MidiBuffer midi;

                if (start == 0)
                    midi = firstBlockEvents;

                juce::AudioBuffer<float> buffer (2, block);
                buffer.clear();

                if (start == 0)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, impulseSample, 0.5f);

                processor.processBlock (buffer, midi);
                // A second is not a whole number of blocks: the last one is played whole and kept in part.
                output.copyFrom (0, start, buffer, 0, 0, juce::jmin (block, segment - start));
            }

            return output;
        }

        /** Magnitudes in bins of binHz of half a second of the ringing after the first block, under a Hann window. */
        std::vector<float> spectrumOfRinging (const juce::AudioBuffer<float>& second)
        {
            std::vector<float> data (2 * fftSize, 0.0f);
            std::copy_n (second.getReadPointer (0, block), segment / 2, data.begin());
            window.multiplyWithWindowingTable (data.data(), static_cast<size_t> (segment / 2));
            fft.performFrequencyOnlyForwardTransform (data.data());
            return data;
        }

        /** The frequency of the peak at bin i, read between bins from its log magnitude and its neighbours'. */
        static double peakHz (const std::vector<float>& magnitudes, int i)
        {
            const auto a = std::log (magnitudes[size_t (i - 1)]), b = std::log (magnitudes[size_t (i)]), c = std::log (magnitudes[size_t (i + 1)]);
            return (i + 0.5 * (a - c) / (a - 2 * b + c)) * binHz;
        }

        const juce::ScopedJuceInitialiser_GUI gui;
        nv::corvel::CorvelProcessor processor;
        const nv::corvel::CorvelParameters& params = processor.getParams();
        juce::dsp::FFT fft { fftOrder };
        juce::dsp::WindowingFunction<float> window { static_cast<size_t> (segment / 2), juce::dsp::WindowingFunction<float>::hann, false };
    };
}
