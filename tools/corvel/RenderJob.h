#pragma once

#include "corvel/AudioFileWriter.h"
#include "corvel/MidiEvents.h"
#include "corvel/SignalSource.h"
#include "processor/CorvelProcessor.h"

#include <atomic>
#include <cmath>
#include <optional>

namespace nv::corvel::cli
{
    /** How long a render runs on after its input: fixed seconds, or until the output has stayed quiet. */
    struct TailLength
    {
        static constexpr double quietLevel = 3.1622776e-5; // -90 dBFS
        static constexpr double quietSeconds = 0.5;

        bool automatic = false;
        double seconds = 4.0; // fixed tail, or the longest automatic one

        /** "SECONDS" (0 up to the processor's tail) or "auto". */
        static juce::Result parse (const juce::String& text, double maximumSeconds, TailLength& tail);
    };

    /** One input through one processor into one output file. Prepared on the message thread, run on a worker. */
    class RenderJob
    {
    public:
        struct Settings
        {
            juce::File output;
            OutputFormat format;
            int blockSize = 512;
            TailLength tail;
            bool monoToStereo = false;
            /** Played into the processor with note tuning on, on the sample each event falls on. */
            std::optional<MidiEvents> midi;
            /** How the notes tune; without it, as the processor's setup left it (Mono unless a state said Poly). */
            std::optional<CorvelProcessor::NoteTuningMode> noteTuningMode;
        };

        RenderJob (CorvelProcessor& processor, std::unique_ptr<SignalSource> source, Settings settings);

        /** Message thread: lays out and prepares the processor for the input's rate and channels. */
        void prepare();
        /** Worker thread: renders and writes; stops early, writing nothing, when cancelled becomes true. */
        juce::Result run (const std::atomic<bool>& cancelled);

        /** Samples rendered so far and the expected total; any thread. */
        juce::int64 getProgress() const noexcept { return progress.load(); }
        juce::int64 getExpectedLength() const noexcept { return expectedLength; }

        /** "wrote PATH (N samples at FS Hz, peak X dBFS, Y LUFS)": Y the integrated loudness of what was written. */
        juce::String describeResult() const;

    private:
        CorvelProcessor& processor;
        std::unique_ptr<SignalSource> source;
        const Settings settings;
        int processorInputs = 2, outputChannels = 2;
        juce::int64 expectedLength = 0, written = 0;
        float peak = 0.0f;
        double loudness = -HUGE_VAL;
        std::atomic<juce::int64> progress { 0 };
    };
}
