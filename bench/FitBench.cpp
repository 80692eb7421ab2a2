// Fitting presets to recordings: the time of one fit, and how closely fitted presets ring like what they were fitted
// to (factory presets' impulse responses; synthetic recordings of known modes).
#include "BenchRoots.h"
#include "framework/utils/SafeXml.h"
#include "processor/CorvelProcessor.h"
#include "processor/FitFigures.h"
#include "processor/RecordingFit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <map>

using namespace nv::corvel;

namespace
{
    // Sample rate of every synthesised recording, rendered response and fit in this file.
    constexpr double rate = 48000.0;

    // Fills each channel with faint noise within ±1e-4, then adds every mode as a decaying
    // sinusoid with a random starting phase. The length is seconds·rate truncated, so 4 s gives
    // 192000 samples. One Random serves all channels, so the second channel's noise and phases
    // continue the sequence instead of repeating the first's, and the same seed always yields the
    // same buffer.
    juce::AudioBuffer<float> ringing (const std::vector<Mode>& modes, double seconds, int channels, int seed)
    {
        juce::AudioBuffer<float> audio (channels, (int) (seconds * rate));
        juce::Random random (seed);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* x = audio.getWritePointer (ch);

            for (int n = 0; n < audio.getNumSamples(); ++n)
                x[n] = 1.0e-4f * (2.0f * random.nextFloat() - 1.0f);

            for (const auto& m : modes)
            {
                const auto phase = juce::MathConstants<double>::twoPi * random.nextDouble();
                // A rotating phasor: two multiplications a sample instead of a cosine.
                const std::complex<double> turn = std::polar (std::exp (-6.907755278982137 / (m.decayTime * rate)), juce::MathConstants<double>::twoPi * m.frequency / rate);
                // Starting at the mode's level and random phase, each multiplication by turn
                // rotates z by one sample of the mode's frequency and shrinks it by one sample of
                // its decay; the real part is the ringing.
                auto z = std::polar (m.level, phase);

                for (int n = 0; n < audio.getNumSamples(); ++n, z *= turn)
                    x[n] += (float) z.real();
            }
        }

        return audio;
    }

    enum class Kind
    {
        harmonic,
        stretched,
        irregular
    };

    // Harmonic and stretched sets derive partials from f0 and inharmonicity through
    // partialFrequency; irregular sets leave both at 0 and draw frequencies at random.
    struct Synthetic
    {
        Kind kind;
        int modes;
        double f0 = 0.0, inharmonicity = 0.0;
    };

    // Returns at most s.modes modes and stops at the first partial at or above 19 kHz. Irregular
    // frequencies are 40·400^u for uniform u, so they are log-uniform over 40 Hz–16 kHz and never
    // cut the list short.
    std::vector<Mode> modesOf (const Synthetic& s, int seed)
    {
        std::vector<Mode> modes;
        juce::Random random (seed);

        for (int i = 0; i < s.modes; ++i)
        {
            const auto f = s.kind == Kind::irregular ? 40.0 * std::pow (400.0, random.nextDouble())
                                                     : RecordingFit::partialFrequency (s.f0, s.inharmonicity, i + 1);

            if (f >= 19000.0)
                break;

            // Decays shorten and levels fall with frequency, with a spread, as in struck objects.
            const auto t = 3.0 * std::pow (f / 100.0, -0.35) * (0.6 + 0.8 * random.nextDouble());
            // At 400 Hz the decay is 3·4^-0.35 ≈ 1.85 s times 0.6–1.4, about 1.1–2.6 s before the
            // 0.08–20 s clamp. The level is 0.2·4^-0.5 = 0.1 times 0.3–1.3.
            modes.push_back ({ f, juce::jlimit (0.08, 20.0, t), 0.2 * std::pow (f / 100.0, -0.5) * (0.3 + random.nextDouble()) });
        }

        return modes;
    }

    const std::vector<Synthetic>& syntheticSets()
    {
        static const std::vector<Synthetic> sets {
            { Kind::harmonic, 20, 110.0, 0.0 },
            { Kind::harmonic, 100, 55.0, 0.0 },
            { Kind::stretched, 20, 65.4, 0.3 },
            { Kind::stretched, 40, 146.8, 0.2 },
            { Kind::irregular, 20 },
            { Kind::irregular, 100 },
            { Kind::irregular, 500 },
        };
        return sets;
    }

    // Labels such as "stretched:40"; the kinds array follows the enum's order, which the cast
    // indexes.
    juce::String nameOf (const Synthetic& s)
    {
        const char* kinds[] = { "harmonic", "stretched", "irregular" };
        return juce::String (kinds[(int) s.kind]) + ":" + juce::String (s.modes);
    }

    // Defaults describe a failed or inapplicable case; -1 in recovered or baseCents makes report
    // and the medians leave that figure out.
    struct Quality
    {
        double bandDb = 0.0, decay = 0.0;
        double recovered = -1.0; // share of the 20 strongest modes with a sounding resonator within 10 cents
        double baseCents = -1.0, inharmonicityError = -1.0; // series only
        bool constraint = false;
        double seconds = 0.0;
    };

    // Works on a copy sorted by energy and keeps at most the 20 strongest modes; each counts once
    // if any resonator with positive gain lies within 10 cents. A 100 Hz mode met by a 100.5 Hz
    // resonator is 1200·log2(1.005) ≈ 8.6 cents away, so it is found.
    double recoveredShare (CorvelProcessor& processor, std::vector<Mode> modes)
    {
        std::sort (modes.begin(), modes.end(), [] (const Mode& a, const Mode& b) { return a.energy() > b.energy(); });
        modes.resize (juce::jmin ((size_t) 20, modes.size()));
        const auto spectrum = processor.getSpectrumBuilder().getSpectrum();
        int found = 0;

        for (const auto& m : modes)
            for (int k = 0; k < spectrum.resonatorCount; ++k)
                if (spectrum.gains[(size_t) k] > 0.0f && std::abs (1200.0 * std::log2 (spectrum.frequencies[(size_t) k] / m.frequency)) < 10.0)
                {
                    ++found;
                    break;
                }

        return (double) found / (double) modes.size();
    }

    /** Fits the response, renders the fitted settings' impulse response at the same length and compares. */
    Quality fitAndCompare (const juce::AudioBuffer<float>& recording, std::unique_ptr<CorvelProcessor>& fitted)
    {
        Quality q;
        FittedSound fit;
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // On failure the default Quality comes back with fitted left empty, which callers check
        // before reading its spectrum.
        if (RecordingFit::analyse (recording, rate, fit).failed())
            return q;

        // Only the analysis is timed; applying, rendering and comparing below are not.
        q.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        fitted = std::make_unique<CorvelProcessor>();
        RecordingFit::apply (fit, *fitted);
        const auto figures = FitFigures::compare (recording, FitFigures::renderImpulseResponse (*fitted, rate, recording.getNumSamples()), rate);
        q.bandDb = figures.medianBandDifferenceDb;
        q.decay = figures.medianDecayDifference;
        q.constraint = fit.constraintOn;

        if (fit.constraintOn)
        {
            // Held as cents above 1 Hz; callers subtract the true base in the same units, so a
            // fitted 111 Hz against 110 Hz gives about 15.7 cents of error.
            q.baseCents = std::abs (1200.0 * std::log2 (fit.baseFrequency));
            q.inharmonicityError = fit.inharmonicity;
        }

        return q;
    }

    Quality syntheticQuality (size_t index)
    {
        // Results per index, so fitQualityMedians reuses cases already run by fitQualitySynthetic
        // instead of fitting again.
        static std::map<size_t, Quality> done;

        if (const auto it = done.find (index); it != done.end())
            return it->second;

        const auto& s = syntheticSets()[index];
        // Mode seed 100 + index and noise seed index make each set's recording identical from run
        // to run.
        const auto modes = modesOf (s, 100 + (int) index);
        std::unique_ptr<CorvelProcessor> fitted;
        auto q = fitAndCompare (ringing (modes, 4.0, 2, (int) index), fitted);

        if (fitted != nullptr)
            q.recovered = recoveredShare (*fitted, modes);

        // Only a fit with the constraint on and a set with a known series gets base and
        // inharmonicity errors; otherwise both become -1.
        if (q.constraint && s.kind != Kind::irregular)
        {
            q.baseCents = std::abs (q.baseCents - 1200.0 * std::log2 (s.f0));
            q.inharmonicityError = std::abs (q.inharmonicityError - s.inharmonicity);
        }
        else
        {
            q.baseCents = q.inharmonicityError = -1.0;
        }

        return done[index] = q;
    }

    Quality presetQuality (size_t index)
    {
        static std::map<size_t, Quality> done;

        if (const auto it = done.find (index); it != done.end())
            return it->second;

        const auto file = corvel_bench::factoryPresetSources()[(int) index];
        CorvelProcessor original;

        // If parsing yields nothing, the processor's default state is rendered instead.
        if (const auto xml = skelda::parseXmlFile (file))
            original.getPresetManager().loadFromXml (*xml, {});

        // As `corvel render impulse --set bypassDrySignal=on --set width=100` renders it, long enough for most of the
        // decay and at most eight seconds.
        const auto& params = original.getParams();
        params.width->setValue (skelda::Param::fromHost, nullptr, 100.0);
        const auto spectrum = original.getSpectrumBuilder().getSpectrum();
        float longest = 0.0f;

        for (int k = 0; k < spectrum.resonatorCount; ++k)
            longest = juce::jmax (longest, spectrum.decayTimes[(size_t) k]);

        // A longest decay of 6 s gives 0.75·6 + 0.5 = 5 s; 12 s would give 9.5 s and is capped at
        // 8; short decays still get 1 s.
        const auto seconds = juce::jlimit (1.0, 8.0, 0.75 * longest + 0.5);
        const auto response = FitFigures::renderImpulseResponse (original, rate, (int) (seconds * rate));
        std::unique_ptr<CorvelProcessor> fitted;
        auto q = fitAndCompare (response, fitted);

        // Errors are measured against the preset's own base frequency and inharmonicity, and only
        // when both the preset and the fit use the constraint.
        if (q.constraint && params.constraintActive->getValue() > 0.5)
        {
            q.baseCents = std::abs (q.baseCents - 1200.0 * std::log2 (params.baseFreq->getValue()));
            q.inharmonicityError = std::abs (q.inharmonicityError - params.inharmonicity->getValue());
        }
        else
        {
            q.baseCents = q.inharmonicityError = -1.0;
        }

        return done[index] = q;
    }

    // Optional figures are published only when present, so a skipped measure shows no counter
    // rather than -1.
    void report (benchmark::State& state, const Quality& q)
    {
        state.counters["band_dB"] = q.bandDb;
        state.counters["T30_diff"] = q.decay;
        state.counters["constraint"] = q.constraint ? 1.0 : 0.0;
        state.counters["fit_s"] = q.seconds;

        if (q.recovered >= 0.0)
            state.counters["recovered"] = q.recovered;

        if (q.baseCents >= 0.0)
        {
            state.counters["base_cents"] = q.baseCents;
            state.counters["inharm_err"] = q.inharmonicityError;
        }
    }

    // Runs one iteration. presetQuality caches its result, so the time covers loading, rendering,
    // fitting and comparing only when this case is the first to ask for that preset.
    void fitQualityFactoryPreset (benchmark::State& state)
    {
        const auto index = (size_t) state.range (0);
        state.SetLabel (corvel_bench::factoryPresetSources()[(int) index].getFileNameWithoutExtension().toStdString());

        for (auto _ : state)
            report (state, presetQuality (index));
    }

    void fitQualitySynthetic (benchmark::State& state)
    {
        const auto index = (size_t) state.range (0);
        state.SetLabel (nameOf (syntheticSets()[index]).toStdString());

        for (auto _ : state)
            report (state, syntheticQuality (index));
    }

    // Sorts a copy; even counts average the middle pair, so {3, 1, 4, 2} gives 2.5, and an empty
    // set gives 0.
    double median (std::vector<double> v)
    {
        if (v.empty())
            return 0.0;

        std::sort (v.begin(), v.end());
        return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
    }

    /** The medians over each set; cases already run are not run again. */
    void fitQualityMedians (benchmark::State& state)
    {
        for (auto _ : state)
        {
            for (const bool presets : { true, false })
            {
                std::vector<double> band, decay, recovered, base, inharmonicity;
                const auto n = presets ? (size_t) corvel_bench::factoryPresetSources().size() : syntheticSets().size();

                for (size_t i = 0; i < n; ++i)
                {
                    const auto q = presets ? presetQuality (i) : syntheticQuality (i);
                    band.push_back (q.bandDb);
                    decay.push_back (q.decay);

                    if (q.recovered >= 0.0)
                        recovered.push_back (q.recovered);

                    if (q.baseCents >= 0.0)
                    {
                        base.push_back (q.baseCents);
                        inharmonicity.push_back (q.inharmonicityError);
                    }
                }

                const std::string prefix = presets ? "presets_" : "synthetic_";
                state.counters[prefix + "band_dB"] = median (band);
                state.counters[prefix + "T30_diff"] = median (decay);

                if (! recovered.empty())
                    state.counters[prefix + "recovered"] = median (recovered);

                if (! base.empty())
                {
                    state.counters[prefix + "base_cents"] = median (base);
                    state.counters[prefix + "inharm_err"] = median (inharmonicity);
                }
            }
        }
    }

    /** The goal's case: ten seconds of a struck object in stereo at 48 kHz, 100 modes, fitted on one thread. */
    void fitTenSecondsStereo48k (benchmark::State& state)
    {
        // Built once outside the loop so only the analysis is timed; seeds 7 and 3 fix the modes
        // and the noise.
        const auto recording = ringing (modesOf ({ Kind::irregular, 100 }, 7), 10.0, 2, 3);

        for (auto _ : state)
        {
            FittedSound fit;
            benchmark::DoNotOptimize (RecordingFit::analyse (recording, rate, fit).wasOk());
        }
    }

    // Registers one case per factory preset and per synthetic set, since the preset count is only
    // known at run time; each runs once and reports in seconds.
    void registerCases()
    {
        for (int i = 0; i < corvel_bench::factoryPresetSources().size(); ++i)
            benchmark::RegisterBenchmark ("fitQualityFactoryPreset", fitQualityFactoryPreset)->Arg (i)->Iterations (1)->Unit (benchmark::kSecond);

        for (size_t i = 0; i < syntheticSets().size(); ++i)
            benchmark::RegisterBenchmark ("fitQualitySynthetic", fitQualitySynthetic)->Arg ((int) i)->Iterations (1)->Unit (benchmark::kSecond);

        benchmark::RegisterBenchmark ("fitQualityMedians", fitQualityMedians)->Iterations (1)->Unit (benchmark::kSecond);
    }

    // The comma expression runs registerCases during static initialisation, before the benchmark
    // runner starts.
    const bool registered = (registerCases(), true);
}

BENCHMARK (fitTenSecondsStereo48k)->Unit (benchmark::kMillisecond)->Iterations (3);
