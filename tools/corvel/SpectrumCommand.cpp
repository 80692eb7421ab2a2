#include "corvel/Commands.h"
#include "corvel/ProcessorSetup.h"
#include "corvel/SignalSource.h"
#include "corvel/SpectrumPlot.h"

#include <cstdio>
#include <iostream>

namespace nv::corvel::cli
{
    namespace
    {
        /** Enough digits that the text reads back as the same float. */
        juce::String exact (float v)
        {
            char text[32];
            std::snprintf (text, sizeof (text), "%.9g", double (v));
            return text;
        }

        juce::Result replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
        {
            const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".partial").getNonexistentSibling (false);
            bool ok = false;

            if (auto stream = temporary.createOutputStream())
            {
                ok = write (*stream);
                stream->flush();
                ok = ok && stream->getStatus().wasOk();
            }

            if (! ok || std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            {
                temporary.deleteFile();
                return juce::Result::fail ("cannot write " + target.getFullPathName());
            }

            return juce::Result::ok();
        }

        juce::Result checkOutput (const juce::File& file)
        {
            if (! file.getParentDirectory().isDirectory())
                return juce::Result::fail ("the output folder " + file.getParentDirectory().getFullPathName() + " does not exist");

            if (file.isDirectory())
                return juce::Result::fail ("the output " + file.getFullPathName() + " is a folder");

            return juce::Result::ok();
        }

        /** "C3 E3 G3" or "48,52,55": names as the editor writes them (C4 is MIDI note 60, sharps or flats) or numbers. */
        juce::Result parseChord (const juce::String& text, juce::Array<int>& notes)
        {
            static const juce::String letters ("C D EF G A B");
            auto words = juce::StringArray::fromTokens (text.replaceCharacter (',', ' '), " ", {});
            words.removeEmptyStrings();

            for (const auto& word : words)
            {
                int note = -1;

                if (word.containsOnly ("0123456789"))
                    note = word.getIntValue();
                else if (const auto step = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (word[0])); step >= 0 && word[0] != ' ')
                {
                    auto rest = word.substring (1);
                    const auto accidental = rest.startsWithChar ('#') ? 1 : rest.startsWithChar ('b') ? -1
                                                                                                      : 0;
                    rest = rest.substring (accidental != 0 ? 1 : 0);

                    if (rest.isNotEmpty() && rest.trimCharactersAtStart ("-").containsOnly ("0123456789") && rest.length() <= 2)
                        note = 12 * (rest.getIntValue() + 1) + step + accidental;
                }

                if (note < 0 || note > 127)
                    return juce::Result::fail ("--chord takes note names such as C3 E3 G3 or MIDI numbers 0 to 127, not " + word);

                notes.addIfNotAlreadyThere (note);
            }

            if (notes.isEmpty() || notes.size() > 8)
                return juce::Result::fail ("--chord takes one to eight notes, not " + juce::String (notes.size()));

            return juce::Result::ok();
        }
    }

    int runSpectrum (const juce::StringArray& words)
    {
        juce::StringArray valueOptions { "--sample-rate", "--csv", "--png", "--size", "--chord" };
        valueOptions.addArray (ProcessorSetup::valueOptions);
        Arguments args;

        if (auto r = Arguments::parse (words, valueOptions, {}, args); r.failed())
            return fail (r.getErrorMessage(), usageError);

        if (! args.positional.isEmpty() || args.has ("--csv") == args.has ("--png"))
            return fail ("spectrum takes --csv FILE (or -) or --png FILE", usageError);

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        ProcessorSetup setup;

        if (auto r = ProcessorSetup::fromArguments (args, cwd, setup); r.failed())
            return fail (r.getErrorMessage(), usageError);

        double sampleRate = 48000.0;

        if (args.has ("--sample-rate") && (! parseNumber (args.get ("--sample-rate"), sampleRate) || sampleRate < SignalSource::minimumSampleRate || sampleRate > SignalSource::maximumSampleRate))
            return fail ("--sample-rate takes 8000 to 384000 Hz, not " + args.get ("--sample-rate"));

        const auto sizeText = args.get ("--size", "1200x600");
        const auto width = sizeText.upToFirstOccurrenceOf ("x", false, true).getIntValue();
        const auto height = sizeText.fromFirstOccurrenceOf ("x", false, true).getIntValue();

        if (! sizeText.containsOnly ("0123456789xX") || width < 200 || height < 120 || width > 8000 || height > 8000)
            return fail ("--size takes WIDTHxHEIGHT from 200x120 to 8000x8000 pixels, not " + sizeText);

        const bool toStandardOutput = args.get ("--csv") == "-";
        const auto output = cwd.getChildFile (args.has ("--csv") ? args.get ("--csv") : args.get ("--png"));

        if (! toStandardOutput)
            if (auto r = checkOutput (output); r.failed())
                return fail (r.getErrorMessage());

        if (args.has ("--png") && ! output.hasFileExtension ("png"))
            return fail ("--png needs a file ending in .png, not " + output.getFileName());

        juce::Array<int> chord;

        if (args.has ("--chord"))
            if (auto r = parseChord (args.get ("--chord"), chord); r.failed())
                return fail (r.getErrorMessage(), usageError);

        CorvelProcessor processor;

        if (auto r = setup.applyTo (processor); r.failed())
            return fail (r.getErrorMessage());

        processor.setPlayConfigDetails (2, 2, sampleRate, 512);
        processor.prepareToPlay (sampleRate, 512);

        if (! chord.isEmpty())
        {
            // Held as a player would hold them, in Poly: every note adds its series, the lowest sets the base.
            processor.setNoteTuningEnabled (true);
            processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);
            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            juce::MidiBuffer notes;

            for (const auto note : chord)
                notes.addEvent (juce::MidiMessage::noteOn (juce::jmax (1, processor.getMidiChannel()), note, 0.8f), 0);

            processor.processBlock (silence, notes);
        }

        const auto spectrum = processor.getSpectrumBuilder().getSpectrum();

        if (args.has ("--csv"))
        {
            juce::String csv ("slot,frequency_hz,gain,decay_s\n");

            for (int k = 0; k < spectrum.resonatorCount; ++k)
            {
                const auto slot = static_cast<size_t> (k);
                csv << k << "," << exact (spectrum.frequencies[slot]) << "," << exact (spectrum.gains[slot]) << "," << exact (spectrum.decayTimes[slot]) << "\n";
            }

            if (toStandardOutput)
            {
                std::cout << csv << std::flush;
                return success;
            }

            if (auto r = replaceFile (output, [&csv] (juce::OutputStream& s) { return s.writeText (csv, false, false, nullptr); }); r.failed())
                return fail (r.getErrorMessage());
        }
        else
        {
            const auto title = (setup.preset.isNotEmpty() ? setup.preset : juce::String ("Corvel")) + ": " + juce::String (spectrum.resonatorCount)
                               + " resonators at " + juce::String (sampleRate) + " Hz"
                               + (chord.isEmpty() ? juce::String() : ", chord " + processor.getTuningChordNames());
            const auto image = drawSpectrum (processor, spectrum, width, height, title);
            juce::PNGImageFormat png;

            if (auto r = replaceFile (output, [&] (juce::OutputStream& s) { return png.writeImageToStream (image, s); }); r.failed())
                return fail (r.getErrorMessage());
        }

        std::cout << "wrote " << output.getFullPathName() << " (" << spectrum.resonatorCount << " resonators)" << std::endl;
        return success;
    }
}
