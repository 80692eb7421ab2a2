// The whole processor (two banks, filters, width, levels, limiter) as a host drives it: stereo, 48 kHz.
#include "processor/CorvelProcessor.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace nv::corvel;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int noiseLength = 48000;

    struct Rig
    {
        Rig (int blockSize, int resonators)
            : block (blockSize), buffer (2, blockSize), noise (2, noiseLength)
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, resonators);
            processor.getParams().width->setValue (skelda::Param::fromHost, nullptr, 100.0);

            juce::Random random (7);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < noiseLength; ++i)
                    noise.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.1f);
        }

        // One block of the looped noise; hosts hand over fresh data each block too.
        void loud()
        {
            const auto start = position;
            position = (position + block) % (noiseLength - block);

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise, ch, start, block);

            processor.processBlock (buffer, midi);
        }

        void silent()
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }

        bool atRest() const { return processor.getBank (0).isAtRest() && processor.getBank (1).isAtRest(); }

        const int block;
        CorvelProcessor processor;
        juce::AudioBuffer<float> buffer, noise;
        juce::MidiBuffer midi;
        int position = 0;
    };

    // Seconds of audio per second of CPU.
    void reportRealTime (benchmark::State& state, int blockSize)
    {
        state.counters["x_realtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                           benchmark::Counter::kIsRate);
    }

    void processorAtBlockSize (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        Rig rig (blockSize, static_cast<int> (state.range (1)));

        for (auto _ : state)
        {
            rig.loud();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        reportRealTime (state, blockSize);
    }

    // Silent input after the tail has died away: the banks rest.
    void silentBlock (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        Rig rig (blockSize, 1000);
        rig.loud();

        for (int i = 0; i < 60 * 48000 / blockSize && ! rig.atRest(); ++i)
            rig.silent();

        if (! rig.atRest())
            state.SkipWithError ("the banks never came to rest");

        for (auto _ : state)
        {
            rig.silent();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        reportRealTime (state, blockSize);
    }

    // Every block of a tail from a loud block down to rest, averaged; re-excited (untimed) whenever it comes to rest.
    // Range 1: 0 runs the host frame (flush-to-zero on), 1 calls the audio path directly, without it.
    void decayingTail (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        const bool flushToZero = state.range (1) == 0;
        Rig rig (blockSize, 1000);
        rig.processor.getParams().masterDecay->setValue (skelda::Param::fromHost, nullptr, 0.3);
        rig.loud();
        int tails = 0;

        for (auto _ : state)
        {
            rig.buffer.clear();

            if (flushToZero)
                rig.processor.processBlock (rig.buffer, rig.midi);
            else
                rig.processor.processAudio (rig.buffer);

            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));

            if (rig.atRest())
            {
                state.PauseTiming();
                rig.loud();
                ++tails;
                state.ResumeTiming();
            }
        }

        state.counters["tails"] = tails;
        reportRealTime (state, blockSize);
    }

    // Host automation of one parameter on every block. Range 1: 0 none, 1 "masterDecay", 2 "numModes".
    void automatedBlock (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        const auto which = state.range (1);
        Rig rig (blockSize, 1000);
        auto& params = rig.processor.getParams();
        bool flip = false;

        for (auto _ : state)
        {
            flip = ! flip;

            if (which == 1)
                params.masterDecay->setValue (skelda::Param::fromHost, nullptr, flip ? 1.5 : 1.51);
            else if (which == 2)
                params.numModes->setValue (skelda::Param::fromHost, nullptr, flip ? 996 : 1000);

            rig.loud();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        state.SetLabel (which == 0 ? "none" : which == 1 ? "masterDecay"
                                                         : "numModes");
        reportRealTime (state, blockSize);
    }

    // Note tuning at 1000 resonators, constraint on. Range 0: 0 an ordinary loud block, 1 a loud block with a note-on
    // (alternating notes, so each retunes), 2 the note-on's MIDI handling alone, 3 a base frequency change alone
    // (the constraint rebuild a note-on triggers, set as the host would), 4 a loud block in which an eight-note chord
    // arrives in Poly (two chords in turn, each taking every place of the other).
    void noteTuning (benchmark::State& state)
    {
        const auto which = state.range (0);
        Rig rig (512, 1000);
        auto& params = rig.processor.getParams();
        params.constraintActive->setValue (skelda::Param::fromHost, nullptr, 1.0);
        rig.processor.setNoteTuningEnabled (true);

        if (which == 4)
            rig.processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);

        juce::MidiBuffer a, b;
        a.addEvent (juce::MidiMessage::noteOn (1, 45, 0.8f), 0);
        b.addEvent (juce::MidiMessage::noteOn (1, 47, 0.8f), 0);
        rig.loud();
        bool flip = false;

        for (auto _ : state)
        {
            flip = ! flip;

            if (which == 1)
            {
                rig.midi.clear(); // keeps its storage: no allocation in the timed loop
                rig.midi.addEvent (juce::MidiMessage::noteOn (1, flip ? 45 : 47, 0.8f), 0);
            }

            if (which == 4)
            {
                rig.midi.clear();

                for (const auto note : { 45, 49, 52, 55, 57, 61, 64, 67 })
                    rig.midi.addEvent (juce::MidiMessage::noteOn (1, flip ? note : note + 1, 0.8f), 0);
            }

            if (which == 2)
                rig.processor.processMidi (flip ? a : b);
            else if (which == 3)
                params.baseFreq->setValue (skelda::Param::fromHost, nullptr, flip ? 110.0 : 123.47);
            else
                rig.loud();

            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        state.SetLabel (which == 0 ? "ordinary block" : which == 1 ? "block with a note-on"
                                                    : which == 2   ? "note-on alone"
                                                    : which == 3   ? "baseFreq rebuild"
                                                                   : "block with an 8-note chord (Poly)");
    }

    // Loud blocks at 1000 resonators while an editor shows the ringing (viewer 1) or nobody looks (viewer 0): the
    // difference is the meter's cost on the audio thread.
    void ringingDisplay (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        Rig rig (blockSize, 1000);

        if (state.range (1) != 0)
            rig.processor.getRingingMeter().addViewer();

        for (auto _ : state)
        {
            rig.loud();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        reportRealTime (state, blockSize);
    }

    // The output filters' share: 10 resonators, filters bypassed (0), on and settled (1), on with the low-cut moved a
    // little every block (2: a 20-sample glide, then settled), or both cut-offs moved far every block (3: each glides
    // over its whole 128-sample ramp; at 128-sample blocks every sample glides).
    void outputFilters (benchmark::State& state)
    {
        const auto mode = state.range (0);
        const auto blockSize = (int) state.range (1);
        Rig rig (blockSize, 10);
        auto& params = rig.processor.getParams();
        params.hipassFreq->setValue (skelda::Param::fromHost, nullptr, 100.0);
        params.lowpassFreq->setValue (skelda::Param::fromHost, nullptr, 8000.0);
        params.bypassFilter->setValue (skelda::Param::fromHost, nullptr, mode == 0 ? 1.0 : 0.0);

        for (int i = 0; i < 200; ++i)
            rig.loud();

        bool flip = false;

        for (auto _ : state)
        {
            flip = ! flip;

            if (mode == 2)
                params.hipassFreq->setValue (skelda::Param::fromHost, nullptr, flip ? 120.0 : 100.0);

            if (mode == 3)
            {
                params.hipassFreq->setValue (skelda::Param::fromHost, nullptr, flip ? 1000.0 : 100.0);
                params.lowpassFreq->setValue (skelda::Param::fromHost, nullptr, flip ? 2000.0 : 8000.0);
            }

            rig.loud();
            benchmark::DoNotOptimize (rig.buffer.getReadPointer (0));
        }

        state.SetLabel (std::array { "bypassed", "settled", "short glide", "full glides" }[(size_t) mode]);
        reportRealTime (state, blockSize);
    }

    // One measurement of both banks' 1000 ringing slots, as the audio thread makes it every 256 samples; compare with
    // processorAtBlockSize/block:256/resonators:1000.
    void ringingMeasurement (benchmark::State& state)
    {
        Rig rig (256, 1000);
        rig.loud();
        nv::corvel::RingingMeter meter;
        meter.addViewer();

        for (auto _ : state)
        {
            meter.afterBlock (rig.processor.getBank (0), &rig.processor.getBank (1), nv::corvel::RingingMeter::interval);
            benchmark::DoNotOptimize (meter.acquire());
        }
    }
}

BENCHMARK (processorAtBlockSize)
    ->ArgNames ({ "block", "resonators" })
    ->ArgsProduct ({ { 1, 32, 64, 128, 256, 512, 1024 }, { 10, 200, 1000 } });

BENCHMARK (silentBlock)->ArgName ("block")->Arg (1)->Arg (32)->Arg (512);
BENCHMARK (decayingTail)->ArgNames ({ "block", "noFTZ" })->ArgsProduct ({ { 32, 512 }, { 0, 1 } });
BENCHMARK (ringingDisplay)->ArgNames ({ "block", "viewer" })->ArgsProduct ({ { 64, 256, 512 }, { 0, 1 } });
BENCHMARK (ringingMeasurement);
BENCHMARK (noteTuning)->ArgName ("case")->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);
BENCHMARK (outputFilters)->ArgNames ({ "mode", "block" })->ArgsProduct ({ { 0, 1, 2, 3 }, { 128, 512 } });
BENCHMARK (automatedBlock)->ArgNames ({ "block", "param" })->ArgsProduct ({ { 32, 512 }, { 0, 1, 2 } });
