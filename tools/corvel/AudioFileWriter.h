#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace nv::corvel::cli
{
    /** An output format chosen by file extension and bit depth. */
    struct OutputFormat
    {
        enum class Container
        {
            wav,
            aiff,
            flac
        };

        Container container = Container::wav;
        int bits = 24; // 32 means 32-bit float (WAV only)

        /** From the output's extension and the --bits text ("16", "24" or "32f"). */
        static juce::Result choose (const juce::File& output, const juce::String& bitsText, OutputFormat& format);
        /** ".wav", ".aiff" or ".flac"; also the extension of outputs named in an output folder. */
        static juce::Result fromExtension (const juce::String& extension, OutputFormat& format);
        juce::String extension() const;
    };

    /** Writes to a hidden temporary sibling and renames it over the target only when complete, so an interrupted
        render never leaves a truncated file under the finished name. */
    class AudioFileWriter
    {
    public:
        AudioFileWriter() = default;
        /** Removes the temporary file unless it was committed. */
        ~AudioFileWriter();

        juce::Result open (const juce::File& target, const OutputFormat& format, double sampleRate, int numChannels);
        bool write (const float* const* channels, int n);
        /** Finishes the file and renames it to the target. */
        juce::Result commit();

    private:
        juce::File target, temporary;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        bool committed = false;
    };
}
