/*
 * Implements the spectrum command. parseSpectrumRequest checks the words into a SpectrumRequest.
 * runSpectrum then builds a CorvelProcessor, applies the setup, prepares it at the requested rate
 * with 512-sample blocks, optionally holds a chord, and reads the resonator spectrum from the
 * processor's spectrum builder. The result goes out as CSV on standard output, as a CSV file, or
 * as a PNG drawn by drawSpectrum. Files go through replaceFile, so a failed write leaves an
 * existing target as it was.
 */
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
            // Nine significant digits are enough for any float to read back unchanged, e.g. 0.1f
            // prints as 0.100000001.
            char text[32];
            std::snprintf (text, sizeof (text), "%.9g", double (v));
            return text;
        }

        juce::Result replaceFile (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
        {
            // Writes to a hidden ".NAME.partial" sibling first, with getNonexistentSibling keeping
            // it unique, then renames it over the target.
            const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".partial").getNonexistentSibling (false);
            bool ok = false;

            // The stream is destroyed at the end of this block, so the temporary file is closed
            // before the rename. Both the callback's result and the stream's status must be ok.
            if (auto stream = temporary.createOutputStream())
            {
                ok = write (*stream);
                stream->flush();
                ok = ok && stream->getStatus().wasOk();
            }

            // On any failure the temporary is deleted and the target is left untouched.
            if (! ok || std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            {
                temporary.deleteFile();
                return juce::Result::fail ("cannot write " + target.getFullPathName());
            }

            return juce::Result::ok();
        }

        // Checks only that the parent folder exists and that the target is not a folder; whether
        // it can be written is found out later, in replaceFile.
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
            // The index of each letter equals its semitones above C, and spaces fill the gaps, so
            // E is 4 and F is 5.
            static const juce::String letters ("C D EF G A B");
            auto words = juce::StringArray::fromTokens (text.replaceCharacter (',', ' '), " ", {});
            words.removeEmptyStrings();

            for (const auto& word : words)
            {
                int note = -1;

                // Plain digits are MIDI numbers; "128" gets through here and is rejected by the
                // range check below.
                if (word.containsOnly ("0123456789"))
                    note = word.getIntValue();
                else if (const auto step = letters.indexOfChar (juce::CharacterFunctions::toUpperCase (word[0])); step >= 0 && word[0] != ' ')
                {
                    auto rest = word.substring (1);
                    const auto accidental = rest.startsWithChar ('#') ? 1 : rest.startsWithChar ('b') ? -1
                                                                                                      : 0;
                    rest = rest.substring (accidental != 0 ? 1 : 0);

                    // The octave may have a leading minus and at most two characters. "C3" gives
                    // 12·4+0 = 48, "Bb2" gives 12·3+11−1 = 46, and "C-1" gives 0.
                    if (rest.isNotEmpty() && rest.trimCharactersAtStart ("-").containsOnly ("0123456789") && rest.length() <= 2)
                        note = 12 * (rest.getIntValue() + 1) + step + accidental;
                }

                if (note < 0 || note > 127)
                    return juce::Result::fail ("--chord takes note names such as C3 E3 G3 or MIDI numbers 0 to 127, not " + word);

                // Duplicates are dropped, so "C3 48" holds a single note.
                notes.addIfNotAlreadyThere (note);
            }

            // The count is taken after duplicates are removed; an empty --chord gives zero notes
            // and fails here.
            if (notes.isEmpty() || notes.size() > 8)
                return juce::Result::fail ("--chord takes one to eight notes, not " + juce::String (notes.size()));

            return juce::Result::ok();
        }

        /** What the command was asked for, checked. */
        struct SpectrumRequest
        {
            ProcessorSetup setup;
            // Used when --sample-rate is absent.
            double sampleRate = 48000.0;
            int width = 0, height = 0;
            juce::File output;
            // toStandardOutput is only true for "--csv -".
            bool csv = false, toStandardOutput = false;
            juce::Array<int> chord;
        };

        // Returns success, or the status from fail; usage mistakes carry usageError.
        int parseSpectrumRequest (const juce::StringArray& words, SpectrumRequest& request)
        {
            juce::StringArray valueOptions { "--sample-rate", "--csv", "--png", "--size", "--chord" };
            valueOptions.addArray (ProcessorSetup::valueOptions);
            Arguments args;

            if (auto r = Arguments::parse (words, valueOptions, {}, args); r.failed())
                return fail (r.getErrorMessage(), usageError);

            // Requires exactly one of --csv and --png, and no positional words.
            if (! args.positional.isEmpty() || args.has ("--csv") == args.has ("--png"))
                return fail ("spectrum takes --csv FILE (or -) or --png FILE", usageError);

            const auto cwd = juce::File::getCurrentWorkingDirectory();

            if (auto r = ProcessorSetup::fromArguments (args, cwd, request.setup); r.failed())
                return fail (r.getErrorMessage(), usageError);

            if (args.has ("--sample-rate") && (! parseNumber (args.get ("--sample-rate"), request.sampleRate) || request.sampleRate < SignalSource::minimumSampleRate || request.sampleRate > SignalSource::maximumSampleRate))
                return fail ("--sample-rate takes 8000 to 384000 Hz, not " + args.get ("--sample-rate"));

            // Defaults to 1200x600. The split ignores case, so "800X400" works. With no x at all,
            // the whole text is the width and the height is 0, which fails the minimum.
            const auto sizeText = args.get ("--size", "1200x600");
            request.width = sizeText.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            request.height = sizeText.fromFirstOccurrenceOf ("x", false, true).getIntValue();

            if (! sizeText.containsOnly ("0123456789xX") || request.width < 200 || request.height < 120 || request.width > 8000 || request.height > 8000)
                return fail ("--size takes WIDTHxHEIGHT from 200x120 to 8000x8000 pixels, not " + sizeText);

            request.csv = args.has ("--csv");
            request.toStandardOutput = args.get ("--csv") == "-";
            request.output = cwd.getChildFile (request.csv ? args.get ("--csv") : args.get ("--png"));

            // Writing to standard output skips the folder check.
            if (! request.toStandardOutput)
                if (auto r = checkOutput (request.output); r.failed())
                    return fail (r.getErrorMessage());

            // Checked after checkOutput, so a missing folder is reported before a wrong extension.
            if (args.has ("--png") && ! request.output.hasFileExtension ("png"))
                return fail ("--png needs a file ending in .png, not " + request.output.getFileName());

            if (args.has ("--chord"))
                if (auto r = parseChord (args.get ("--chord"), request.chord); r.failed())
                    return fail (r.getErrorMessage(), usageError);

            return success;
        }

        /** Held as a player would hold them, in Poly: every note adds its series, the lowest sets the base. */
        void holdChord (CorvelProcessor& processor, const juce::Array<int>& chord)
        {
            // Forces tuning on in Poly mode whatever the setup said. It then plays one silent
            // block, with every note-on at sample 0, so the notes are held before the spectrum is
            // read. The block is 2 channels by 512 samples, matching the preparation in
            // runSpectrum.
            processor.setNoteTuningEnabled (true);
            processor.setNoteTuningMode (CorvelProcessor::NoteTuningMode::poly);
            juce::AudioBuffer<float> silence (2, 512);
            silence.clear();
            juce::MidiBuffer notes;

            // A MIDI channel below 1 is sent as channel 1.
            for (const auto note : chord)
                notes.addEvent (juce::MidiMessage::noteOn (juce::jmax (1, processor.getMidiChannel()), note, 0.8f), 0);

            processor.processBlock (silence, notes);
        }

        // One row per slot, from 0 to resonatorCount−1, with every value printed by exact.
        juce::String toCsv (const Spectrum& spectrum)
        {
            juce::String csv ("slot,frequency_hz,gain,decay_s\n");

            for (int k = 0; k < spectrum.resonatorCount; ++k)
            {
                const auto slot = static_cast<size_t> (k);
                csv << k << "," << exact (spectrum.frequencies[slot]) << "," << exact (spectrum.gains[slot]) << "," << exact (spectrum.decayTimes[slot]) << "\n";
            }

            return csv;
        }

        juce::Result writePicture (CorvelProcessor& processor, const Spectrum& spectrum, const SpectrumRequest& request)
        {
            // The title uses the preset name, or "Corvel" without one, then the resonator count
            // and rate, and the chord's names only when a chord was held.
            const auto title = (request.setup.preset.isNotEmpty() ? request.setup.preset : juce::String ("Corvel")) + ": " + juce::String (spectrum.resonatorCount)
                               + " resonators at " + juce::String (request.sampleRate) + " Hz"
                               + (request.chord.isEmpty() ? juce::String() : ", chord " + processor.getTuningChordNames());
            const auto image = drawSpectrum (processor, spectrum, request.width, request.height, title);
            juce::PNGImageFormat png;
            return replaceFile (request.output, [&] (juce::OutputStream& s) { return png.writeImageToStream (image, s); });
        }
    }

    int runSpectrum (const juce::StringArray& words)
    {
        SpectrumRequest request;

        if (auto status = parseSpectrumRequest (words, request); status != success)
            return status;

        CorvelProcessor processor;

        if (auto r = request.setup.applyTo (processor); r.failed())
            return fail (r.getErrorMessage());

        // Stereo in and out with 512-sample blocks. Preparing must come before holdChord, which
        // calls processBlock, and the setup is applied before either.
        processor.setPlayConfigDetails (2, 2, request.sampleRate, 512);
        processor.prepareToPlay (request.sampleRate, 512);

        if (! request.chord.isEmpty())
            holdChord (processor, request.chord);

        // Read after holdChord, so the spectrum includes the held notes.
        const auto spectrum = processor.getSpectrumBuilder().getSpectrum();

        if (request.toStandardOutput)
        {
            // Writing to standard output prints no "wrote" line, so the output holds only the CSV.
            std::cout << toCsv (spectrum) << std::flush;
            return success;
        }

        // The CSV text is built once and captured by value for the callback.
        const auto written = request.csv ? replaceFile (request.output, [csv = toCsv (spectrum)] (juce::OutputStream& s) { return s.writeText (csv, false, false, nullptr); })
                                         : writePicture (processor, spectrum, request);

        if (written.failed())
            return fail (written.getErrorMessage());

        std::cout << "wrote " << request.output.getFullPathName() << " (" << spectrum.resonatorCount << " resonators)" << std::endl;
        return success;
    }
}
