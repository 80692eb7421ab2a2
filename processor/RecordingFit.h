#pragma once

#include "dsp/ModeFinder.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace nv::corvel
{
    class CorvelProcessor;

    /** What a fit decides: the modes found and the settings that make Corvel ring like them. */
    struct FittedSound
    {
        std::vector<Mode> modes;
        std::unique_ptr<juce::XmlElement> densityCurve, decayCurve, amplitudeCurve; // each as its SkeldaFunction writes its state
        int resonatorCount = 0;
        float masterDecay = 1.0f;
        bool constraintOn = false;
        float baseFrequency = 0, inharmonicity = 0, relaxation = 0;
        juce::String name; // the recording's file name without extension
    };

    /** Fits Corvel's curves, resonator count, master decay and spectral constraint to a recording of something that
        rings. Modes on a harmonic or stretched series turn the constraint on; others are carried by the density curve,
        with a narrow peak for each of the strongest. */
    class RecordingFit
    {
    public:
        static constexpr double maximumSeconds = 60.0;
        static constexpr double minimumSeconds = 0.05;
        static constexpr int maximumCurvePoints = 64;

        struct Options
        {
            /** The resonator count to fit with, 10 to 1000; 0 lets the modes decide. */
            int resonatorCount = 0;
        };

        /** Reads a WAV, AIFF or FLAC file (mono or stereo, any rate) and fits it. Any thread but the audio thread;
            a refusal (not audio, silent, a lone click, DC, too long, too short, clipped noise with no modes) comes back
            as a failed Result with a clear one-line message, and `out` untouched. */
        static juce::Result analyse (const juce::File&, FittedSound& out, const std::atomic<bool>* shouldStop = nullptr, std::atomic<float>* progress = nullptr);
        static juce::Result analyse (const juce::AudioBuffer<float>&, double sampleRate, FittedSound& out, const std::atomic<bool>* shouldStop = nullptr, std::atomic<float>* progress = nullptr);
        static juce::Result analyse (const juce::File&, const Options&, FittedSound& out, const std::atomic<bool>* shouldStop = nullptr, std::atomic<float>* progress = nullptr);
        static juce::Result analyse (const juce::AudioBuffer<float>&, double sampleRate, const Options&, FittedSound& out, const std::atomic<bool>* shouldStop = nullptr, std::atomic<float>* progress = nullptr);

        /** The settings for modes already found (the name is left alone); any thread but the audio thread. */
        static void fitModes (const std::vector<Mode>& modes, const Options& options, FittedSound& out);

        /** Message thread: replaces the three curves, the resonator count, master decay and constraint (on/off, base
            frequency, inharmonicity, relaxation) as ONE undo step named "fit to recording"; undo restores all of them. */
        static void apply (const FittedSound&, CorvelProcessor&);

        /** A harmonic or stretched series: partial n at n f0 sqrt (1 + inharmonicity^3 (n - 1)^2), as the constraint
            places them. */
        struct Series
        {
            bool found = false;
            double baseFrequency = 0.0, inharmonicity = 0.0;
            double explained = 0.0; // share of the modes' weight within 20 cents of a partial
            int partialsHit = 0, highestPartial = 0;
        };

        /** The series the modes follow, if they follow one with a base frequency the constraint accepts. */
        static Series findSeries (const std::vector<Mode>& modes);
        static double partialFrequency (double baseFrequency, double inharmonicity, int n) noexcept;
    };
} // namespace nv::corvel
