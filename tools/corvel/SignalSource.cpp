/*
 * Turns an input spec into a SignalSource that a render reads block by block. SignalSource::open
 * first looks for a file of that name under the working directory, and only when none exists does
 * it pass a spec that starts with a generator word to openGenerated. Files are streamed through a
 * JUCE AudioFormatReader held by FileSource, after checks on folder, permission, format, channel
 * count and rate. Generated signals work out each sample from its index when asked, except noise,
 * whose values come from one seeded Random in read order. The caller receives ownership through
 * the unique_ptr out-parameter, or a one-line reason on failure.
 */
#include "corvel/SignalSource.h"

#include "corvel/Arguments.h"

#include <cmath>

namespace nv::corvel::cli
{
    namespace
    {
        // Wraps a reader whose channel count (1 or 2) and rate open has already checked, so the
        // getters simply pass the reader's values on.
        class FileSource : public SignalSource
        {
        public:
            FileSource (const juce::File& f, std::unique_ptr<juce::AudioFormatReader> r)
                : file (f), reader (std::move (r))
            {
            }

            double getSampleRate() const override { return reader->sampleRate; }
            int getNumChannels() const override { return static_cast<int> (reader->numChannels); }
            juce::int64 getLength() const override { return reader->lengthInSamples; }
            bool isGenerated() const override { return false; }
            juce::String getStem() const override { return file.getFileNameWithoutExtension(); }
            juce::File getFile() const override { return file; }

            // Every one of the reader's channels is filled, so the caller must supply that many
            // channel pointers.
            void read (float* const* channels, juce::int64 position, int n) override
            {
                reader->read (channels, getNumChannels(), position, n);
            }

        private:
            const juce::File file;
            std::unique_ptr<juce::AudioFormatReader> reader;
        };

        /** A mono test signal, the same every run. */
        class GeneratedSource : public SignalSource
        {
        public:
            enum class Kind
            {
                impulse,
                noise,
                sine
            };

            // openGenerated always passes a length of at least 1; hz is only used by the sine
            // kind.
            GeneratedSource (Kind k, double rate, juce::int64 lengthInSamples, double hz, juce::String stemToUse)
                : kind (k), sampleRate (rate), length (lengthInSamples), frequency (hz), stem (std::move (stemToUse))
            {
            }

            double getSampleRate() const override { return sampleRate; }
            int getNumChannels() const override { return 1; }
            juce::int64 getLength() const override { return length; }
            bool isGenerated() const override { return true; }
            juce::String getStem() const override { return stem; }

            // Only channel 0 is written, matching getNumChannels() of 1.
            void read (float* const* channels, juce::int64 position, int n) override
            {
                auto* out = channels[0];

                for (int i = 0; i < n; ++i)
                {
                    const auto t = position + i;

                    // Anything at or past length is zero, so a render's tail reads silence; an
                    // impulse has length 1, so only position 0 gives 1.0. Noise ignores t, so
                    // reading the same block twice gives different values. Sine takes its phase
                    // from the absolute index, e.g. 1000 Hz at 48000 Hz gives t = 12 a phase of a
                    // quarter turn and a sample of 0.5, the half-scale peak.
                    if (t >= length)
                        out[i] = 0.0f;
                    else if (kind == Kind::impulse)
                        out[i] = t == 0 ? 1.0f : 0.0f;
                    else if (kind == Kind::noise)
                        out[i] = 0.5f * (2.0f * random.nextFloat() - 1.0f); // reads are sequential, so the sequence is fixed
                    else
                        out[i] = 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * double (t) / sampleRate));
                }
            }

        private:
            const Kind kind;
            const double sampleRate;
            const juce::int64 length;
            const double frequency;
            const juce::String stem;
            // A fixed seed, so noise repeats from run to run as long as reads start at zero and
            // move forward.
            juce::Random random { 1789 };
        };

        // Splits the spec on colons, and the stem joins the words with hyphens, so "sine:440:2" is
        // named "sine-440-2". An impulse must be the bare word, noise must have exactly one number
        // and sine exactly two, with the length always last.
        juce::Result openGenerated (const juce::String& spec, double rate, std::unique_ptr<SignalSource>& source)
        {
            const auto words = juce::StringArray::fromTokens (spec, ":", {});
            const auto stem = words.joinIntoString ("-");
            double seconds = 0.0, hz = 0.0;

            if (words[0] == "impulse" && words.size() == 1)
            {
                source = std::make_unique<GeneratedSource> (GeneratedSource::Kind::impulse, rate, 1, 0.0, stem);
                return juce::Result::ok();
            }

            const bool isNoise = words[0] == "noise" && words.size() == 2;
            const bool isSine = words[0] == "sine" && words.size() == 3;

            if (! isNoise && ! isSine)
                return juce::Result::fail ("cannot read " + spec + ": write impulse, noise:SECONDS or sine:HZ:SECONDS");

            // The length must be above 0 and at most 3600 seconds; it is checked before the
            // frequency, so a bad length is reported first.
            if (! parseNumber (words[words.size() - 1], seconds) || seconds <= 0.0 || seconds > 3600.0)
                return juce::Result::fail ("the length of " + spec + " must be between 0 and 3600 seconds");

            // The frequency must stay below half the generator rate, e.g. below 24000 Hz at 48000
            // Hz.
            if (isSine && (! parseNumber (words[1], hz) || hz <= 0.0 || hz >= rate / 2))
                return juce::Result::fail ("the frequency of " + spec + " must be above 0 and below " + juce::String (rate / 2) + " Hz");

            // Rounds to the nearest sample but never goes below one: noise:0.00001 at 48000 Hz
            // gives 0.48, which rounds to 0 and is raised to 1.
            const auto length = juce::jmax (juce::int64 (1), static_cast<juce::int64> (std::llround (seconds * rate)));
            source = std::make_unique<GeneratedSource> (isNoise ? GeneratedSource::Kind::noise : GeneratedSource::Kind::sine, rate, length, hz, stem);
            return juce::Result::ok();
        }
    }

    // An existing file wins over a generator word, so a file named "impulse" in the working
    // directory is read as audio.
    juce::Result SignalSource::open (const juce::String& spec, const juce::File& workingDirectory, double generatorRate,
                                     std::unique_ptr<SignalSource>& source)
    {
        const auto file = workingDirectory.getChildFile (spec);

        if (! file.exists())
        {
            // Only specs that look like generators reach openGenerated; any other missing name is
            // reported as a missing file with its full path.
            if (spec == "impulse" || spec.startsWith ("noise:") || spec.startsWith ("sine:"))
                return openGenerated (spec, generatorRate, source);

            return juce::Result::fail ("no such input file: " + file.getFullPathName());
        }

        if (file.isDirectory())
            return juce::Result::fail ("the input " + file.getFullPathName() + " is a folder");

        if (! file.hasReadAccess())
            return juce::Result::fail ("cannot read " + file.getFullPathName() + ": permission denied");

        // A fresh manager is made for each open; createReaderFor gives null when no registered
        // format accepts the file, and the unique_ptr takes ownership of the reader otherwise.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return juce::Result::fail ("cannot read audio from " + file.getFullPathName() + ": not a WAV, AIFF, FLAC or Ogg Vorbis file, or damaged");

        // This enforces the interface's promise of 1 or 2 channels.
        if (reader->numChannels < 1 || reader->numChannels > 2)
            return juce::Result::fail (file.getFullPathName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported");

        // These are the same limits the spectrum command uses for --sample-rate.
        if (reader->sampleRate < minimumSampleRate || reader->sampleRate > maximumSampleRate)
            return juce::Result::fail (file.getFullPathName() + " has a sample rate of " + juce::String (reader->sampleRate) + " Hz; supported are 8000 to 384000 Hz");

        source = std::make_unique<FileSource> (file, std::move (reader));
        return juce::Result::ok();
    }
}
