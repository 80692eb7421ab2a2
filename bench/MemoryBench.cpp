// Resident memory per instance, and whether long processing lets it grow. One iteration each: these count bytes.
#include "BenchRoots.h"

#include "processor/CorvelProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace nv::corvel;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    std::unique_ptr<CorvelProcessor> preparedInstance()
    {
        auto p = std::make_unique<CorvelProcessor>();
        p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        p->getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 1000);
        return p;
    }

    // Every instance processes a few blocks, so that all of its buffers are touched.
    void process (CorvelProcessor& p, juce::AudioBuffer<float>& buffer, juce::Random& random, bool loud)
    {
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, loud ? (random.nextFloat() - 0.5f) * 0.1f : 0.0f);

        p.processBlock (buffer, midi);
    }

    // Range 0: instances added after a first one, which carries what every process loads once.
    void residentPerInstance (benchmark::State& state)
    {
        const auto count = static_cast<int> (state.range (0));
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (1);

        for (auto _ : state)
        {
            auto first = preparedInstance();
            process (*first, buffer, random, true);
            const auto before = corvel_bench::residentBytes();

            std::vector<std::unique_ptr<CorvelProcessor>> instances;

            for (int i = 0; i < count; ++i)
            {
                instances.push_back (preparedInstance());

                for (int b = 0; b < 4; ++b)
                    process (*instances.back(), buffer, random, true);
            }

            const auto after = corvel_bench::residentBytes();
            state.counters["MiB_per_instance"] = (after - before) / count / (1024.0 * 1024.0);
            state.counters["MiB_total"] = after / (1024.0 * 1024.0);
        }
    }

    // Eight instances take turns block by block, as in a host, through ten minutes of audio: 30 s of noise and
    // 30 s of silence by turns. Compares the resident set at the end with the one after the first and the fifth minute.
    void eightInstancesTenMinutes (benchmark::State& state)
    {
        constexpr int instances = 8;
        constexpr int blocksPerMinute = static_cast<int> (60 * sampleRate) / blockSize;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (2);

        for (auto _ : state)
        {
            std::vector<std::unique_ptr<CorvelProcessor>> all;

            for (int i = 0; i < instances; ++i)
                all.push_back (preparedInstance());

            // Reading the figure allocates once itself (the stream buffer): do it before the first one counts.
            double afterFirstMinute = corvel_bench::residentBytes(), afterFifthMinute = 0.0;

            for (int block = 0; block < 10 * blocksPerMinute; ++block)
            {
                const bool loud = (block / (blocksPerMinute / 2)) % 2 == 0;

                for (auto& p : all)
                    process (*p, buffer, random, loud);

                if (block == blocksPerMinute - 1)
                    afterFirstMinute = corvel_bench::residentBytes();

                if (block == 5 * blocksPerMinute - 1)
                    afterFifthMinute = corvel_bench::residentBytes();
            }

            state.counters["growth_KiB"] = (corvel_bench::residentBytes() - afterFirstMinute) / 1024.0;
            state.counters["growth_last5_KiB"] = (corvel_bench::residentBytes() - afterFifthMinute) / 1024.0;
            state.counters["MiB_total"] = corvel_bench::residentBytes() / (1024.0 * 1024.0);
        }
    }
}

BENCHMARK (residentPerInstance)->ArgName ("instances")->Arg (1)->Arg (8)->Arg (32)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (eightInstancesTenMinutes)->Iterations (1)->Unit (benchmark::kSecond);
