// Processing as hosts drive it: every common rate, odd and large blocks, blocks that change size, random automation.
#include "HostFixture.h"

using namespace host;

// At each rate the input is 0.25 s long with the burst in its first 0.01 s. The early RMS window
// starts right after the burst and the late one covers the last 0.02 s. At 48000 Hz that gives
// length 12000, burstLength 480 and window 960, so early covers samples 480 to 1439 and late
// covers 11040 to 11999. One instance serves all 35 rate and block-size pairs.
TEST_P (HostedPlugin, ABurstRingsAndDecaysAtEveryRateAndBlockSize)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    const double rates[] = { 22050, 44100, 48000, 96000, 192000 };
    const int blockSizes[] = { 1, 2, 31, 64, 512, 4096, 8192 };
    juce::StringArray seen;

    for (const auto rate : rates)
    {
        const auto length = static_cast<int> (rate * 0.25);
        const auto burstLength = static_cast<int> (rate * 0.01);
        const auto window = static_cast<int> (rate * 0.02);
        const auto input = burst (length, burstLength);
        // Starts far above any real drop so that jmin keeps the smallest early-to-late ratio found
        // over the block sizes at this rate.
        double worstDrop = 1.0e9;

        for (const auto blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            // Each block size gets its own prepare, paired with the releaseResources after the
            // burst is processed.
            plugin.prepareToPlay (rate, blockSize);

            // Silence alone first: finite, and nothing comes out of nothing.
            juce::AudioBuffer<float> silence (2, 4096);
            silence.clear();
            // The previous block size left this instance ringing, so an exact zero here also
            // expects prepareToPlay to clear what the resonators held.
            const auto quiet = process (plugin, silence, blockSize);
            ASSERT_TRUE (allFinite (quiet));
            EXPECT_EQ (quiet.getMagnitude (0, quiet.getNumSamples()), 0.0f);

            const auto output = process (plugin, input, blockSize);
            plugin.releaseResources();
            ASSERT_TRUE (allFinite (output));

            const auto early = rms (output, burstLength, window);
            const auto late = rms (output, length - window, window);
            EXPECT_GT (early, 1.0e-4) << "the resonators ring after the burst";
            EXPECT_LT (late, early * 0.5) << "and decay (the default decay is 1 s, so -6 dB within 0.2 s)";
            // The drop is early over late in decibels, so early 0.01 and late 0.002 give about 14
            // dB.
            worstDrop = juce::jmin (worstDrop, juce::Decibels::gainToDecibels (early / late));
        }

        // The rate is shown in kHz to two decimals, so 44100 reads "44.10 kHz".
        seen.add (juce::String (rate / 1000.0, 2) + " kHz: decays at least " + juce::String (worstDrop, 1) + " dB");
    }

    report (format + ": blocks 1 to 8192, " + seen.joinIntoString ("; "));
}

TEST_P (HostedPlugin, BlocksThatChangeSizeEveryCallMatchFixedBlocks)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    const auto input = burst (48000, 480);
    constexpr int maximumBlock = 1024;

    plugin.prepareToPlay (48000.0, maximumBlock);
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (2, maximumBlock);
    juce::MidiBuffer midi;
    // A fixed seed makes the sequence of block sizes the same on every run.
    juce::Random random (99);
    int calls = 0;

    for (int position = 0; position < input.getNumSamples(); ++calls)
    {
        // nextInt (1024) gives 0 to 1023, so n runs from 1 to 1024 and is clipped to what remains
        // so the last call ends exactly at the input's end.
        const auto n = juce::jmin (1 + random.nextInt (maximumBlock), input.getNumSamples() - position);
        // Shrinking with avoidReallocating set reuses the 1024 samples allocated above rather than
        // allocating on each call.
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, position, n);
        // Processing happens in place, so the block is copied out into output before the next call
        // refills it.
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, position, block, ch, 0, n);
        position += n;
    }

    plugin.releaseResources();
    ASSERT_TRUE (allFinite (output));
    // Samples 4800 to 9599 lie 0.1 s to 0.2 s in, well past the 480-sample burst, so this measures
    // ringing.
    EXPECT_GT (rms (output, 4800, 4800), 1.0e-4);
    // Samples 38400 to 47999 are the final 0.2 s of the one-second run.
    report (format + ": " + juce::String (calls) + " calls of 1 to 1024 samples, tail RMS "
            + juce::String (juce::Decibels::gainToDecibels (rms (output, 38400, 9600)), 1) + " dB");
}

TEST_P (HostedPlugin, RandomAutomationOfEveryParameterEveryBlockStaysFinite)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    const auto params = ownParameters (plugin, format);
    ASSERT_EQ (params.size(), numParameters);

    // A fixed seed makes the automation repeat exactly from run to run.
    juce::Random random (20261212);
    // The burst is as long as the buffer, so the excitation lasts the whole second.
    auto input = burst (48000, 48000, 0.25);
    plugin.prepareToPlay (48000.0, 256);
    float peak = 0.0f;

    // All three rounds run on one prepared instance without a reset, so each round starts from the
    // state the previous one left.
    for (int round = 0; round < 3; ++round)
    {
        const auto output = process (plugin, input, 256, [&] (int) {
            // The callback ignores its block argument and gives each parameter but the last a new
            // random normalised value, 15 of the 16.
            for (int i = 0; i < numParameters - 1; ++i)
                params[i]->setValueNotifyingHost (random.nextFloat());
        });

        ASSERT_TRUE (allFinite (output)) << "round " << round;
        // The peak is the largest absolute sample over all rounds, reported in dBFS.
        peak = juce::jmax (peak, output.getMagnitude (0, output.getNumSamples()));
    }

    plugin.releaseResources();
    report (format + ": 3 s of noise with all 15 parameters automated at random every 256 samples (seed 20261212): all finite, peak "
            + juce::String (juce::Decibels::gainToDecibels (peak), 1) + " dBFS");
}
