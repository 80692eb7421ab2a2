// The whole processor (two banks, filters, width, levels) as a host drives it.
#include "processor/CorvelProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    void processorAtBlockSize (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        const auto resonators = static_cast<int> (state.range (1));
        constexpr double sampleRate = 48000.0;

        CorvelProcessor processor;
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, resonators);
        processor.getParams().width->setValue (skelda::Param::fromHost, nullptr, 100.0);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);

        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.1f);

            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // Seconds of audio per second of CPU: the real-time factor.
        state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                           benchmark::Counter::kIsRate);
    }
}

BENCHMARK (processorAtBlockSize)
    ->ArgNames ({ "block", "resonators" })
    ->ArgsProduct ({ { 1, 32, 64, 128, 256, 512, 1024 }, { 1000 } })
    ->Args ({ 512, 10 })
    ->Args ({ 512, 200 });
