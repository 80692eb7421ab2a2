/*
 * Checks the options, then opens the input at the requested sample rate and optionally computes
 * one gain that brings its peak to a given level. It takes the factory preset list from a
 * short-lived processor, then loads each preset into its own new processor and measures the
 * render. In text mode rows are printed as each preset is measured; otherwise they are gathered
 * into one JSON object with the median at the end.
 */
#include "corvel/Arguments.h"
#include "corvel/Commands.h"
#include "corvel/Loudness.h"
#include "corvel/SignalSource.h"
#include "processor/CorvelProcessor.h"

#include <algorithm>
#include <iostream>

namespace nv::corvel::cli
{
    // Every factory preset over one input: how loud each sounds (integrated loudness of the first seconds of its
    // output, tail included) and how high it peaks, with the library's median.
    int runLoudness (const juce::StringArray& words)
    {
        Arguments args;

        if (auto r = Arguments::parse (words, { "--seconds", "--input-peak", "--sample-rate" }, { "--json" }, args); r.failed())
            return fail (r.getErrorMessage(), usageError);

        if (args.positional.size() != 1)
            return fail ("loudness takes one INPUT", usageError);

        double seconds = 2.0, rate = 48000.0, inputPeak = 0.0;

        // The defaults are two seconds at 48000 Hz. The lower limit of half a second stays above
        // the 400 ms the meter needs before it can gate.
        if (! parseNumber (args.get ("--seconds", "2"), seconds) || seconds < 0.5 || seconds > 600.0)
            return fail ("--seconds takes 0.5 to 600", usageError);

        if (! parseNumber (args.get ("--sample-rate", "48000"), rate))
            return fail ("--sample-rate takes a number of hertz", usageError);

        // The input peak is checked only when it is given, and must lie from -60 to 0 dBFS.
        if (args.has ("--input-peak") && (! parseNumber (args.get ("--input-peak"), inputPeak) || inputPeak > 0.0 || inputPeak < -60.0))
            return fail ("--input-peak takes dBFS from -60 to 0", usageError);

        std::unique_ptr<SignalSource> source;

        if (auto opened = SignalSource::open (args.positional[0], juce::File::getCurrentWorkingDirectory(), rate, source); opened.failed())
            return fail (opened.getErrorMessage());

        const auto gain = args.has ("--input-peak") ? gainForPeak (*source, inputPeak) : 1.0f;
        juce::StringArray presets;
        {
            CorvelProcessor lister;
            presets = lister.getPresetManager().getFactoryPresets();
        }

        // Returning here also keeps the median below from indexing an empty list.
        if (presets.isEmpty())
            return fail ("no factory presets found (make install-content puts them in place)");

        juce::Array<juce::var> rows;
        std::vector<double> levels;

        for (const auto& path : presets)
        {
            // Cancellation is checked between presets, and rows already printed stay printed.
            if (cancellationFlag().load())
                return interrupted;

            // A new processor for each preset keeps state from carrying over from the previous
            // preset.
            CorvelProcessor processor;

            if (! processor.getPresetManager().loadPresetFile (juce::File (path), nullptr))
                return fail ("cannot load " + path);

            const auto measured = measureRender (processor, *source, seconds, gain);
            const juce::File file (path);
            const auto name = file.getParentDirectory().getFileName() + "/" + file.getFileNameWithoutExtension();
            const auto peakDb = measured.peak > 0.0f ? juce::Decibels::gainToDecibels (measured.peak) : -HUGE_VALF;
            levels.push_back (measured.lufs);

            auto* row = new juce::DynamicObject();
            row->setProperty ("preset", name);
            // Non-finite values become empty vars, which the JSON output shows as null.
            row->setProperty ("lufs", std::isfinite (measured.lufs) ? juce::var (measured.lufs) : juce::var());
            row->setProperty ("peak", std::isfinite (peakDb) ? juce::var (peakDb) : juce::var());
            rows.add (juce::var (row));

            if (! args.has ("--json"))
                std::cout << LoudnessMeter::describe (measured.lufs).paddedLeft (' ', 12) << "  peak "
                          << (std::isfinite (peakDb) ? juce::String (peakDb, 1) : juce::String ("-inf")).paddedLeft (' ', 6) << " dBFS  " << name << "\n";
        }

        std::sort (levels.begin(), levels.end());
        // The median comes from the sorted levels. Four levels of -30, -20, -18 and -12 give (-20
        // + -18) / 2 = -19, and an odd count takes the middle level. Silent presets sort first as
        // minus infinity.
        const auto median = levels.size() % 2 == 1 ? levels[levels.size() / 2] : 0.5 * (levels[levels.size() / 2 - 1] + levels[levels.size() / 2]);

        if (args.has ("--json"))
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("median", median);
            o->setProperty ("presets", rows);
            std::cout << juce::JSON::toString (juce::var (o)).toStdString() << std::endl;
        }
        else
        {
            // After sorting, front and back hold the quietest and loudest levels.
            std::cout << "median " << LoudnessMeter::describe (median) << ", from " << LoudnessMeter::describe (levels.front()) << " to "
                      << LoudnessMeter::describe (levels.back()) << "\n";
        }

        return success;
    }
}
