/*
 * Implements the fit command: it analyses a recording for resonant modes, writes them as a preset
 * on top of the init settings, and reports how well that preset's impulse response matches the
 * recording. runFit runs fixed steps in order: parse arguments, open and check the recording,
 * check the preset name and output paths, read and analyse the audio, then write the preset and
 * the optional modes table. After that it reloads the written file into a second processor,
 * optionally draws a PNG, and prints text or JSON. Each step either returns success or prints its
 * refusal and returns a status, and runFit returns the first status that is not success.
 */
#include "corvel/Commands.h"
#include "corvel/SignalSource.h"
#include "corvel/SpectrumPlot.h"
#include "dsp/ModeFinder.h"
#include "framework/utils/SafeXml.h"
#include "processor/CorvelProcessor.h"
#include "processor/FitFigures.h"
#include "processor/RecordingFit.h"

#include <iostream>

namespace nv::corvel::cli
{
    namespace
    {
        juce::String fixed (double v, int decimals) { return juce::String (v, decimals); }

        // Gain as dB to one decimal, floored at -200 dB for silence instead of minus infinity; 0.5
        // gives "-6.0".
        juce::String levelDb (double level) { return fixed (juce::Decibels::gainToDecibels (level, -200.0), 1); }

        /** The init preset's settings, or the parameters' defaults and flat curves when it is not installed. The user's
            default preset, which a new processor loads, must not leak into the fit. */
        void resetToInit (CorvelProcessor& processor)
        {
            auto& presets = processor.getPresetManager();

            if (const auto init = presets.getInitPreset(); presets.isValidPresetFile (init))
                if (const auto xml = skelda::parseXmlFile (init))
                {
                    // The early return skips the fallback below, so the curves come from the init
                    // preset as well.
                    presets.loadFromXml (*xml, {});
                    return;
                }

            auto& set = processor.getParamSet();

            // Only parameters saved in state are reset; the others keep the value the new
            // processor gave them.
            for (int i = 0; i < set.size(); ++i)
                if (auto* p = set.getParam (i); p->savedInState)
                    p->setValue (skelda::Param::fromState, nullptr, p->defaultValue);

            auto& builder = processor.getSpectrumBuilder();

            // Each of the three curves becomes a two-point straight line at 0.5 across the whole
            // range.
            for (auto* f : { &builder.getDensityFunction(), &builder.getDecayFunction(), &builder.getAmplitudeFunction() })
            {
                juce::Array<skelda::SkeldaFunction::Point> flat;
                flat.add ({ 0.0f, 0.5f, 0.0f });
                flat.add ({ 1.0f, 0.5f, 0.0f });
                f->restorePoints (flat);
            }
        }

        juce::String modesCsv (const std::vector<Mode>& modes)
        {
            // A header row, then one row per mode, with frequency to 3 decimals, decay to 4 and
            // level in dB to 1, e.g. "440.000,1.2500,-12.3".
            juce::String text ("frequency_hz,decay_s,level_db\n");

            for (const auto& m : modes)
                text << fixed (m.frequency, 3) << "," << fixed (m.decayTime, 4) << "," << levelDb (m.level) << "\n";

            return text;
        }

        juce::var toJson (const FittedSound& fit, const FitFigures& figures, const juce::File& output)
        {
            // Each DynamicObject is wrapped in a var, which owns it, so none is deleted here.
            auto* root = new juce::DynamicObject();
            juce::Array<juce::var> modes, bands, decays;

            for (const auto& m : fit.modes)
            {
                auto* o = new juce::DynamicObject();
                o->setProperty ("frequency", m.frequency);
                o->setProperty ("decayTime", m.decayTime);
                // JSON keeps full precision, unlike the rounded text report; levels use the same
                // -200 dB floor.
                o->setProperty ("levelDb", juce::Decibels::gainToDecibels (m.level, -200.0));
                modes.add (o);
            }

            for (const auto& b : figures.bands)
            {
                auto* o = new juce::DynamicObject();
                o->setProperty ("centre", b.centre);
                o->setProperty ("originalDb", b.originalDb);
                o->setProperty ("fittedDb", b.fittedDb);
                bands.add (o);
            }

            for (const auto& d : figures.decays)
            {
                auto* o = new juce::DynamicObject();
                o->setProperty ("centre", d.centre);
                o->setProperty ("original", d.original);
                o->setProperty ("fitted", d.fitted);
                decays.add (o);
            }

            // The absolute path actually written, which differs from the given word when a folder
            // was named.
            root->setProperty ("preset", output.getFullPathName());
            root->setProperty ("name", fit.name);
            root->setProperty ("modes", modes);
            root->setProperty ("resonatorCount", fit.resonatorCount);
            root->setProperty ("masterDecay", fit.masterDecay);
            root->setProperty ("constraintActive", fit.constraintOn);
            root->setProperty ("baseFreq", fit.baseFrequency);
            root->setProperty ("inharmonicity", fit.inharmonicity);
            root->setProperty ("bands", bands);
            root->setProperty ("medianBandDifferenceDb", figures.medianBandDifferenceDb);
            root->setProperty ("decays", decays);
            root->setProperty ("medianDecayDifference", figures.medianDecayDifference);
            return juce::var (root);
        }

        void printText (const FittedSound& fit, const FitFigures& figures, const juce::File& output)
        {
            std::cout << "modes found: " << fit.modes.size() << "\n  frequency Hz   T60 s  level dB\n";

            for (const auto& m : fit.modes)
                std::cout << "  " << fixed (m.frequency, 2).paddedLeft (' ', 12) << fixed (m.decayTime, 3).paddedLeft (' ', 8)
                          << levelDb (m.level).paddedLeft (' ', 10) << "\n";

            std::cout << "fit: " << fit.resonatorCount << " resonators, master decay " << fixed (fit.masterDecay, 2) << " s, constraint ";

            if (fit.constraintOn)
                std::cout << "on (base " << fixed (fit.baseFrequency, 2) << " Hz, inharmonicity " << fixed (fit.inharmonicity, 3) << ")\n";
            else
                std::cout << "off\n";

            std::cout << "band energy, third octaves holding 1 % of the energy or more (dB of the whole):\n"
                      << "  centre Hz  recording  fitted  difference\n";

            for (const auto& b : figures.bands)
                std::cout << "  " << juce::String (juce::roundToInt (b.centre)).paddedLeft (' ', 9) << fixed (b.originalDb, 1).paddedLeft (' ', 11)
                          << fixed (b.fittedDb, 1).paddedLeft (' ', 8) << fixed (b.fittedDb - b.originalDb, 1).paddedLeft (' ', 12) << "\n";

            std::cout << "  median difference " << fixed (figures.medianBandDifferenceDb, 2) << " dB\n"
                      << "T30 per octave band (s; - where too quiet to measure):\n  centre Hz  recording  fitted\n";

            // A T30 of zero or less marks a band too quiet to measure and prints as "-".
            const auto seconds = [] (double t) { return t > 0.0 ? fixed (t, 3) : juce::String ("-"); };

            for (const auto& d : figures.decays)
                std::cout << "  " << juce::String (juce::roundToInt (d.centre)).paddedLeft (' ', 9) << seconds (d.original).paddedLeft (' ', 11)
                          << seconds (d.fitted).paddedLeft (' ', 8) << "\n";

            // The decay median is a ratio shown as a percentage: 0.125 prints "12.5 %".
            std::cout << "  median difference " << fixed (100.0 * figures.medianDecayDifference, 1) << " %\n"
                      << "wrote " << output.getFullPathName() << std::endl;
        }

        /** The preset the fit writes, and the modes' table and the spectra's picture, none unless asked for. */
        struct FitOutputs
        {
            juce::File preset, csv, png;
        };

        /** The recording against the written preset's own impulse response, both from the recording's onset. */
        struct Comparison
        {
            juce::AudioBuffer<float> original, response;
            FitFigures figures;
        };

        // Each step returns an exit status, success to go on, and prints its refusal where it finds it; the steps run
        // in a fixed order, so a command line with several mistakes always names the same one first.

        int parseFitArguments (const juce::StringArray& words, Arguments& args, RecordingFit::Options& options)
        {
            // --json is the only flag; a repeated valued option keeps every value, but only the
            // last one is read.
            if (auto parsed = Arguments::parse (words, { "--name", "--count", "--modes-csv", "--png" }, { "--json" }, args); parsed.failed())
                return fail (parsed.getErrorMessage(), usageError);

            // Exactly the recording and the output are required; any other count is a usage error.
            if (args.positional.size() != 2)
                return fail ("fit takes RECORDING OUT.nvpreset (or a folder for OUT)", usageError);

            // Unlike the two refusals above, this one exits with failure (1) and not usageError;
            // without --count the default in options stays.
            if (auto r = args.getWholeNumber ("--count", "resonators", 10, maxResonatorCount, options.resonatorCount); r.failed())
                return fail (r.getErrorMessage());

            return success;
        }

        int openRecording (const juce::String& input, const juce::File& cwd, std::unique_ptr<SignalSource>& source)
        {
            if (auto r = SignalSource::open (input, cwd, 48000.0, source); r.failed())
                return fail (r.getErrorMessage());

            // Generated signals open here but are refused, since the fit needs a recorded file.
            if (source->isGenerated())
                return fail ("fit reads a recording, not a generated signal: give a WAV, AIFF or FLAC file");

            // The duration in seconds (4,800,000 samples at 48 kHz is 100 s) is checked against
            // the analysis limit before any audio is read.
            const auto seconds = (double) source->getLength() / source->getSampleRate();

            if (seconds > RecordingFit::maximumSeconds)
                return fail (source->getFile().getFileName() + " is too long to fit (" + juce::String (seconds, 1) + " s; at most "
                             + juce::String (RecordingFit::maximumSeconds, 0) + " s)");

            return success;
        }

        /** Checked before the analysis, which takes a while; given a folder, the preset file takes the preset's name. */
        int chooseOutputs (const Arguments& args, const juce::File& cwd, const juce::String& name, const juce::String& extension, FitOutputs& outputs)
        {
            // Relative paths resolve against the working directory; for a folder "presets" and the
            // name "Bell", the preset becomes presets/Bell plus the preset extension.
            auto output = cwd.getChildFile (args.positional[1]);

            if (output.isDirectory())
                output = output.getChildFile (name + extension);

            // A path to a folder that does not exist is not a directory, so it must carry the
            // extension and is refused here.
            if (! output.hasFileExtension (extension))
                return fail ("the output " + output.getFullPathName() + " must end in " + extension + ", or be a folder");

            if (! output.getParentDirectory().isDirectory())
                return fail ("the output folder " + output.getParentDirectory().getFullPathName() + " does not exist");

            // An empty juce::File means the table was not asked for; writeFit tests for that.
            const auto csv = args.has ("--modes-csv") ? cwd.getChildFile (args.get ("--modes-csv")) : juce::File();

            // The table may have any extension, unlike the PNG below.
            if (csv != juce::File() && (csv.isDirectory() || ! csv.getParentDirectory().isDirectory()))
                return fail ("cannot write the modes to " + csv.getFullPathName());

            const auto png = args.has ("--png") ? cwd.getChildFile (args.get ("--png")) : juce::File();

            if (png != juce::File() && (! png.hasFileExtension ("png") || png.isDirectory() || ! png.getParentDirectory().isDirectory()))
                return fail ("--png needs a file ending in .png in an existing folder, not " + png.getFullPathName());

            outputs = { output, csv, png };
            return success;
        }

        /** Read whole as the analysis wants it: at most a few times the samples it looks at after the onset. */
        juce::AudioBuffer<float> readRecording (SignalSource& source)
        {
            // Caps the read at four times the analysis window, so a long recording is not loaded
            // whole; a shorter source is read whole.
            const auto length = (int) juce::jmin (source.getLength(), (juce::int64) ModeFinder::maximumAnalysedSamples * 4);
            juce::AudioBuffer<float> recording (source.getNumChannels(), juce::jmax (0, length));
            // Cleared so that any part the source leaves unfilled is silent.
            recording.clear();

            if (length > 0)
                source.read (recording.getArrayOfWritePointers(), 0, length);

            return recording;
        }

        int fitRecording (const juce::AudioBuffer<float>& recording, double rate, const RecordingFit::Options& options, const juce::File& file, FittedSound& fit)
        {
            // The flag lets the analysis stop early; a failure while the flag is set is reported
            // as an interruption with status 130 and not as a fitting error.
            if (auto r = RecordingFit::analyse (recording, rate, options, fit, &cancellationFlag()); r.failed())
            {
                if (cancellationFlag().load())
                    return fail ("interrupted; nothing was written", interrupted);

                return fail ("cannot fit " + file.getFileName() + ": " + r.getErrorMessage());
            }

            return success;
        }

        /** The fit over the init preset, written; the modes' table first, and removed again if the preset fails. */
        int writeFit (CorvelProcessor& processor, const FittedSound& fit, const FitOutputs& outputs)
        {
            // Resetting first keeps the default preset that a new processor loads out of the
            // written file; the fit is applied on top of the reset.
            resetToInit (processor);
            RecordingFit::apply (fit, processor);
            processor.getPresetManager().setDescription ("Fitted to the recording " + fit.name);

            // The table is written before the preset, so a failed preset write can delete it and
            // leave neither file.
            if (outputs.csv != juce::File() && ! outputs.csv.replaceWithText (modesCsv (fit.modes)))
                return fail ("cannot write the modes to " + outputs.csv.getFullPathName());

            if (auto written = processor.getPresetManager().writePresetFile (outputs.preset); written.failed())
            {
                if (outputs.csv != juce::File())
                    outputs.csv.deleteFile();

                return fail (written.getErrorMessage());
            }

            return success;
        }

        /** The preset as written, read back into a processor of its own, so the figures show what a user will load. */
        Comparison compareWithPreset (const juce::AudioBuffer<float>& recording, double rate, const juce::File& preset)
        {
            // The comparison starts at the detected onset and runs to the end, capped at
            // FitFigures::maximumSamples: an onset at 1000 in 50000 samples leaves 49000 when that
            // is under the cap.
            const auto onset = ModeFinder::findOnset (recording);
            const auto compared = juce::jmin (FitFigures::maximumSamples, recording.getNumSamples() - onset);
            juce::AudioBuffer<float> original (recording.getNumChannels(), compared);

            for (int ch = 0; ch < recording.getNumChannels(); ++ch)
                original.copyFrom (ch, 0, recording, ch, onset, compared);

            // A processor of its own, so the figures reflect the file on disk and not the state
            // left in the first processor.
            auto check = std::make_unique<CorvelProcessor>();

            if (const auto xml = skelda::parseXmlFile (preset))
                check->getPresetManager().loadFromXml (*xml, {});

            // Rendered at the recording's rate and length so the two buffers line up for compare.
            auto response = FitFigures::renderImpulseResponse (*check, rate, compared);
            auto figures = FitFigures::compare (original, response, rate);
            return { std::move (original), std::move (response), std::move (figures) };
        }

        int drawComparison (const Comparison& comparison, double rate, const juce::File& recordingFile, const juce::File& png)
        {
            // 1200 by 600 pixels, with each spectrum labelled by its source.
            const auto image = drawSpectraCompared ({ comparison.original, rate, "recording" }, { comparison.response, rate, "Corvel, fitted" }, 1200, 600,
                                                    "Spectrum of " + recordingFile.getFileName() + " and of the fitted preset's impulse response");
            juce::MemoryOutputStream encoded;

            // Failing to encode and failing to write give the same refusal; the preset is already
            // written by then and stays.
            if (! juce::PNGImageFormat().writeImageToStream (image, encoded) || ! png.replaceWithData (encoded.getData(), encoded.getDataSize()))
                return fail ("cannot write " + png.getFullPathName());

            return success;
        }
    } // namespace

    int runFit (const juce::StringArray& words)
    {
        Arguments args;
        RecordingFit::Options options;

        if (auto status = parseFitArguments (words, args, options); status != success)
            return status;

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        std::unique_ptr<SignalSource> source;

        if (auto status = openRecording (args.positional[0], cwd, source); status != success)
            return status;

        // The default name is the recording's stem (bell.wav gives "bell"). It is checked before
        // the outputs are chosen because a folder output uses it as the file name.
        const auto name = args.get ("--name", source->getStem());

        if (auto checked = skelda::PresetFileManager::checkPresetName (name); checked.failed())
            return fail ("the preset name " + name + " is refused: " + checked.getErrorMessage());

        // Created before the analysis because chooseOutputs needs its preset extension; writeFit
        // later applies the fit to this same processor.
        auto processor = std::make_unique<CorvelProcessor>();
        FitOutputs outputs;

        if (auto status = chooseOutputs (args, cwd, name, processor->getPresetManager().getExtension(), outputs); status != success)
            return status;

        // The recording's own rate drives both the analysis and the impulse-response render.
        const auto rate = source->getSampleRate();
        const auto recording = readRecording (*source);
        FittedSound fit;
        fit.name = name;

        if (auto status = fitRecording (recording, rate, options, source->getFile(), fit); status != success)
            return status;

        if (auto status = writeFit (*processor, fit, outputs); status != success)
            return status;

        // Runs only after the preset is on disk, because it reads the file back.
        const auto comparison = compareWithPreset (recording, rate, outputs.preset);

        if (outputs.png != juce::File())
            if (auto status = drawComparison (comparison, rate, source->getFile(), outputs.png); status != success)
                return status;

        // The JSON goes out as a single line; either form of the report goes to standard output,
        // and refusals went to standard error.
        if (args.has ("--json"))
            std::cout << juce::JSON::toString (toJson (fit, comparison.figures, outputs.preset)).toStdString() << std::endl;
        else
            printText (fit, comparison.figures, outputs.preset);

        return success;
    }
}
