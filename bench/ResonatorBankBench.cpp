/*
 * Registers Google Benchmark cases that time a ResonatorBank on 512-sample blocks at 10, 200 and
 * 1000 resonators. Each count runs once under the target Highway's dispatcher picks and once
 * forced onto each SIMD target this CPU supports. A ringing case feeds silence to 1000 resonators.
 * A scalar peer, one JUCE biquad per resonator built from the bank's own slot coefficients with
 * the outputs summed, runs at the same counts. Every case reports through setCounter in
 * nanoseconds per resonator and sample, so banks of different sizes compare directly.
 */
#include "dsp/ResonatorBank.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>
#include <juce_dsp/juce_dsp.h>

#include <random>
#include <string>
#include <vector>

namespace
{
    // Samples per process call, the length of the noise block, and a factor in the per-sample
    // counter.
    constexpr int blockSize = 512;

    std::vector<float> benchInput()
    {
        // A fixed seed gives every case and every run the same uniform noise in [-1, 1), so
        // timings never depend on the input.
        std::mt19937 rng (1);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v (blockSize);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // Reported in nanoseconds per resonator and sample: seconds / (iterations · resonators · samples) · 1e9.
    void setCounter (benchmark::State& state, int resonators)
    {
        // kIsIterationInvariantRate multiplies the value by the iterations and divides by the
        // elapsed seconds, and kInvert flips the result. Example: at 1000 resonators, a 512-sample
        // block taking 51.2 µs reads 51.2e-6 / (1000 · 512 · 1e-9) = 0.1 ns.
        state.counters["ns_per_res_sample"] = benchmark::Counter ((double) resonators * blockSize * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    // target 0: whatever the dispatcher picks on this CPU.
    void bankBench (benchmark::State& state, int resonators, int64_t target, bool ringing)
    {
        // Narrows Highway's dispatch to the given target bits for this case; passing 0 restores
        // the CPU's full set, which the end of the function does so later cases aren't left
        // pinned.
        hwy::SetSupportedTargetsForTest (target);

        nv::corvel::ResonatorBank bank (1000);
        bank.setSampleRate (48000.0f);
        bank.setCount (resonators);

        // A 1000 s decay: the ringing case must not decay into the bank's rest, which would stop the recursion it times.
        if (ringing)
            for (int k = 0; k < resonators; ++k)
                bank.setDecayRate (k, nv::corvel::ResonatorBank::ln1000 / 1000.0f);

        const auto input = benchInput();
        const std::vector<float> silence (blockSize, 0.0f);
        std::vector<float> output (blockSize);
        // One untimed block of noise before the loop, so the ringing case's silent blocks start
        // with resonators that already hold energy.
        bank.process (input.data(), output.data(), blockSize, false);

        for (auto _ : state)
        {
            // Ringing feeds silence with the last argument true, so only the resonators' own
            // recursion is timed; the other case drives the bank with the same noise block every
            // iteration.
            if (ringing)
                bank.process (silence.data(), output.data(), blockSize, true);
            else
                bank.process (input.data(), output.data(), blockSize, false);

            // DoNotOptimize on the buffer plus ClobberMemory keep the compiler from dropping the
            // writes as unused.
            benchmark::DoNotOptimize (output.data());
            benchmark::ClobberMemory();
        }

        // The label names the target actually run, which for the Dispatched rows is the
        // dispatcher's own choice.
        state.SetLabel (nv::corvel::ResonatorKernel::activeTargetName());
        setCounter (state, resonators);
        hwy::SetSupportedTargetsForTest (0);
    }

    // The peer: one JUCE biquad per resonator with the bank's coefficients, outputs summed.
    void biquadBench (benchmark::State& state, int resonators)
    {
        // This bank only supplies coefficients through getSlot; it never processes audio.
        nv::corvel::ResonatorBank bank (1000);
        bank.setSampleRate (48000.0f);

        std::vector<juce::dsp::IIR::Filter<float>> filters ((size_t) resonators);
        for (int k = 0; k < resonators; ++k)
        {
            const auto s = bank.getSlot (k);
            // JUCE's denominator is a0 + a1·z⁻¹ + a2·z⁻², so passing -s.a1 and -s.a2 with a0 = 1
            // means the slot stores its feedback terms with the opposite sign; b2 is zero.
            filters[(size_t) k].coefficients = new juce::dsp::IIR::Coefficients<float> (s.b0, s.b1, 0.0f, 1.0f, -s.a1, -s.a2);
        }

        const auto input = benchInput();
        std::vector<float> output (blockSize);

        for (auto _ : state)
        {
            // Cleared each iteration because every filter adds its output into the buffer.
            std::fill (output.begin(), output.end(), 0.0f);
            // Filter-major: each filter runs over the whole block before the next one starts.
            for (auto& f : filters)
                for (int i = 0; i < blockSize; ++i)
                    output[(size_t) i] += f.processSample (input[(size_t) i]);

            benchmark::DoNotOptimize (output.data());
            benchmark::ClobberMemory();
        }

        setCounter (state, resonators);
    }

    // Runs once at static initialisation; the bool only gives the lambda somewhere to run.
    const bool registered = [] {
        const std::pair<int64_t, const char*> targets[] { { 0, "Dispatched" }, { HWY_SSE4, "SSE4" }, { HWY_AVX2, "AVX2" }, { HWY_AVX3, "AVX512" } };

        for (auto [target, name] : targets)
        {
            // Forced targets this CPU lacks are skipped rather than registered; target 0
            // (Dispatched) is always kept.
            if (target != 0 && (hwy::SupportedTargets() & target) == 0)
                continue;

            // Names such as "ResonatorBank/AVX2/200"; the lambdas capture by value because the
            // loop variables are gone before the benchmarks run.
            for (int resonators : { 10, 200, 1000 })
                benchmark::RegisterBenchmark ((std::string ("ResonatorBank/") + name + "/" + std::to_string (resonators)).c_str(),
                                              [=] (benchmark::State& s) { bankBench (s, resonators, target, false); });

            // The ringing case is registered at 1000 resonators only.
            benchmark::RegisterBenchmark ((std::string ("ResonatorBank/") + name + "/Ringing/1000").c_str(),
                                          [=] (benchmark::State& s) { bankBench (s, 1000, target, true); });
        }

        for (int resonators : { 10, 200, 1000 })
            benchmark::RegisterBenchmark (("JuceBiquadBank/" + std::to_string (resonators)).c_str(),
                                          [=] (benchmark::State& s) { biquadBench (s, resonators); });
        return true;
    }();
} // namespace
