/*
 * Runs the render command. It checks the whole command line and builds one processor to test the
 * preset, state, curves and values. It opens every input, plans an output for each, and refuses
 * clashing or unwritable outputs before anything is written. RenderQueue then runs one RenderJob
 * per input on worker threads, each job with its own processor, with no more workers than there
 * are cores or inputs. The message thread creates and destroys processors, polls every 20 ms for
 * finished jobs, prints their results and redraws the progress bar. Workers only run the job loop
 * and watch the shared cancellation flag.
 */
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
        // When both files exist, filesystem equivalence also matches two different paths that
        // reach the same file, such as through a link. Otherwise only equal juce::File paths
        // match. The error_code overload does not throw, and an error counts as not the same.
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
            // Owned by the entry so that it outlives the worker thread that processes with it;
            // entries are erased only after their worker is joined.
            std::unique_ptr<CorvelProcessor> processor;
            std::unique_ptr<RenderJob> job;
            std::thread worker;
            // Stored by the worker as its last step, after result, so the message thread reads
            // result only once this reads true.
            std::atomic<bool> finished { false };
            juce::Result result = juce::Result::ok();
        };

        /** Every input opened, each with the file it writes. */
        struct RenderPlan
        {
            std::vector<std::unique_ptr<SignalSource>> sources;
            // Parallel to sources: outputs[i] is written from sources[i]. The sources are moved
            // out one by one as their jobs start.
            juce::Array<juce::File> outputs;
        };

        // Each step returns an exit status, success to go on, and prints its refusal where it finds it; the steps run
        // in a fixed order, so a command line with several mistakes always names the same one first.

        int parseRenderArguments (const juce::StringArray& words, Arguments& args)
        {
            juce::StringArray valueOptions { "--sample-rate", "--bits", "--block", "--tail", "--out-dir", "--format", "--midi", "--note-tuning" };
            // The setup's options are merged in so that a single parse accepts both the render
            // options and --preset, --state, --curve and --set.
            valueOptions.addArray (ProcessorSetup::valueOptions);

            if (auto parsed = Arguments::parse (words, valueOptions, { "--mono-to-stereo", "--quiet" }, args); parsed.failed())
                return fail (parsed.getErrorMessage(), usageError);

            // Without --out-dir exactly two positionals, INPUT and OUTPUT, are required; with it
            // any number of inputs from one upwards are accepted.
            if (args.positional.isEmpty() || (! args.has ("--out-dir") && args.positional.size() != 2))
                return fail ("render takes INPUT OUTPUT, or INPUT... --out-dir DIR", usageError);

            return success;
        }

        int readSampleRateAndBlock (const Arguments& args, double& generatorRate, int& blockSize)
        {
            // Checked only when given; otherwise the caller's 48000 stands. The refusal quotes the
            // raw text, so a non-number is shown as typed.
            if (args.has ("--sample-rate") && (! parseNumber (args.get ("--sample-rate"), generatorRate) || generatorRate < SignalSource::minimumSampleRate || generatorRate > SignalSource::maximumSampleRate))
                return fail ("--sample-rate takes 8000 to 384000 Hz, not " + args.get ("--sample-rate"));

            if (auto r = args.getWholeNumber ("--block", "samples", 1, 65536, blockSize); r.failed())
                return fail (r.getErrorMessage());

            return success;
        }

        /** --midi FILE's notes, and --note-tuning, which means nothing without them. */
        int readNotes (const Arguments& args, const juce::File& cwd, RenderJob::Settings& settings)
        {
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

                // Reached only after any --midi file has been read, so a bad MIDI file is reported
                // before this.
                if (! args.has ("--midi"))
                    return fail ("--note-tuning chooses how the notes of --midi FILE tune; give the file too", usageError);

                if (mode != "mono" && mode != "poly")
                    return fail ("--note-tuning takes mono or poly, not " + mode);

                settings.noteTuningMode = mode == "poly" ? CorvelProcessor::NoteTuningMode::poly : CorvelProcessor::NoteTuningMode::mono;
            }

            return success;
        }

        /** Everything every job shares but its output; the tail is checked against the processor's longest. */
        int readJobSettings (const Arguments& args, const juce::File& cwd, int blockSize, double longestTail, RenderJob::Settings& settings)
        {
            settings.blockSize = blockSize;
            settings.monoToStereo = args.has ("--mono-to-stereo");

            // Without --tail the tail is 4 seconds. The limit is the longest tail of the processor
            // that was set up first.
            if (auto r = TailLength::parse (args.get ("--tail", "4"), longestTail, settings.tail); r.failed())
                return fail (r.getErrorMessage());

            return readNotes (args, cwd, settings);
        }

        /** Opens the inputs and names their outputs: after each input in --out-dir, or the one OUTPUT given. */
        int openInputs (const Arguments& args, const juce::File& cwd, double generatorRate, RenderPlan& plan)
        {
            const bool toFolder = args.has ("--out-dir");
            // Without --out-dir only the first positional is an input, and the second names the
            // output.
            const auto inputs = toFolder ? args.positional : juce::StringArray (args.positional[0]);
            const auto folder = cwd.getChildFile (args.get ("--out-dir"));

            if (toFolder && ! folder.isDirectory())
                return fail ("the output folder " + folder.getFullPathName() + " does not exist");

            OutputFormat folderFormat;

            if (toFolder)
            {
                // The option is prefixed with a dot and looked up as an extension, so --format
                // flac is read as .flac; the default is wav.
                if (auto r = OutputFormat::fromExtension ("." + args.get ("--format", "wav"), folderFormat); r.failed())
                    return fail (r.getErrorMessage());
            }
            else if (args.has ("--format"))
            {
                return fail ("--format names the outputs' type with --out-dir; otherwise the output's extension does", usageError);
            }

            for (const auto& input : inputs)
            {
                std::unique_ptr<SignalSource> source;

                if (auto r = SignalSource::open (input, cwd, generatorRate, source); r.failed())
                    return fail (r.getErrorMessage());

                // In folder mode each name comes from the source's stem, so two inputs with the
                // same stem from different folders map to one output and are refused just below.
                const auto output = toFolder ? folder.getChildFile (source->getStem() + folderFormat.extension()) : cwd.getChildFile (args.positional[1]);

                if (plan.outputs.contains (output))
                    return fail ("two inputs would both write " + output.getFullPathName());

                plan.sources.push_back (std::move (source));
                plan.outputs.add (output);
            }

            return success;
        }

        /** Refuses an output that is an input, lies in no folder, is a folder, or has no type to write. */
        int checkOutputs (const RenderPlan& plan, const juce::String& bits)
        {
            for (const auto& output : plan.outputs)
            {
                for (const auto& source : plan.sources)
                    if (source->getFile() != juce::File() && samePath (source->getFile(), output))
                        return fail ("the output " + output.getFullPathName() + " is an input");

                if (! output.getParentDirectory().isDirectory())
                    return fail ("the output folder " + output.getParentDirectory().getFullPathName() + " does not exist");

                if (output.isDirectory())
                    return fail ("the output " + output.getFullPathName() + " is a folder");

                OutputFormat format;

                // Chosen here only to refuse an unknown extension or bit depth before any render
                // starts; startNext chooses the format again for each job.
                if (auto r = OutputFormat::choose (output, bits, format); r.failed())
                    return fail (r.getErrorMessage());
            }

            return success;
        }

        /** Runs the planned renders, as many at a time as there are cores, printing each result as it finishes and
            the progress in between. Processors are made and destroyed here, on the message thread. */
        class RenderQueue
        {
        public:
            RenderQueue (const ProcessorSetup& setupToApply, const RenderJob::Settings& jobSettings, const juce::String& bitsText,
                         RenderPlan& renders, std::unique_ptr<CorvelProcessor> firstProcessor, bool quiet)
                : setup (setupToApply), settings (jobSettings), bits (bitsText), plan (renders), first (std::move (firstProcessor)),
                  workers (static_cast<size_t> (juce::jlimit (1, static_cast<int> (plan.sources.size()), static_cast<int> (std::thread::hardware_concurrency())))),
                  progress (! quiet)
            {
            }

            ~RenderQueue()
            {
                // A render that failed to start leaves the others running: they end before their processors go.
                for (auto& r : running)
                    if (r->worker.joinable())
                        r->worker.join();
            }

            int run()
            {
                // Jobs start whenever a worker slot is free and no cancellation has been seen;
                // each pass then collects finished jobs and redraws progress.
                while (next < plan.sources.size() || ! running.empty())
                {
                    while (running.size() < workers && next < plan.sources.size() && ! cancelled.load())
                        if (auto status = startNext(); status != success)
                            return status;

                    // Polling every 20 ms bounds how late a finished job is printed; Progress
                    // limits the actual redraws further.
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    collectFinished();

                    if (! cancelled.load())
                        showProgress();
                }

                if (cancelled.load())
                    return fail ("interrupted; no output was finished from the renders in progress", interrupted);

                // One failed render does not stop the others; the failure status is returned once
                // every job has been collected.
                return anyFailed ? failure : success;
            }

        private:
            int startNext()
            {
                auto r = std::make_unique<Running>();
                // The first job reuses the processor built in runRender; later jobs get a fresh
                // one. Each processor gets the setup applied here.
                r->processor = first != nullptr ? std::move (first) : std::make_unique<CorvelProcessor>();

                // Returning here leaves jobs that have already started running; the destructor
                // joins them before their processors are freed.
                if (auto applied = setup.applyTo (*r->processor); applied.failed())
                    return fail (applied.getErrorMessage());

                auto jobSettings = settings;
                jobSettings.output = plan.outputs.getReference (static_cast<int> (next));
                OutputFormat::choose (jobSettings.output, bits, jobSettings.format);
                // Moving the source out leaves sources[next] empty. showProgress reads only from
                // next onward, and next is advanced below, so it never reads a moved-out entry.
                r->job = std::make_unique<RenderJob> (*r->processor, std::move (plan.sources[next]), jobSettings);
                // Runs on the message thread before the worker exists, so the processor's layout
                // and the job's expected length are set before run or getExpectedLength use them.
                r->job->prepare();
                // The lambda holds a raw pointer to the Running entry. It stays valid because the
                // vector moves only the unique_ptr, never the entry, and an entry is erased only
                // after its worker is joined.
                r->worker = std::thread ([job = r.get(), &flag = cancelled] {
                    job->result = job->job->run (flag);
                    job->finished.store (true);
                });
                running.push_back (std::move (r));
                ++next;
                return success;
            }

            void collectFinished()
            {
                for (auto it = running.begin(); it != running.end();)
                {
                    auto& r = **it;

                    if (! r.finished.load())
                    {
                        ++it;
                        continue;
                    }

                    // finished is the worker's last store, so this join returns at once or almost
                    // so.
                    r.worker.join();
                    progress.clear();
                    // Samples of collected jobs are kept in completed so the bar does not fall
                    // back when a job leaves running.
                    completed += r.job->getProgress();

                    if (r.result.wasOk())
                        std::cout << r.job->describeResult() << std::endl;
                    else if (! cancelled.load())
                        anyFailed = fail (r.result.getErrorMessage()) != success;

                    it = running.erase (it); // the processor is destroyed here, on the message thread
                }
            }

            void showProgress()
            {
                // The estimate counts the input lengths of queued sources, without their tails,
                // plus each running job's expected length, raised to its progress if it overruns.
                // For example, 1000 completed, one job at 200 of 500 and one queued source of 300
                // gives 1200 of 1800.
                juce::int64 done = completed, total = completed;

                for (size_t i = next; i < plan.sources.size(); ++i)
                    total += plan.sources[i]->getLength();

                for (const auto& r : running)
                {
                    done += r->job->getProgress();
                    total += juce::jmax (r->job->getExpectedLength(), r->job->getProgress());
                }

                progress.update (done, total);
            }

            const ProcessorSetup& setup;
            const RenderJob::Settings& settings;
            const juce::String bits;
            RenderPlan& plan;
            std::unique_ptr<CorvelProcessor> first;
            const size_t workers;
            Progress progress;
            std::vector<std::unique_ptr<Running>> running;
            size_t next = 0;
            juce::int64 completed = 0;
            bool anyFailed = false;
            // The same flag is passed to every worker's run, so setting it stops all jobs in
            // progress.
            std::atomic<bool>& cancelled = cancellationFlag();
        };
    }

    // Each check returns its own exit status: argument mistakes return usageError, and other
    // refusals use fail's default status.
    int runRender (const juce::StringArray& words)
    {
        Arguments args;

        if (auto status = parseRenderArguments (words, args); status != success)
            return status;

        const auto cwd = juce::File::getCurrentWorkingDirectory();
        ProcessorSetup setup;

        if (auto r = ProcessorSetup::fromArguments (args, cwd, setup); r.failed())
            return fail (r.getErrorMessage(), usageError);

        double generatorRate = 48000.0;
        int blockSize = 512;

        if (auto status = readSampleRateAndBlock (args, generatorRate, blockSize); status != success)
            return status;

        // One processor is built first so that presets, states, curves and values are checked before anything is written.
        auto first = std::make_unique<CorvelProcessor>();

        // A failure here means nothing has been opened or written.
        if (auto r = setup.applyTo (*first); r.failed())
            return fail (r.getErrorMessage());

        RenderJob::Settings settings;

        // The --tail limit comes from the processor after setup has been applied to it.
        if (auto status = readJobSettings (args, cwd, blockSize, first->getTailLengthSeconds(), settings); status != success)
            return status;

        RenderPlan plan;
        // Defaults to 24; each output's format is checked against it in checkOutputs.
        const auto bits = args.get ("--bits", "24");

        if (auto status = openInputs (args, cwd, generatorRate, plan); status != success)
            return status;

        if (auto status = checkOutputs (plan, bits); status != success)
            return status;

        return RenderQueue (setup, settings, bits, plan, std::move (first), args.has ("--quiet")).run();
    }
}
