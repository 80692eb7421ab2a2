/*
 * Parses the --tail option and renders one input through a processor into one output file. prepare
 * must run before run: it sets the processor's layout, rate and block size, applies the note
 * options and estimates the length used for progress. run feeds source blocks, then silence,
 * through processBlock with any MIDI events. It tracks peak and loudness and writes each block,
 * then commits the file. A cancellation or write failure returns before the commit.
 */
#include "corvel/RenderJob.h"

#include "corvel/Arguments.h"
#include "corvel/Loudness.h"

#include <cmath>

namespace nv::corvel::cli
{
    juce::Result TailLength::parse (const juce::String& text, double maximumSeconds, TailLength& tail)
    {
        if (text == "auto")
        {
            tail.automatic = true;
            // The maximum becomes the hard limit; run ends an automatic tail earlier, once the
            // output stays quiet.
            tail.seconds = maximumSeconds;
            return juce::Result::ok();
        }

        double seconds = 0.0;

        // Both ends are allowed: 0 gives no tail, and the maximum itself is accepted.
        if (! parseNumber (text, seconds) || seconds < 0.0 || seconds > maximumSeconds)
            return juce::Result::fail ("--tail takes auto or seconds from 0 to " + juce::String (maximumSeconds) + ", not " + text);

        tail.automatic = false;
        tail.seconds = seconds;
        return juce::Result::ok();
    }

    RenderJob::RenderJob (CorvelProcessor& p, std::unique_ptr<SignalSource> s, Settings settingsToUse)
        : processor (p), source (std::move (s)), settings (std::move (settingsToUse))
    {
        // A mono file keeps the plug-in's mono-input layout, whose two outputs are equal, and stays a mono file.
        const bool stereo = source->getNumChannels() == 2 || source->isGenerated() || settings.monoToStereo;
        processorInputs = stereo ? 2 : 1;
        outputChannels = stereo ? 2 : 1;
    }

    void RenderJob::prepare()
    {
        const auto fs = source->getSampleRate();
        // The processor always has two outputs; outputChannels decides how many of them are
        // written.
        processor.setPlayConfigDetails (processorInputs, 2, fs, settings.blockSize);
        processor.prepareToPlay (fs, settings.blockSize);

        if (settings.noteTuningMode.has_value())
            processor.setNoteTuningMode (*settings.noteTuningMode);

        if (settings.midi.has_value())
            processor.setNoteTuningEnabled (true);

        auto tailSeconds = settings.tail.seconds;

        if (settings.tail.automatic)
        {
            // A resonator falls 60 dB in its decay time; -90 dBFS takes about half as long again, plus the quiet wait.
            const auto spectrum = processor.getSpectrumBuilder().getSpectrum();
            float longest = 0.0f;

            for (int k = 0; k < spectrum.resonatorCount; ++k)
                longest = juce::jmax (longest, spectrum.decayTimes[static_cast<size_t> (k)]);

            // For example, a longest decay of 2 s gives 3 s plus quietSeconds, capped at the tail
            // limit. This sizes the progress only; run stops on measured quiet instead.
            tailSeconds = juce::jmin (settings.tail.seconds, 1.5 * longest + TailLength::quietSeconds);
        }

        expectedLength = source->getLength() + static_cast<juce::int64> (std::ceil (tailSeconds * fs));
    }

    juce::Result RenderJob::run (const std::atomic<bool>& cancelled)
    {
        const auto fs = source->getSampleRate();
        const auto inputLength = source->getLength();
        // Even an automatic tail is bounded by its full maximum; the quiet test below usually ends
        // it sooner.
        const auto longest = inputLength + static_cast<juce::int64> (std::ceil (settings.tail.seconds * fs));
        const auto quietNeeded = static_cast<juce::int64> (std::ceil (TailLength::quietSeconds * fs));
        const auto n = settings.blockSize;

        AudioFileWriter writer;

        if (auto opened = writer.open (settings.output, settings.format, fs, outputChannels); opened.failed())
            return opened;

        juce::AudioBuffer<float> buffer (2, n);
        juce::MidiBuffer block;
        block.ensureSize (4096);
        int nextEvent = 0;
        juce::int64 quietRun = 0;
        written = 0;
        peak = 0.0f;
        LoudnessMeter meter (outputChannels, fs);

        for (juce::int64 position = 0; position < longest;)
        {
            if (cancelled.load())
                return juce::Result::fail ("interrupted");

            const auto count = static_cast<int> (juce::jmin (juce::int64 (n), longest - position));
            // With avoidReallocating set, the shorter last block reuses the buffer's memory.
            buffer.setSize (2, count, false, false, true);
            buffer.clear();

            if (position < inputLength)
            {
                source->read (buffer.getArrayOfWritePointers(), position, count);

                if (source->getNumChannels() == 1 && processorInputs == 2)
                    buffer.copyFrom (1, 0, buffer, 0, 0, count);
            }

            block.clear();

            if (settings.midi.has_value())
                settings.midi->addToBlock (block, position, count, fs, nextEvent);

            processor.processBlock (buffer, block);

            // Where an automatic tail ends: after the input, once the output has stayed quiet long enough.
            auto keep = count;

            for (int i = 0; i < count; ++i)
            {
                float level = 0.0f;

                for (int ch = 0; ch < outputChannels; ++ch)
                    level = juce::jmax (level, std::abs (buffer.getSample (ch, i)));

                peak = juce::jmax (peak, level);
                // The count runs on across blocks and from inside the input. If the output has
                // already been quiet for quietNeeded samples when the input ends, the tail stops
                // at the first sample after it.
                quietRun = level < TailLength::quietLevel ? quietRun + 1 : 0;

                if (settings.tail.automatic && position + i >= inputLength && quietRun >= quietNeeded)
                {
                    // The rest of this block is neither measured nor written, and the loop ends
                    // just below.
                    keep = i + 1;
                    break;
                }
            }

            meter.add (buffer.getArrayOfReadPointers(), keep);

            if (! writer.write (buffer.getArrayOfReadPointers(), keep))
                return juce::Result::fail ("writing " + settings.output.getFullPathName() + " failed (disk full?)");

            position += keep;
            written = position;
            // Read by the message thread for the progress bar while this loop runs.
            progress.store (position);

            if (keep < count)
                break;
        }

        loudness = meter.getIntegratedLoudness();
        // Only a complete render reaches the commit.
        return writer.commit();
    }

    juce::String RenderJob::describeResult() const
    {
        // Rounded first so that a full-scale peak reads 0.00, not -0.00.
        const auto hundredths = std::round (juce::Decibels::gainToDecibels (peak) * 100.0f) + 0.0f;
        // A zero peak has no finite decibel value and prints -inf; a peak of 0.5 prints -6.02.
        const auto dB = peak > 0.0f ? juce::String (hundredths / 100.0f, 2) : juce::String ("-inf");
        return "wrote " + settings.output.getFullPathName() + " (" + juce::String (written) + " samples at "
               + juce::String (source->getSampleRate()) + " Hz, peak " + dB + " dBFS, " + LoudnessMeter::describe (loudness) + ")";
    }
}
