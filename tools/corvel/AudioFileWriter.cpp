/*
 * Picks a container and bit depth from an output path and a --bits word, and writes audio to a
 * hidden temporary file beside the target. That file replaces the target only on commit. The calls
 * go in order: open creates the temporary and a JUCE format writer over it, write feeds float
 * channels, and commit finishes the header and renames the file. The destructor deletes the
 * temporary whenever commit has not succeeded.
 */
#include "corvel/AudioFileWriter.h"

#include <cstdio>

namespace nv::corvel::cli
{
    juce::Result OutputFormat::fromExtension (const juce::String& extension, OutputFormat& format)
    {
        const auto e = extension.toLowerCase();

        // Compared after lowercasing, so ".WAV" and ".Aiff" are accepted; an empty extension gets
        // its own wording in the refusal.
        if (e == ".wav" || e == ".wave")
            format.container = Container::wav;
        else if (e == ".aif" || e == ".aiff")
            format.container = Container::aiff;
        else if (e == ".flac")
            format.container = Container::flac;
        else
            return juce::Result::fail ("unsupported output format " + (e.isEmpty() ? juce::String ("(no extension)") : e) + "; use .wav, .aiff or .flac");

        return juce::Result::ok();
    }

    juce::Result OutputFormat::choose (const juce::File& output, const juce::String& bitsText, OutputFormat& format)
    {
        if (auto r = fromExtension (output.getFileExtension(), format); r.failed())
            return r;

        // Only these exact words pass, so "32" or "24 " fail; "32f" is stored as bits 32.
        if (bitsText == "16" || bitsText == "24")
            format.bits = bitsText.getIntValue();
        else if (bitsText == "32f")
            format.bits = 32;
        else
            return juce::Result::fail ("--bits takes 16, 24 or 32f, not " + bitsText);

        // The combination is checked last, so a bad extension or a bad bits word is reported
        // before this refusal.
        if (format.bits == 32 && format.container != Container::wav)
            return juce::Result::fail ("32-bit float output needs a .wav file; AIFF and FLAC take 16 or 24 bits");

        return juce::Result::ok();
    }

    juce::String OutputFormat::extension() const
    {
        return container == Container::wav ? ".wav" : container == Container::aiff ? ".aiff"
                                                                                   : ".flac";
    }

    AudioFileWriter::~AudioFileWriter()
    {
        // The writer is destroyed first so its stream is closed before the temporary file is
        // deleted.
        writer.reset();

        if (! committed && temporary != juce::File())
            temporary.deleteFile();
    }

    juce::Result AudioFileWriter::open (const juce::File& targetFile, const OutputFormat& format, double sampleRate, int numChannels)
    {
        target = targetFile;
        // For out.wav this gives .out.wav.partial, or a numbered variant when that name exists, in
        // the same folder as the target that commit renames it onto.
        temporary = target.getSiblingFile ("." + target.getFileName() + ".partial").getNonexistentSibling (false);

        std::unique_ptr<juce::AudioFormat> container;

        if (format.container == OutputFormat::Container::wav)
            container = std::make_unique<juce::WavAudioFormat>();
        else if (format.container == OutputFormat::Container::aiff)
            container = std::make_unique<juce::AiffAudioFormat>();
        else
            container = std::make_unique<juce::FlacAudioFormat>();

        auto stream = std::unique_ptr<juce::OutputStream> (temporary.createOutputStream());

        if (stream == nullptr)
            return juce::Result::fail ("cannot write in " + target.getParentDirectory().getFullPathName());

        // The writer gets the raw stream pointer while the unique_ptr keeps ownership until
        // success is known.
        writer.reset (container->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels), format.bits, {}, 0));

        if (writer == nullptr)
        {
            // The stream is closed before the empty temporary is removed.
            stream.reset();
            temporary.deleteFile();
            return juce::Result::fail ("cannot write " + juce::String (format.bits) + "-bit " + format.extension() + " at "
                                       + juce::String (sampleRate) + " Hz");
        }

        stream.release(); // the writer owns it now
        return juce::Result::ok();
    }

    bool AudioFileWriter::write (const float* const* channels, int n)
    {
        // Fails when open did not succeed or the writer refuses; the channel count comes from the
        // writer, so the caller's array must hold that many pointers.
        return writer != nullptr && writer->writeFromFloatArrays (channels, static_cast<int> (writer->getNumChannels()), n);
    }

    juce::Result AudioFileWriter::commit()
    {
        if (writer == nullptr)
            return juce::Result::fail ("nothing to write");

        writer.reset(); // flushes and finishes the header

        // rename() replaces an existing target in one step.
        if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            return juce::Result::fail ("cannot rename the finished file to " + target.getFullPathName());

        // The flag is set only after a successful rename; when the rename fails, the destructor
        // still deletes the finished temporary.
        committed = true;
        return juce::Result::ok();
    }
}
