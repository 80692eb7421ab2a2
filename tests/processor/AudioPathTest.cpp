/*
 * Drives CorvelProcessor block by block at 48 kHz with stereo output and checks the audio path:
 * the resonator tail, mono input, stereo width, dry gain, dry/wet linking and how transport jumps
 * clear the resonators. The AudioPath fixture prepares its processor with a chosen input count,
 * builds impulses and silence, and measures energy per channel; prepare must run before run. Tests
 * that need a different setup, or a fresh instance for each case, build their own processor.
 * FakePlayHead hands the processor whatever PositionInfo the test has stored, so a test can script
 * the host's position, looping and tempo.
 */
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    constexpr int blockSize = 512;

    // getPosition returns info as it is at call time, so changes made between blocks are seen by
    // the next processBlock.
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    struct AudioPath : testing::Test
    {
        void prepare (int inputs)
        {
            // The channel layout is set before prepareToPlay, so preparation sees the input count,
            // one or two, and the two outputs.
            processor.setPlayConfigDetails (inputs, 2, 48000.0, blockSize);
            processor.prepareToPlay (48000.0, blockSize);
        }

        void set (Param* p, double v) { p->setValue (Param::fromHost, nullptr, v); }

        // Processes a copy, so the caller's buffer stays unchanged and can be compared with the
        // output afterwards.
        juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input)
        {
            juce::AudioBuffer<float> buffer (input);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            return buffer;
        }

        juce::AudioBuffer<float> impulse (float left = 1.0f, float right = 1.0f)
        {
            juce::AudioBuffer<float> b (2, blockSize);
            b.clear();
            b.setSample (0, 0, left);
            b.setSample (1, 0, right);
            return b;
        }

        juce::AudioBuffer<float> silence()
        {
            juce::AudioBuffer<float> b (2, blockSize);
            b.clear();
            return b;
        }

        // Sum of squared samples over one channel, not normalised; tests compare it with exact
        // zero or with a small floor such as 1e-6.
        static float energy (const juce::AudioBuffer<float>& b, int ch)
        {
            float e = 0.0f;

            for (int i = 0; i < b.getNumSamples(); ++i)
                e += b.getSample (ch, i) * b.getSample (ch, i);

            return e;
        }

        CorvelProcessor processor;
        // Binds to processor, which is declared first and so is constructed before this reference
        // is initialised.
        const nv::corvel::CorvelParameters& params = processor.getParams();
    };
}

// With the dry signal bypassed only the resonators are heard: one impulse block, then a silent
// block that must still carry energy above 1e-6 and hold only finite samples.
TEST_F (AudioPath, SilentInputLetsTheResonatorsRingOn)
{
    prepare (2);
    set (params.bypassDrySignal, 1.0);
    run (impulse());
    const auto tail = run (silence());
    EXPECT_GT (energy (tail, 0), 1.0e-6f);

    for (int i = 0; i < blockSize; ++i)
        ASSERT_TRUE (std::isfinite (tail.getSample (0, i)));
}

// One input channel with the wet path bypassed: both output channels must equal the single input
// sample for sample.
TEST_F (AudioPath, MonoInputFeedsBothDryChannels)
{
    prepare (1);
    set (params.bypassWetSignal, 1.0);
    run (silence());
    run (silence());

    juce::AudioBuffer<float> input (2, blockSize);
    juce::Random random (42);

    for (int i = 0; i < blockSize; ++i)
        input.setSample (0, i, random.nextFloat() - 0.5f), input.setSample (1, i, 0.0f);

    const auto out = run (input);

    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_FLOAT_EQ (out.getSample (0, i), input.getSample (0, i)) << i;
        ASSERT_FLOAT_EQ (out.getSample (1, i), input.getSample (0, i)) << i;
    }
}

// A fresh instance has width 0, so left and right must match exactly even for an impulse of 1 and
// -0.3. A second instance at width 100, given a left-only impulse, must leave the right channel
// with exactly zero energy.
TEST_F (AudioPath, WidthZeroIsMonoAndFullWidthKeepsTheChannelsApart)
{
    prepare (2);
    set (params.bypassDrySignal, 1.0);
    EXPECT_DOUBLE_EQ (params.width->getValue(), 0.0) << "a fresh instance starts mono";
    run (silence());

    const auto mono = run (impulse (1.0f, -0.3f));

    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (mono.getSample (0, i), mono.getSample (1, i)) << i;

    // A new instance, so nothing of the mono instance's ringing carries into the wide measurement.
    CorvelProcessor wide;
    wide.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    wide.prepareToPlay (48000.0, blockSize);
    wide.getParams().bypassDrySignal->setValue (Param::fromHost, nullptr, 1.0);
    wide.getParams().width->setValue (Param::fromHost, nullptr, 100.0);
    juce::MidiBuffer midi;
    auto settle = silence();
    wide.processBlock (settle, midi);

    auto leftOnly = impulse (1.0f, 0.0f);
    wide.processBlock (leftOnly, midi);
    EXPECT_GT (energy (leftOnly, 0), 1.0e-6f);
    EXPECT_EQ (energy (leftOnly, 1), 0.0f) << "nothing of the left channel leaks into the right";
}

TEST_F (AudioPath, DryLevelsAndMutes)
{
    struct Case
    {
        double dryDecibels;
        bool dryMuted;
        float expectedGain;
    };

    // Expected gains are 10^(dB/20): -6 dB gives 0.50118723 and +6 dB gives 1.9952623. At -60 dB
    // and below the gain is exactly 0, and muting the dry signal gives 0 whatever its level.
    const Case cases[] = {
        { 0.0, false, 1.0f },
        { -6.0, false, 0.50118723f },
        { 6.0, false, 1.9952623f },
        { -60.0, false, 0.0f },
        { -61.0, false, 0.0f },
        { 0.0, true, 0.0f },
    };

    for (const auto& c : cases)
    {
        CorvelProcessor p;
        p.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        p.prepareToPlay (48000.0, blockSize);
        p.getParams().bypassWetSignal->setValue (Param::fromHost, nullptr, 1.0);
        p.getParams().dry->setValue (Param::fromHost, nullptr, c.dryDecibels);
        p.getParams().bypassDrySignal->setValue (Param::fromHost, nullptr, c.dryMuted ? 1.0 : 0.0);
        juce::MidiBuffer midi;

        juce::AudioBuffer<float> buffer (2, blockSize);

        // Two blocks of constant 0.25, checked only at the last sample of the second block.
        for (int block = 0; block < 2; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, blockSize);

            p.processBlock (buffer, midi);
        }

        EXPECT_NEAR (buffer.getSample (0, blockSize - 1), 0.25f * c.expectedGain, 1.0e-6f) << c.dryDecibels;
        EXPECT_NEAR (buffer.getSample (1, blockSize - 1), 0.25f * c.expectedGain, 1.0e-6f) << c.dryDecibels;
    }
}

// With the link on, moving one level moves the other by the same step in dB: dry going from 0 to
// -3 takes wet from -6 to -9, then wet going to -20 takes dry from -3 to -14. Each listener counts
// one call per move, so the partner is notified once and the change does not echo back.
TEST_F (AudioPath, DryWetLinkMovesThePartnerWithoutEcho)
{
    struct Counter : Param::Listener
    {
        void paramChanged (Param*, int type, double, double) override
        {
            // Changes of type fromState are left uncounted, so only the direct and the linked
            // moves are seen.
            if (type != Param::fromState)
                ++calls;
        }
        int calls = 0;
    } dryCalls, wetCalls;

    set (params.dry, 0.0);
    set (params.wet, -6.0);
    set (params.dryWetLink, 1.0);
    params.dry->addListener (&dryCalls);
    params.wet->addListener (&wetCalls);

    params.dry->setValue (Param::fromEditor, &processor.getUndoManager(), -3.0);
    EXPECT_DOUBLE_EQ (params.wet->getValue(), -9.0);
    EXPECT_EQ (dryCalls.calls, 1);
    EXPECT_EQ (wetCalls.calls, 1);

    params.wet->setValue (Param::fromEditor, &processor.getUndoManager(), -20.0);
    EXPECT_DOUBLE_EQ (params.dry->getValue(), -14.0);
    EXPECT_EQ (dryCalls.calls, 2);
    EXPECT_EQ (wetCalls.calls, 2);

    set (params.dryWetLink, 0.0);
    set (params.dry, 3.0);
    EXPECT_DOUBLE_EQ (params.wet->getValue(), -20.0) << "unlinked levels move alone";

    params.dry->removeListener (&dryCalls);
    params.wet->removeListener (&wetCalls);
}

// Reading state with the link on must set both stored levels as written, 7.5 and -20, rather than
// let one drag the other. The link then keeps their 27.5 dB offset, so dry at 0 puts wet at -27.5.
TEST_F (AudioPath, LoadingALinkedStateKeepsBothStoredLevels)
{
    set (params.dryWetLink, 1.0);
    const auto state = juce::parseXML ("<PARAMS dryWetLink=\"1\" dry=\"7.5\" wet=\"-20\"/>");
    processor.getParamSet().readState (*state);
    EXPECT_DOUBLE_EQ (params.dry->getValue(), 7.5);
    EXPECT_DOUBLE_EQ (params.wet->getValue(), -20.0);

    params.dry->setValue (Param::fromEditor, nullptr, 0.0);
    EXPECT_DOUBLE_EQ (params.wet->getValue(), -27.5) << "the link keeps the loaded offset";
}

TEST_F (AudioPath, TransportJumpsClearTheResonatorsAccordingToTheHost)
{
    using Host = skelda::PluginProcessor::HostKind;

    struct Case
    {
        Host host;
        juce::int64 jump;
        bool looping, tempoChanges, expectCleared;
    };

    // Other hosts clear on a jump of 100000 samples in either direction, but not on one of 1000,
    // nor on a backward jump while looping. Logic does not clear on the jump; Live clears unless
    // the tempo changes too, while other hosts clear even with a tempo change.
    const Case cases[] = {
        { Host::other, 100000, false, false, true },
        { Host::other, 1000, false, false, false },
        { Host::other, -100000, false, false, true },
        { Host::other, -100000, true, false, false },
        { Host::logic, 100000, false, false, false },
        { Host::abletonLive, 100000, false, false, true },
        { Host::abletonLive, 100000, false, true, false },
        { Host::other, 100000, false, true, true },
    };

    for (const auto& c : cases)
    {
        CorvelProcessor p;
        p.setHostKind (c.host);
        FakePlayHead playHead;
        p.setPlayHead (&playHead);
        p.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        p.prepareToPlay (48000.0, blockSize);
        p.getParams().bypassDrySignal->setValue (Param::fromHost, nullptr, 1.0);
        juce::MidiBuffer midi;

        playHead.info.setIsPlaying (true);
        playHead.info.setIsLooping (c.looping);
        playHead.info.setBpm (120.0);
        // Starts far enough in that the backward jump of 100000 still lands at a positive
        // position: 200000 + 1024 - 100000 = 101024.
        juce::int64 time = 200000;

        for (int block = 0; block < 3; ++block)
        {
            playHead.info.setTimeInSamples (time);
            auto b = block == 0 ? impulse() : silence();
            p.processBlock (b, midi);
            time += blockSize;
        }

        // time - blockSize is the start of the last block played, so the jump is measured from
        // there: a jump of 1000 lands 488 samples past where the next block would have begun.
        playHead.info.setTimeInSamples (time - blockSize + c.jump);

        if (c.tempoChanges)
            playHead.info.setBpm (90.0);

        auto after = silence();
        p.processBlock (after, midi);

        SCOPED_TRACE (testing::Message() << "host " << int (c.host) << " jump " << c.jump << " looping " << c.looping);
        // The dry signal is bypassed, so a block of exact zeros means the resonators were cleared,
        // and any energy means they rang on.
        EXPECT_EQ (energy (after, 0) == 0.0f, c.expectCleared);
    }
}
