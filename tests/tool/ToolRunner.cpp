/*
 * Test helpers that run the built tool as a child process and build reference renders. The child
 * gets stdout and stderr caught in files, and HOME and the XDG folders point into one private
 * scratch root per process, where the factory presets are copied. Workspaces give each test its
 * own folder under that root. renderInProcess is the reference that tests compare the tool's files
 * against, and maxDifference measures the gap.
 */
#include "tool/ToolRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace nv::corvel;

extern char** environ;

namespace tool_tests
{
    // Built on the first call and kept for the process. The pid in the name keeps parallel test
    // processes apart, and any leftover folder from an earlier process with the same pid is
    // deleted first.
    juce::File privateRoot()
    {
        static const juce::File root = [] {
            auto r = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvel-tool-tests-" + juce::String (::getpid()));
            r.deleteRecursively();
            const auto presets = r.getChildFile ("share/Nuvara/Corvel/presets");
            presets.createDirectory();
            juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets").copyDirectoryTo (presets);
            r.getChildFile ("home").createDirectory();
            // atexit takes a plain function pointer, so the captureless lambda rebuilds the path
            // instead of capturing r.
            std::atexit ([] { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("corvel-tool-tests-" + juce::String (::getpid())).deleteRecursively(); });
            return r;
        }();

        return root;
    }

    namespace
    {
        std::vector<std::string> environmentFor (const juce::File& root)
        {
            // Only PATH is taken from the parent environment; the rest is fixed so runs don't
            // depend on the user's locale or folders.
            std::vector<std::string> env { "HOME=" + root.getChildFile ("home").getFullPathName().toStdString(),
                                           "XDG_CONFIG_HOME=" + root.getChildFile ("config").getFullPathName().toStdString(),
                                           "XDG_DATA_HOME=" + root.getChildFile ("data").getFullPathName().toStdString(),
                                           "XDG_DATA_DIRS=" + root.getChildFile ("share").getFullPathName().toStdString(),
                                           "LANG=C" };

            for (auto** e = environ; *e != nullptr; ++e)
                if (std::string v (*e); v.rfind ("PATH=", 0) == 0)
                    env.push_back (v);

            return env;
        }

        int spawn (const juce::StringArray& args, const juce::File& cwd, const juce::File& out, const juce::File& err)
        {
            // argv[0] is the tool's path. words and env must outlive posix_spawn, since argv and
            // envp point into their buffers.
            std::vector<std::string> words { CORVEL_TOOL };

            for (const auto& a : args)
                words.push_back (a.toStdString());

            auto env = environmentFor (privateRoot());
            std::vector<char*> argv, envp;

            for (auto& w : words)
                argv.push_back (w.data());
            for (auto& e : env)
                envp.push_back (e.data());

            argv.push_back (nullptr);
            envp.push_back (nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            // The child's stdout and stderr are opened on the given files and truncated; stdin is
            // inherited.
            posix_spawn_file_actions_addopen (&actions, 1, out.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen (&actions, 2, err.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addchdir_np (&actions, cwd.getFullPathName().toRawUTF8());

            pid_t pid = -1;
            const auto result = posix_spawn (&pid, CORVEL_TOOL, &actions, nullptr, argv.data(), envp.data());
            posix_spawn_file_actions_destroy (&actions);
            return result == 0 ? pid : -1;
        }

        juce::File logFile (const char* kind)
        {
            // A random name in the shared root keeps the log files of concurrent runs apart.
            return privateRoot().getChildFile (juce::String (kind) + "-" + juce::String (juce::Random::getSystemRandom().nextInt64()) + ".txt");
        }
    }

    Outcome runTool (const juce::StringArray& args, const juce::File& workingDirectory)
    {
        const auto out = logFile ("out"), err = logFile ("err");
        const auto pid = spawn (args, workingDirectory, out, err);
        Outcome outcome;

        if (int status = 0; pid > 0 && ::waitpid (pid, &status, 0) == pid)
            outcome.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);

        // Both files are read and removed whatever the status, so no logs pile up in the root.
        outcome.out = out.loadFileAsString();
        outcome.err = err.loadFileAsString();
        out.deleteFile();
        err.deleteFile();
        return outcome;
    }

    int startTool (const juce::StringArray& args, const juce::File& workingDirectory)
    {
        // Does not wait: the caller owns the child pid and must reap it with waitpid.
        return spawn (args, workingDirectory, juce::File ("/dev/null"), juce::File ("/dev/null"));
    }

    Workspace::Workspace()
        : folder (privateRoot().getChildFile ("work").getNonexistentChildFile ("case", {}, false))
    {
        folder.createDirectory();
    }

    Workspace::~Workspace() { folder.deleteRecursively(); }

    juce::StringArray Workspace::entries() const
    {
        juce::StringArray names;

        // Top level only, and sorted case-sensitively, so two listings compare equal exactly when
        // they hold the same names.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }

    juce::AudioBuffer<float> noise (int channels, int length, int seed, float amplitude)
    {
        juce::AudioBuffer<float> buffer (channels, length);
        juce::Random random (seed);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

        return buffer;
    }

    bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        auto* format = formats.findFormatForFileExtension (file.getFileExtension());
        // Deleted first so the stream starts on an empty file rather than behind old contents.
        file.deleteFile();
        auto stream = std::unique_ptr<juce::OutputStream> (file.createOutputStream());

        if (format == nullptr || stream == nullptr)
            return false;

        const auto quality = file.hasFileExtension ("ogg") ? format->getQualityOptions().size() - 1 : 0;
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), bits, {}, quality));

        if (writer == nullptr)
            return false;

        // The writer now owns the stream; before this point, a failed writer leaves the unique_ptr
        // to delete it.
        stream.release();
        return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return {};

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        // An unreadable file gave an empty buffer above; otherwise the whole file is read, its
        // length cast to int.
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, buffer.getNumSamples());
        return buffer;
    }

    juce::AudioBuffer<float> renderInProcess (CorvelProcessor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                                              int tailSamples, int blockSize, const juce::MidiBuffer& events)
    {
        const auto inputChannels = input.getNumChannels();
        // The tail is silence after the input. With 2400 input samples, a 2205-sample tail and
        // 512-sample blocks, the 4605 samples run as eight full blocks and a last block of 509.
        const auto total = input.getNumSamples() + tailSamples;
        processor.setPlayConfigDetails (inputChannels, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> output (2, total), block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < total; start += blockSize)
        {
            const auto n = juce::jmin (blockSize, total - start);
            // Resized without reallocating and then cleared, so tail blocks and any channel with
            // no input start from zero.
            block.setSize (2, n, false, false, true);
            block.clear();
            midi.clear();
            // Takes the events in [start, start + n) and shifts them by -start to block-relative
            // sample positions.
            midi.addEvents (events, start, n, -start);

            for (int ch = 0; ch < inputChannels; ++ch)
                if (start < input.getNumSamples())
                    block.copyFrom (ch, 0, input, ch, start, juce::jmin (n, input.getNumSamples() - start));

            processor.processBlock (block, midi);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, n);
        }

        return output;
    }

    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
    {
        // Mismatched shapes fail the test, yet the comparison still runs over the overlap; from
        // skips leading samples such as the start-up ramps.
        EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
        EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
        float worst = 0.0f;

        for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
            for (int i = from; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        return worst;
    }

    juce::File factoryPreset (const juce::String& bankAndName)
    {
        return juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/" + bankAndName + ".nvpreset");
    }
}
