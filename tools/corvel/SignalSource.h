#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace nv::corvel::cli
{
    /** Audio that a render reads block by block: a file streamed from disk or a generated test signal. */
    class SignalSource
    {
    public:
        static constexpr double minimumSampleRate = 8000.0, maximumSampleRate = 384000.0;

        virtual ~SignalSource() = default;

        virtual double getSampleRate() const = 0;
        /** 1 or 2. */
        virtual int getNumChannels() const = 0;
        virtual juce::int64 getLength() const = 0;
        /** True for generated signals, which feed both inputs of the processor. */
        virtual bool isGenerated() const = 0;
        /** What an output in a folder is named after: the file name, or the signal's words. */
        virtual juce::String getStem() const = 0;
        /** The file read, or none for generated signals. */
        virtual juce::File getFile() const { return {}; }
        /** Fills getNumChannels() channels with n samples from position; zeros past the end. */
        virtual void read (float* const* channels, juce::int64 position, int n) = 0;

        /** An audio file, or "impulse", "noise:SECONDS", "sine:HZ:SECONDS" at the given rate. Fails with a one-line reason. */
        static juce::Result open (const juce::String& spec, const juce::File& workingDirectory, double generatorRate,
                                  std::unique_ptr<SignalSource>& source);
    };
}
