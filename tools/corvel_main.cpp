// Command-line front end: renders audio files through the real plug-in processor.
#include "processor/CorvelProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace
{
    int usage()
    {
        std::cerr << "usage: corvel render INPUT OUTPUT.wav [--preset FILE] [--set ID=VALUE]... [--tail SECONDS] [--block N]\n";
        return 2;
    }

    struct Settings
    {
        juce::File preset;
        juce::StringPairArray values;
        double tailSeconds = 4.0;
        int blockSize = 512;
    };

    /** Loads the preset and applies the parameter values; false (with a message) when one is unknown or unreadable. */
    bool configure (CorvelProcessor& processor, const Settings& settings)
    {
        if (settings.preset != juce::File() && ! processor.getPresetManager().loadPresetFile (settings.preset, nullptr))
        {
            std::cerr << "corvel: cannot load preset " << settings.preset.getFullPathName() << "\n";
            return false;
        }

        for (const auto& id : settings.values.getAllKeys())
        {
            auto* param = processor.getParamSet().getParam (id);

            if (param == nullptr)
            {
                std::cerr << "corvel: no parameter named " << id << "\n";
                return false;
            }

            param->setValue (skelda::Param::fromHost, nullptr, settings.values[id].getDoubleValue());
        }

        return true;
    }

    int render (const juce::File& inputFile, const juce::File& outputFile, const Settings& settings)
    {
        const auto tailSeconds = settings.tailSeconds;
        const auto blockSize = settings.blockSize;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));

        if (reader == nullptr)
        {
            std::cerr << "corvel: cannot read audio from " << inputFile.getFullPathName() << "\n";
            return 1;
        }

        const auto fs = reader->sampleRate;
        const auto inputChannels = static_cast<int> (juce::jlimit (1u, 2u, reader->numChannels));
        const auto inputLength = static_cast<int> (reader->lengthInSamples);
        const auto totalLength = inputLength + static_cast<int> (tailSeconds * fs);

        juce::AudioBuffer<float> input (2, inputLength);
        input.clear();
        reader->read (&input, 0, inputLength, 0, true, inputChannels > 1);

        CorvelProcessor processor;

        if (! configure (processor, settings))
            return 1;

        processor.setPlayConfigDetails (inputChannels, 2, fs, blockSize);
        processor.prepareToPlay (fs, blockSize);

        juce::AudioBuffer<float> output (2, totalLength);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < totalLength; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, totalLength - start);
            block.setSize (2, n, false, false, true);
            block.clear();

            for (int ch = 0; ch < inputChannels; ++ch)
                if (start < inputLength)
                    block.copyFrom (ch, 0, input, ch, start, juce::jmin (n, inputLength - start));

            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, n);
        }

        outputFile.getParentDirectory().createDirectory();
        outputFile.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (outputFile.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (stream == nullptr ? nullptr
                                                                           : wav.createWriterFor (stream.get(), fs, 2, 24, {}, 0));

        if (writer == nullptr)
        {
            std::cerr << "corvel: cannot write " << outputFile.getFullPathName() << "\n";
            return 1;
        }

        stream.release();

        if (! writer->writeFromAudioSampleBuffer (output, 0, totalLength))
        {
            std::cerr << "corvel: writing " << outputFile.getFullPathName() << " failed\n";
            return 1;
        }

        writer.reset();
        std::cout << "wrote " << outputFile.getFullPathName() << " (" << totalLength << " samples at " << fs
                  << " Hz, peak " << juce::Decibels::gainToDecibels (output.getMagnitude (0, totalLength)) << " dBFS)\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() < 3 || args[0] != "render")
        return usage();

    Settings settings;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 3; i + 1 < args.size(); i += 2)
    {
        if (args[i] == "--tail")
            settings.tailSeconds = juce::jlimit (0.0, 120.0, args[i + 1].getDoubleValue());
        else if (args[i] == "--block")
            settings.blockSize = juce::jlimit (1, 65536, args[i + 1].getIntValue());
        else if (args[i] == "--preset")
            settings.preset = cwd.getChildFile (args[i + 1]);
        else if (args[i] == "--set" && args[i + 1].containsChar ('='))
            settings.values.set (args[i + 1].upToFirstOccurrenceOf ("=", false, false), args[i + 1].fromFirstOccurrenceOf ("=", false, false));
        else
            return usage();
    }

    return render (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]), settings);
}
