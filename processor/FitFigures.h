#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace nv::corvel
{
    class CorvelProcessor;

    /** How closely one impulse response rings like another: energy per third-octave band and decay (T30) per octave
        band. Any thread but the audio thread. */
    struct FitFigures
    {
        struct Band
        {
            double centre = 0.0; // Hz
            double originalDb = 0.0, fittedDb = 0.0; // share of the whole energy, in dB
        };

        struct Decay
        {
            double centre = 0.0; // Hz
            double original = 0.0, fitted = 0.0; // T30 in seconds (60 dB), 0 where the band is too quiet to measure
        };

        std::vector<Band> bands; // the third-octave bands holding at least 1 % of the original's energy
        std::vector<Decay> decays; // octave bands from 63 Hz to 16 kHz
        double medianBandDifferenceDb = 0.0; // |fitted - original|
        double medianDecayDifference = 0.0; // |fitted / original - 1| over bands measured in both

        /** At most this many samples of each response are compared. */
        static constexpr int maximumSamples = 1 << 20;

        static FitFigures compare (const juce::AudioBuffer<float>& original, const juce::AudioBuffer<float>& fitted, double sampleRate);

        /** The processor's wet impulse response, as it is set, over `length` samples. Message thread (it prepares the
            processor), the processor not otherwise playing. */
        static juce::AudioBuffer<float> renderImpulseResponse (CorvelProcessor& processor, double sampleRate, int length);

        /** T30 of a band's energy envelope by Schroeder's backward integration, 0 when the response does not fall 25 dB
            above its noise. */
        static double reverberationTime (const std::vector<double>& energy, double sampleRate);
    };
} // namespace nv::corvel
