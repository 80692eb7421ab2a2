/*
 * Checks ModeFinder::find on synthetic recordings of decaying sinusoids. Each known mode must be
 * matched within 3 cents in frequency, 15 % in decay time and 1.5 dB in level, with at most two
 * extra modes. Noise, a single click and a steady tone must give no modes at all. A set stop flag
 * must end the search early, and progress must reach exactly 1 when the search completes.
 */
#include "dsp/ModeFinder.h"

#include <gtest/gtest.h>

#include <cmath>

using nv::corvel::Mode;
using nv::corvel::ModeFinder;

namespace
{
    /** Damped sinusoids from sample `delay` on, in every channel with its own phases, over a little seeded noise. */
    juce::AudioBuffer<float> ringing (const std::vector<Mode>& modes, double rate, double seconds, int channels, int seed,
                                      int delay = 0, float noise = 1.0e-4f)
    {
        juce::AudioBuffer<float> audio (channels, (int) (seconds * rate));
        juce::Random random (seed);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* x = audio.getWritePointer (ch);

            // Noise of ±`noise` goes in first, under every channel; the modes are added on top of
            // it.
            for (int n = 0; n < audio.getNumSamples(); ++n)
                x[n] = noise * (2.0f * random.nextFloat() - 1.0f);

            for (const auto& m : modes)
            {
                const auto phase = juce::MathConstants<double>::twoPi * random.nextDouble();
                const auto w = juce::MathConstants<double>::twoPi * m.frequency / rate;
                // ln(1/1000) spread over the decay time makes the per-sample ratio r fall by 1000,
                // which is 60 dB, after `decayTime` seconds.
                const auto r = std::exp (-6.907755278982137 / (m.decayTime * rate));
                auto envelope = m.level;

                // Samples before `delay` hold only noise, and each mode starts at full level at
                // `delay`.
                for (int n = delay; n < audio.getNumSamples(); ++n, envelope *= r)
                    x[n] += (float) (envelope * std::cos (w * (n - delay) + phase));
            }
        }

        return audio;
    }

    // Cents between two frequencies: 1200 · log2(a / b). For example, 3 cents is a ratio of about
    // 1.0017.
    double cents (double a, double b) { return 1200.0 * std::log2 (a / b); }

    // Returns the found mode closest in cents, or null when nothing was found.
    const Mode* nearest (const std::vector<Mode>& found, double hz)
    {
        const Mode* best = nullptr;

        for (const auto& m : found)
            if (best == nullptr || std::abs (cents (m.frequency, hz)) < std::abs (cents (best->frequency, hz)))
                best = &m;

        return best;
    }

    struct Set
    {
        const char* name;
        std::vector<Mode> modes;
        int channels;
    };

    std::vector<Set> sets()
    {
        std::vector<Set> result;
        std::vector<Mode> harmonic, stretched;

        for (int n = 1; n <= 12; ++n)
            harmonic.push_back ({ 110.0 * n, 2.5 / std::sqrt ((double) n), 0.3 / n });

        for (int n = 1; n <= 15; ++n)
        {
            // Stretched partials with B = 0.25³ = 1/64: the 15th is 975 · √(1 + 196/64) ≈ 1965 Hz
            // instead of 975 Hz.
            const auto b = std::pow (0.25, 3.0);
            stretched.push_back ({ 65.0 * n * std::sqrt (1.0 + b * (n - 1) * (n - 1)), 3.0 / n, 0.2 / std::sqrt ((double) n) });
        }

        result.push_back ({ "harmonic", harmonic, 1 });
        result.push_back ({ "stretched", stretched, 2 });
        // A bell's partials: unrelated frequencies, some close together, decays from a fifth of a second to four.
        result.push_back ({ "irregular", { { 233.0, 4.0, 0.2 }, { 251.0, 3.0, 0.1 }, { 587.3, 2.0, 0.15 }, { 1109.0, 1.2, 0.08 }, { 1733.0, 0.9, 0.05 }, { 2719.0, 0.5, 0.04 }, { 4410.0, 0.3, 0.02 }, { 7005.0, 0.2, 0.01 } }, 2 });
        return result;
    }
}

TEST (ModeFinder, FindsTheModesOfSyntheticRecordingsWithTheirDecaysAndLevels)
{
    constexpr double rate = 48000.0;

    for (const auto& set : sets())
    {
        SCOPED_TRACE (set.name);
        // Four seconds at 48 kHz, with 2400 samples (50 ms) of noise alone before the modes start.
        const auto audio = ringing (set.modes, rate, 4.0, set.channels, 7, 2400);
        const auto found = ModeFinder::find (audio, rate, {});

        for (const auto& truth : set.modes)
        {
            const auto* m = nearest (found, truth.frequency);
            ASSERT_NE (m, nullptr);
            SCOPED_TRACE (truth.frequency);
            EXPECT_LT (std::abs (cents (m->frequency, truth.frequency)), 3.0);
            EXPECT_NEAR (m->decayTime / truth.decayTime, 1.0, 0.15);
            // The channels' quadratic mean of equal amplitudes is that amplitude.
            EXPECT_NEAR (juce::Decibels::gainToDecibels (m->level / truth.level), 0.0, 1.5);
        }

        // Nothing found where nothing rings.
        EXPECT_LE (found.size(), set.modes.size() + 2);
    }
}

TEST (ModeFinder, FindsNothingInNoiseAClickOrAHeldTone)
{
    constexpr double rate = 44100.0;
    juce::AudioBuffer<float> noise (2, 44100), click (1, 44100), tone (1, 88200);
    juce::Random random (3);

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < noise.getNumSamples(); ++n)
            noise.setSample (ch, n, juce::jlimit (-1.0f, 1.0f, 3.0f * (2.0f * random.nextFloat() - 1.0f)));

    click.clear();
    click.setSample (0, 1000, 1.0f);

    for (int n = 0; n < tone.getNumSamples(); ++n)
        tone.setSample (0, n, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * n / rate));

    EXPECT_TRUE (ModeFinder::find (noise, rate, {}).empty());
    EXPECT_TRUE (ModeFinder::find (click, rate, {}).empty());
    EXPECT_TRUE (ModeFinder::find (tone, rate, {}).empty());
}

TEST (ModeFinder, StopsWhenAskedAndReportsProgressToTheEnd)
{
    // One mode at 440 Hz, two seconds long, mono.
    const auto audio = ringing ({ { 440.0, 1.0, 0.5 } }, 48000.0, 2.0, 1, 1);
    std::atomic<bool> stop { true };
    std::atomic<float> progress { -1.0f };

    // The stop flag is already set, so the search returns nothing. Progress starts at −1, so the
    // check only needs it to stay below 1.
    EXPECT_TRUE (ModeFinder::find (audio, 48000.0, {}, &stop, &progress).empty());
    EXPECT_LT (progress.load(), 1.0f);

    stop.store (false);
    // With the flag cleared, the single mode is found and progress ends at exactly 1.
    EXPECT_EQ (ModeFinder::find (audio, 48000.0, {}, &stop, &progress).size(), 1u);
    EXPECT_EQ (progress.load(), 1.0f);
}
