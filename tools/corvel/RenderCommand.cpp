#include "corvel/Commands.h"
#include "corvel/ProcessorSetup.h"
#include "corvel/Progress.h"
#include "corvel/RenderJob.h"

#include <filesystem>
#include <iostream>
#include <thread>

namespace nv::corvel::cli
{
    namespace
    {
        bool samePath (const juce::File& a, const juce::File& b)
        {
            std::error_code error;

            if (a.exists() && b.exists())
                return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);

            return a == b;
        }

        /** A render in flight: its processor lives and dies on the message thread, its loop runs on a worker. */
        struct Running
        {
            std::unique_ptr<CorvelProcessor> processor;
            std::unique_ptr<RenderJob> job;
            std::thread worker;
            std::atomic<bool> finished { false };
            juce::Result result = juce::Result::ok();
        };
    }

    int runRender (const juce::StringArray& words)
    {
        juce::StringArray valueOptions { "--sample-rate", "--bits", "--block", "--tail", "--out-dir", "--format", "--midi", "--note-tuning" };
        valueOptions.addArray (ProcessorSetup::valueOptions);
        Arguments args;

        if (auto parsed = Arguments::parse (words, valueOptions, { "--mono-to-stereo", "--quiet" }, args); parsed.failed())
            return fail (parsed.getErrorMessage(), usageError);

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const bool toFolder = args.has ("--out-dir");

        if (args.positional.isEmpty() || (! toFolder && args.positional.size() != 2))
            return fail ("render takes INPUT OUTPUT, or INPUT... --out-dir DIR", usageError);

        ProcessorSetup setup;

        if (auto r = ProcessorSetup::fromArguments (args, cwd, setup); r.failed())
            return fail (r.getErrorMessage(), usageError);

        double generatorRate = 48000.0;
        double blockValue = 512.0;

        if (args.has ("--sample-rate") && (! parseNumber (args.get ("--sample-rate"), generatorRate) || generatorRate < SignalSource::minimumSampleRate || generatorRate > SignalSource::maximumSampleRate))
            return fail ("--sample-rate takes 8000 to 384000 Hz, not " + args.get ("--sample-rate"));

        if (args.has ("--block") && (! parseNumber (args.get ("--block"), blockValue) || blockValue != std::floor (blockValue) || blockValue < 1 || blockValue > 65536))
            return fail ("--block takes a whole number of samples from 1 to 65536, not " + args.get ("--block"));

        // One processor is built first so that presets, states, curves and values are checked before anything is written.
        auto first = std::make_unique<CorvelProcessor>();

        if (auto r = setup.applyTo (*first); r.failed())
            return fail (r.getErrorMessage());

        RenderJob::Settings settings;
        settings.blockSize = static_cast<int> (blockValue);
        settings.monoToStereo = args.has ("--mono-to-stereo");

        if (auto r = TailLength::parse (args.get ("--tail", "4"), first->getTailLengthSeconds(), settings.tail); r.failed())
            return fail (r.getErrorMessage());

        if (args.has ("--midi"))
        {
            MidiEvents events;

            if (auto r = MidiEvents::read (cwd.getChildFile (args.get ("--midi")), events); r.failed())
                return fail (r.getErrorMessage());

            settings.midi = std::move (events);
        }

        if (args.has ("--note-tuning"))
        {
            const auto mode = args.get ("--note-tuning");

            if (! args.has ("--midi"))
                return fail ("--note-tuning chooses how the notes of --midi FILE tune; give the file too", usageError);

            if (mode != "mono" && mode != "poly")
                return fail ("--note-tuning takes mono or poly, not " + mode);

            settings.noteTuningMode = mode == "poly" ? CorvelProcessor::NoteTuningMode::poly : CorvelProcessor::NoteTuningMode::mono;
        }

        const auto inputs = toFolder ? args.positional : juce::StringArray (args.positional[0]);
        const auto folder = cwd.getChildFile (args.get ("--out-dir"));

        if (toFolder && ! folder.isDirectory())
            return fail ("the output folder " + folder.getFullPathName() + " does not exist");

        OutputFormat folderFormat;

        if (toFolder)
        {
            if (auto r = OutputFormat::fromExtension ("." + args.get ("--format", "wav"), folderFormat); r.failed())
                return fail (r.getErrorMessage());
        }
        else if (args.has ("--format"))
        {
            return fail ("--format names the outputs' type with --out-dir; otherwise the output's extension does", usageError);
        }

        std::vector<std::unique_ptr<SignalSource>> sources;
        juce::Array<juce::File> outputs;

        for (const auto& input : inputs)
        {
            std::unique_ptr<SignalSource> source;

            if (auto r = SignalSource::open (input, cwd, generatorRate, source); r.failed())
                return fail (r.getErrorMessage());

            const auto output = toFolder ? folder.getChildFile (source->getStem() + folderFormat.extension()) : cwd.getChildFile (args.positional[1]);

            if (outputs.contains (output))
                return fail ("two inputs would both write " + output.getFullPathName());

            sources.push_back (std::move (source));
            outputs.add (output);
        }

        for (size_t i = 0; i < sources.size(); ++i)
        {
            const auto& output = outputs.getReference (static_cast<int> (i));

            for (const auto& source : sources)
                if (source->getFile() != juce::File() && samePath (source->getFile(), output))
                    return fail ("the output " + output.getFullPathName() + " is an input");

            if (! output.getParentDirectory().isDirectory())
                return fail ("the output folder " + output.getParentDirectory().getFullPathName() + " does not exist");

            if (output.isDirectory())
                return fail ("the output " + output.getFullPathName() + " is a folder");

            OutputFormat format;

            if (auto r = OutputFormat::choose (output, args.get ("--bits", "24"), format); r.failed())
                return fail (r.getErrorMessage());
        }

        const auto workers = static_cast<size_t> (juce::jlimit (1, static_cast<int> (sources.size()), static_cast<int> (std::thread::hardware_concurrency())));
        const bool quiet = args.has ("--quiet");
        Progress progress (! quiet);
        std::vector<std::unique_ptr<Running>> running;
        size_t next = 0;
        juce::int64 completed = 0;
        bool anyFailed = false;
        auto& cancelled = cancellationFlag();

        while (next < sources.size() || ! running.empty())
        {
            while (running.size() < workers && next < sources.size() && ! cancelled.load())
            {
                auto r = std::make_unique<Running>();
                r->processor = first != nullptr ? std::move (first) : std::make_unique<CorvelProcessor>();

                if (auto applied = setup.applyTo (*r->processor); applied.failed())
                    return fail (applied.getErrorMessage());

                auto jobSettings = settings;
                jobSettings.output = outputs.getReference (static_cast<int> (next));
                OutputFormat::choose (jobSettings.output, args.get ("--bits", "24"), jobSettings.format);
                r->job = std::make_unique<RenderJob> (*r->processor, std::move (sources[next]), jobSettings);
                r->job->prepare();
                r->worker = std::thread ([job = r.get(), &cancelled] {
                    job->result = job->job->run (cancelled);
                    job->finished.store (true);
                });
                running.push_back (std::move (r));
                ++next;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (20));

            for (auto it = running.begin(); it != running.end();)
            {
                auto& r = **it;

                if (! r.finished.load())
                {
                    ++it;
                    continue;
                }

                r.worker.join();
                progress.clear();
                completed += r.job->getProgress();

                if (r.result.wasOk())
                    std::cout << r.job->describeResult() << std::endl;
                else if (! cancelled.load())
                    anyFailed = fail (r.result.getErrorMessage()) != success;

                it = running.erase (it); // the processor is destroyed here, on the message thread
            }

            juce::int64 done = completed, total = completed;

            for (size_t i = next; i < sources.size(); ++i)
                total += sources[i]->getLength();

            for (const auto& r : running)
            {
                done += r->job->getProgress();
                total += juce::jmax (r->job->getExpectedLength(), r->job->getProgress());
            }

            if (! cancelled.load())
                progress.update (done, total);
        }

        if (cancelled.load())
            return fail ("interrupted; no output was finished from the renders in progress", interrupted);

        return anyFailed ? failure : success;
    }
}
