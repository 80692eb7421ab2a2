// Constructing an instance, as a host does for every instance of a project it opens, and the host state.
#include "BenchRoots.h"

#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelIdentity.h"
#include "processor/CorvelProcessor.h"

#include <benchmark/benchmark.h>

using namespace nv::corvel;

namespace
{
    // Range 0: user presets installed next to the factory library, in 20 banks.
    void construction (benchmark::State& state)
    {
        // The roots hold a bench tree with range(0) user presets and stay in place for the whole
        // benchmark.
        const skelda::PlatformPaths::ScopedTestRoots roots (corvel_bench::makeRoots (static_cast<int> (state.range (0))));
        std::unique_ptr<CorvelProcessor> processor;

        for (auto _ : state)
        {
            processor = std::make_unique<CorvelProcessor>();
            benchmark::DoNotOptimize (processor.get());

            // Destruction is kept out of the timing; only construction is measured.
            state.PauseTiming();
            processor.reset();
            state.ResumeTiming();
        }

        // One more instance after the loop reports how many programs it found with these roots.
        processor = std::make_unique<CorvelProcessor>();
        state.counters["presets"] = processor->getNumPrograms();
    }

    juce::MemoryBlock stateNaming (const juce::File& preset)
    {
        CorvelProcessor source;
        source.getPresetManager().loadPresetFile (preset, nullptr);
        juce::MemoryBlock block;
        source.getStateInformation (block);
        return block;
    }

    juce::File installedFactoryPreset (int index)
    {
        // Reads from the installed system data folder, not the bench roots; sorting fixes which
        // file an index picks, and an index past the end gives JUCE's default empty File.
        const auto root = skelda::PlatformPaths::getSystemDataFolder().getChildFile (nv::corvel::productIdentity().folderName()).getChildFile ("presets");
        auto found = root.findChildFiles (juce::File::findFiles, true, "*.nvpreset");
        found.sort();
        return found[index];
    }

    void getState (benchmark::State& state)
    {
        CorvelProcessor processor;
        processor.getPresetManager().loadPresetFile (installedFactoryPreset (3), nullptr);
        juce::MemoryBlock block;

        for (auto _ : state)
        {
            processor.getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
        }

        // Reports the size of the block from the last call.
        state.counters["bytes"] = static_cast<double> (block.getSize());
    }

    // Alternates two states naming different presets, so that every restore reloads its preset file.
    void setStateNamingAPreset (benchmark::State& state)
    {
        const juce::MemoryBlock states[] = { stateNaming (installedFactoryPreset (3)), stateNaming (installedFactoryPreset (20)) };
        CorvelProcessor processor;
        size_t next = 0;

        for (auto _ : state)
        {
            const auto& block = states[next];
            // next toggles between 0 and 1, so the two states alternate.
            next ^= 1;
            processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        }

        // A run whose states named no preset is marked as failed rather than reported as a timing.
        if (processor.getPresetManager().getCurrentPreset().isEmpty())
            state.SkipWithError ("the state named no preset");
    }
}

// Construction runs with 0 and with 1000 user presets, in milliseconds.
BENCHMARK (construction)->ArgName ("userPresets")->Arg (0)->Arg (1000)->Unit (benchmark::kMillisecond);
BENCHMARK (getState)->Unit (benchmark::kMicrosecond);
BENCHMARK (setStateNamingAPreset)->Unit (benchmark::kMicrosecond);
