// Instances as hosts create, prepare, share threads with and destroy them.
#include "HostFixture.h"

#include <thread>

using namespace host;

namespace
{
    /** Gives instance `k` its own width and decay, so instances that shared anything would sound alike. */
    void personalise (juce::AudioPluginInstance& plugin, const juce::String& format, int k)
    {
        const auto params = ownParameters (plugin, format);
        params[5]->setValueNotifyingHost (0.1f + 0.1f * static_cast<float> (k));
        params[9]->setValueNotifyingHost (0.1f * static_cast<float> (k));
        params[0]->setValueNotifyingHost (0.05f * static_cast<float> (k + 1));
    }
}

TEST_P (HostedPlugin, PreparesAgainAtAnotherRateAfterRelease)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    // The very first block after construction fades the resonators in from the constructed count; start after it.
    juce::AudioBuffer<float> first, again;
    plugin.prepareToPlay (44100.0, 512);
    process (plugin, burst (4096, 64), 512);
    plugin.releaseResources();

    for (const auto rate : { 44100.0, 96000.0, 44100.0 })
    {
        plugin.prepareToPlay (rate, 512);
        auto output = process (plugin, burst (22050, 441), 512);
        plugin.releaseResources();
        ASSERT_TRUE (allFinite (output)) << rate;
        (first.getNumSamples() == 0 ? first : again) = std::move (output);
    }

    // Back at the first rate, the instance starts from a clean state: the same input gives the same output.
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < first.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (first.getSample (ch, i) - again.getSample (ch, i)));
    EXPECT_LT (largest, 1.0e-6f);
    report (format + ": 44.1 kHz, 96 kHz, then 44.1 kHz again: largest difference from the first run " + juce::String (largest));
}

TEST_P (HostedPlugin, InstancesOnDifferentThreadsKeepTheirOwnValuesAndSound)
{
    const juce::String format = GetParam();
    const auto input = burst (24000, 480);

    for (const int count : { 2, 8 })
    {
        // What each configuration sounds like alone.
        std::vector<juce::AudioBuffer<float>> alone;
        for (int k = 0; k < count; ++k)
        {
            auto loaded = load (format, 48000.0, 128);
            ASSERT_NE (loaded.instance, nullptr) << loaded.error;
            personalise (*loaded.instance, format, k);
            loaded.instance->prepareToPlay (48000.0, 128);
            alone.push_back (process (*loaded.instance, input, 128));
        }

        std::vector<LoadedPlugin> instances;
        for (int k = 0; k < count; ++k)
        {
            instances.push_back (load (format, 48000.0, 128));
            ASSERT_NE (instances.back().instance, nullptr) << instances.back().error;
            personalise (*instances.back().instance, format, k);
            instances.back().instance->prepareToPlay (48000.0, 128);
        }

        std::vector<juce::AudioBuffer<float>> together (static_cast<size_t> (count));
        std::vector<std::thread> threads;
        for (int k = 0; k < count; ++k)
            threads.emplace_back ([&, k] { together[(size_t) k] = process (*instances[(size_t) k].instance, input, 128); });
        for (auto& t : threads)
            t.join();

        int mismatched = 0;
        for (int k = 0; k < count; ++k)
        {
            float largest = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    largest = juce::jmax (largest, std::abs (alone[(size_t) k].getSample (ch, i) - together[(size_t) k].getSample (ch, i)));
            EXPECT_EQ (largest, 0.0f) << count << " instances, instance " << k;
            mismatched += largest != 0.0f ? 1 : 0;
        }

        // Different settings really give different sounds, so the comparison above means something.
        EXPECT_GT (std::abs (rms (together[0], 2400, 9600) - rms (together[1], 2400, 9600)), 1.0e-6);
        report (format + ": " + juce::String (count) + " instances processing on " + juce::String (count) + " threads at once: "
                + juce::String (count - mismatched) + " sound exactly as they do alone");
    }
}

TEST_P (HostedPlugin, AHundredInstancesCreatedAndDestroyedInARowLeaveNoGrowth)
{
    const juce::String format = GetParam();

    const auto cycle = [&] {
        auto loaded = load (format, 48000.0, 256);
        ASSERT_NE (loaded.instance, nullptr) << loaded.error;
        loaded.instance->prepareToPlay (48000.0, 256);
        process (*loaded.instance, burst (1024, 64), 256);
        loaded.instance->releaseResources();
    };

    // The first instances load the module and fill caches that live as long as it.
    for (int i = 0; i < 10; ++i)
        cycle();
    const auto before = residentKiB();
    for (int i = 0; i < 100; ++i)
        cycle();
    const auto growth = residentKiB() - before;

    // A leak of even 100 KiB per instance would show as 10 MiB.
    EXPECT_LT (growth, 8 * 1024) << "resident set grew by " << growth << " KiB";
    report (format + ": 100 instances created, run and destroyed: resident set grew by " + juce::String (growth) + " KiB");
}
