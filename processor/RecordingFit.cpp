/*
 * Fits the synthesiser's settings to a recorded sound. Audio is checked, stripped of its DC offset
 * and handed to ModeFinder; fitModes then shapes density, decay and amplitude curves on a
 * CorvelSpectrumBuilder. It does this either along a harmonic series with the constraint on, or
 * with a density peak per mode with it off. The resulting FittedSound is only written on success,
 * and apply loads it into the processor as one undoable, unsaved preset state.
 */
#include "processor/RecordingFit.h"

#include "dsp/CorvelSpectrumBuilder.h"
#include "processor/CorvelProcessor.h"
#include "processor/DensityPlan.h"
#include "processor/FitCurves.h"
#include "processor/SeriesFit.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace nv::corvel
{
    namespace
    {
        // Rejects, in this order: channel counts other than 1 or 2, rates outside 8 to 384 kHz,
        // lengths outside the allowed range, non-finite samples, and a peak below 1e-5 (−100
        // dBFS).
        juce::Result checkAudio (const juce::AudioBuffer<float>& audio, double sampleRate)
        {
            const auto seconds = audio.getNumSamples() / sampleRate;

            if (audio.getNumChannels() < 1 || audio.getNumChannels() > 2)
                return juce::Result::fail ("the recording has " + juce::String (audio.getNumChannels()) + " channels; only mono and stereo can be fitted");

            if (sampleRate < 8000.0 || sampleRate > 384000.0)
                return juce::Result::fail ("the recording's sample rate of " + juce::String (sampleRate) + " Hz is outside 8000 to 384000 Hz");

            if (seconds < RecordingFit::minimumSeconds)
                return juce::Result::fail ("the recording is too short to fit (" + juce::String (audio.getNumSamples()) + " samples; at least "
                                           + juce::String (juce::roundToInt (RecordingFit::minimumSeconds * 1000.0)) + " ms)");

            if (seconds > RecordingFit::maximumSeconds)
                return juce::Result::fail ("the recording is too long to fit (" + juce::String (seconds, 1) + " s; at most "
                                           + juce::String (RecordingFit::maximumSeconds, 0) + " s)");

            // Each sample is looked at: a peak taken with comparisons passes over NaN.
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                if (const auto* x = audio.getReadPointer (ch); ! std::all_of (x, x + audio.getNumSamples(), [] (float v) { return std::isfinite (v); }))
                    return juce::Result::fail ("the recording holds samples that are not numbers");

            float peak = 0.0f;

            // The loudest channel decides, so a stereo file with one silent side still passes.
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));

            if (peak < 1.0e-5f)
                return juce::Result::fail ("the recording is silent");

            return juce::Result::ok();
        }
    } // namespace

    namespace fitting
    {
        namespace
        {
            /** Modes inside the axis, with some energy. */
            std::vector<Mode> modesOnAxis (const std::vector<Mode>& found)
            {
                // Keeps modes from minimumFrequency up to, but not including, maximumFrequency,
                // and only those whose energy is positive.
                std::vector<Mode> modes;

                for (const auto& m : found)
                    if (m.frequency >= CorvelSpectrumBuilder::minimumFrequency && m.frequency < CorvelSpectrumBuilder::maximumFrequency && m.energy() > 0.0)
                        modes.push_back (m);

                return modes;
            }

            std::vector<Mode> withoutDiffuse (const std::vector<Mode>& modes)
            {
                std::vector<Mode> distinct;

                for (const auto& m : modes)
                    if (! m.diffuse)
                        distinct.push_back (m);

                return distinct;
            }

            /** The density bin of each of the builder's partials that a distinct mode lies on, each once, in the
                modes' order. */
            std::vector<int> heardPartialBins (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes)
            {
                std::vector<int> partialBins;
                const auto partials = builder.getPartials();

                for (const auto& m : modes)
                {
                    if (m.diffuse)
                        continue;

                    // Nearest in log-frequency, that is by ratio, so 200 Hz counts as equally far
                    // from 100 Hz and from 400 Hz. An empty partial list yields end, and the mode
                    // is skipped.
                    const auto nearest = std::min_element (partials.begin(), partials.end(), [&m] (float a, float b) {
                        return std::abs (std::log (a / m.frequency)) < std::abs (std::log (b / m.frequency));
                    });

                    // A match must lie within seriesTolerance cents; several modes on one partial
                    // record its bin once.
                    if (nearest != partials.end() && std::abs (centsBetween (*nearest, m.frequency)) < seriesTolerance)
                        if (const auto bin = CorvelSpectrumBuilder::binOf (*nearest, densityBins); std::find (partialBins.begin(), partialBins.end(), bin) == partialBins.end())
                            partialBins.push_back (bin);
                }

                return partialBins;
            }

            /** An even density from just below the lowest mode to just above the highest. */
            void spreadOverModes (CorvelSpectrumBuilder& builder, const std::vector<Mode>& modes)
            {
                double lowest = CorvelSpectrumBuilder::maximumFrequency, highest = 0.0;

                for (const auto& m : modes)
                {
                    lowest = juce::jmin (lowest, m.frequency);
                    highest = juce::jmax (highest, m.frequency);
                }

                // Margins of 0.004 of the axis, about 0.04 octave, around the modes: 100 Hz to 1
                // kHz gives 0.229 to 0.570. Clamping keeps the point positions rising inside 0 to
                // 1.
                const auto below = (float) juce::jmax (0.0, axisPosition (lowest) - 0.004), above = (float) juce::jmin (1.0, axisPosition (highest) + 0.004);
                juce::Array<Point> density;
                density.add ({ 0.0f, 0.0f, 0.0f });
                density.add ({ juce::jmax (1.0e-4f, below - 0.002f), 0.0f, 0.0f });
                density.add ({ juce::jmax (2.0e-4f, below), 1.0f, 0.0f });
                density.add ({ juce::jmin (0.9998f, above), 1.0f, 0.0f });
                density.add ({ juce::jmin (0.9999f, above + 0.002f), 0.0f, 0.0f });
                density.add ({ 1.0f, 0.0f, 0.0f });
                builder.getDensityFunction().restorePoints (withFlatEnds (density));
            }

            /** Slots land wherever their fixed uniform numbers fall, so some partials take two and others none: the
                fewest resonators, 10 at least, that give every partial heard one. */
            int countCoveringPartials (CorvelSpectrumBuilder& builder, const std::vector<int>& partialBins)
            {
                // Places the full count once, then takes the first k frequencies as what a count
                // of k would place.
                builder.setResonatorCount (maxResonatorCount);
                const auto placed = builder.getSpectrum();
                std::map<int, bool> covered;
                int chosen = maxResonatorCount;

                for (int k = 0; k < maxResonatorCount; ++k)
                {
                    covered[CorvelSpectrumBuilder::binOf (placed.frequencies[(size_t) k], densityBins)] = true;

                    // Fewer resonators than partial bins cannot cover them, so the check starts at
                    // k + 1 = partial count. For example, 12 bins first covered by resonator 18
                    // give 18; never covered leaves the maximum.
                    if (k + 1 >= (int) partialBins.size()
                        && std::all_of (partialBins.begin(), partialBins.end(), [&covered] (int bin) { return covered.count (bin) > 0; }))
                    {
                        chosen = k + 1;
                        break;
                    }
                }

                return juce::jlimit (10, maxResonatorCount, chosen);
            }

            /** The constraint on, on the series found; returns the resonator count placed. */
            int placeOnSeries (CorvelSpectrumBuilder& builder, const RecordingFit::Series& series, const std::vector<Mode>& byEnergy, bool automaticCount, int count)
            {
                builder.setBaseFrequency ((float) series.baseFrequency);
                builder.setInharmonicity ((float) series.inharmonicity);
                builder.setConstraintOff (false);

                // Each partial heard gets a peak of its own, as in the unconstrained fit, so that one resonator rings on
                // it: two on one frequency sum with their own phases and polarities, and may cancel.
                const auto partialBins = heardPartialBins (builder, byEnergy);
                // Automatic means one peak per heard partial, at least 10: 4 partials still plan
                // 10.
                const auto planCount = automaticCount ? juce::jlimit (10, maxResonatorCount, (int) partialBins.size()) : count;
                DensityPlan plan (partialBins, {}, planCount, false, builder);

                // More resonators than partials (a count asked for) would all pile onto the highest: spread them instead.
                if (plan.unplacedCount() == 0 && ! partialBins.empty() && planCount <= juce::jmax (10, (int) partialBins.size()))
                {
                    count = planCount;
                    plan.refine (builder, count);
                }
                else
                {
                    // Too many partials for a peak each: resonators spread over the partials heard.
                    spreadOverModes (builder, byEnergy);

                    if (automaticCount)
                        count = countCoveringPartials (builder, partialBins);
                }

                builder.setResonatorCount (count);
                return count;
            }

            /** The constraint off: a peak on the density curve for each distinct mode, the diffuse ones in the background. */
            void placeFreely (CorvelSpectrumBuilder& builder, const std::vector<Mode>& byEnergy, bool automaticCount, int count)
            {
                // Diffuse modes go to the plan as background bins, the others as peaks; the
                // strongest-first order is kept.
                builder.setConstraintOff (true);
                std::vector<int> modeBins, diffuseBins;

                for (const auto& m : byEnergy)
                    (m.diffuse ? diffuseBins : modeBins).push_back (nearestDensityBin (m.frequency));

                DensityPlan plan (modeBins, diffuseBins, count, automaticCount, builder);
                plan.refine (builder, count);
            }
        } // namespace
    } // namespace fitting

    //==============================================================================
    void RecordingFit::fitModes (const std::vector<Mode>& found, const Options& options, FittedSound& out)
    {
        using namespace fitting;
        // Automatic when resonatorCount is 0 or less. With a fixed count, only the strongest that
        // many modes are fitted, the weakest being dropped.
        const auto modes = modesOnAxis (found);
        const bool automaticCount = options.resonatorCount <= 0;
        auto byEnergy = strongestFirst (modes);

        if (! automaticCount && (int) byEnergy.size() > options.resonatorCount)
            byEnergy.resize ((size_t) options.resonatorCount);

        // The series is sought among distinct modes only; diffuse ones would blur it.
        const auto series = findSeries (withoutDiffuse (byEnergy));
        const auto masterDecay = juce::jlimit (0.1f, 10.0f, chooseMasterDecay (byEnergy));
        CorvelSpectrumBuilder builder;
        builder.setMasterDecay (masterDecay);
        builder.setRelaxation (0.0f);
        // Starts at the mode count or the asked count, either clamped to 10 to maxResonatorCount;
        // placeOnSeries may replace it.
        int count = automaticCount ? juce::jlimit (10, maxResonatorCount, (int) byEnergy.size()) : juce::jlimit (10, maxResonatorCount, options.resonatorCount);

        if (series.found)
            count = placeOnSeries (builder, series, byEnergy, automaticCount, count);
        else
            placeFreely (builder, byEnergy, automaticCount, count);

        fitAmplitudeAndDecay (builder, byEnergy, count, masterDecay);

        // The listed modes are all distinct on-axis modes, not just the ones kept by a fixed
        // count. Without a series, the base frequency falls back to 50 Hz and the inharmonicity to
        // 0.
        out.modes = withoutDiffuse (modes);
        out.densityCurve = stateOf (builder.getDensityFunction());
        out.decayCurve = stateOf (builder.getDecayFunction());
        out.amplitudeCurve = stateOf (builder.getAmplitudeFunction());
        out.resonatorCount = count;
        out.masterDecay = masterDecay;
        out.constraintOn = series.found;
        out.baseFrequency = series.found ? (float) series.baseFrequency : 50.0f;
        out.inharmonicity = series.found ? (float) series.inharmonicity : 0.0f;
        out.relaxation = 0.0f;
    }

    //==============================================================================
    juce::Result RecordingFit::analyse (const juce::File& file, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        return analyse (file, Options(), out, shouldStop, progress);
    }

    juce::Result RecordingFit::analyse (const juce::AudioBuffer<float>& audio, double sampleRate, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        return analyse (audio, sampleRate, Options(), out, shouldStop, progress);
    }

    juce::Result RecordingFit::analyse (const juce::File& file, const Options& options, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        // These checks run before any audio is read, so a wrong file fails without decoding;
        // checkAudio repeats them on the part read.
        if (! file.existsAsFile())
            return juce::Result::fail ("no such recording: " + file.getFullPathName());

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return juce::Result::fail (file.getFileName() + " is not a WAV, AIFF or FLAC recording, or it is damaged");

        if (reader->numChannels < 1 || reader->numChannels > 2)
            return juce::Result::fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo can be fitted");

        if (reader->sampleRate < 8000.0 || reader->sampleRate > 384000.0)
            return juce::Result::fail (file.getFileName() + " has a sample rate of " + juce::String (reader->sampleRate) + " Hz; 8000 to 384000 Hz can be fitted");

        const auto seconds = (double) reader->lengthInSamples / reader->sampleRate;

        if (seconds > maximumSeconds)
            return juce::Result::fail (file.getFileName() + " is too long to fit (" + juce::String (seconds, 1) + " s; at most " + juce::String (maximumSeconds, 0) + " s)");

        // Enough to find the onset in and analyse after it; a long file at a high rate is not read whole.
        const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) ModeFinder::maximumAnalysedSamples * 4);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, juce::jmax (0, length));

        if (length > 0 && ! reader->read (&audio, 0, length, 0, true, true))
            return juce::Result::fail ("cannot read the audio of " + file.getFileName());

        FittedSound fitted;

        if (auto r = analyse (audio, reader->sampleRate, options, fitted, shouldStop, progress); r.failed())
            return juce::Result::fail (file.getFileName() + ": " + r.getErrorMessage());

        // The buffer overload keeps the name of its output, which here is a fresh empty
        // FittedSound, so the file's name is set afterwards.
        fitted.name = file.getFileNameWithoutExtension();
        out = std::move (fitted);
        return juce::Result::ok();
    }

    juce::Result RecordingFit::analyse (const juce::AudioBuffer<float>& input, double sampleRate, const Options& options, FittedSound& out, const std::atomic<bool>* shouldStop, std::atomic<float>* progress)
    {
        if (auto checked = checkAudio (input, sampleRate); checked.failed())
            return checked;

        // Without its offset: a constant level rings at no frequency, and would leak into the lowest bins.
        auto audio = input;
        float ringing = 0.0f;

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto* x = audio.getWritePointer (ch);
            // The mean is summed in double, so that long recordings do not lose precision;
            // `ringing` is the peak measured after the offset is removed.
            const auto mean = std::accumulate (x, x + audio.getNumSamples(), 0.0) / audio.getNumSamples();

            for (int n = 0; n < audio.getNumSamples(); ++n)
                x[n] -= (float) mean;

            ringing = juce::jmax (ringing, audio.getMagnitude (ch, 0, audio.getNumSamples()));
        }

        if (ringing < 1.0e-5f)
            return juce::Result::fail ("the recording is a constant level (DC): nothing rings");

        ModeFinder::Settings settings;
        // Searches no higher than the builder's axis or just below Nyquist, whichever is lower.
        settings.maximumHz = juce::jmin (double (CorvelSpectrumBuilder::maximumFrequency), 0.499 * sampleRate);
        const auto modes = ModeFinder::find (audio, sampleRate, settings, shouldStop, progress);

        // A stop request is checked after ModeFinder returns, so partial modes are never fitted.
        if (shouldStop != nullptr && shouldStop->load())
            return juce::Result::fail ("the analysis was stopped");

        if (modes.empty())
            return juce::Result::fail ("no ringing modes found: the recording sounds like a click, noise or a held tone");

        FittedSound fitted;
        fitModes (modes, options, fitted);
        // The caller's name is carried over, since the analysis itself does not know it.
        fitted.name = out.name;
        out = std::move (fitted);
        return juce::Result::ok();
    }

    //==============================================================================
    void RecordingFit::apply (const FittedSound& fit, CorvelProcessor& processor)
    {
        // Through the presets, as a state the user made: the header shows the recording's name as unsaved, and one
        // undo brings back everything before, the preset's name included.
        auto& presets = processor.getPresetManager();
        // Starts from the full current state, so anything the fit does not set stays as it was.
        juce::XmlElement state ("state");
        presets.saveStateToXml (state);

        // Each curve replaces the child with its own tag only when both exist; a missing curve
        // leaves the current one.
        for (const auto* curve : { fit.densityCurve.get(), fit.decayCurve.get(), fit.amplitudeCurve.get() })
            if (curve != nullptr)
                if (auto* current = state.getChildByName (curve->getTagName()))
                    state.replaceChildElement (current, new juce::XmlElement (*curve));

        const auto& params = processor.getParams();
        const std::pair<skelda::Param*, double> values[] = {
            { params.numModes, (double) fit.resonatorCount },
            { params.masterDecay, (double) fit.masterDecay },
            { params.constraintActive, fit.constraintOn ? 1.0 : 0.0 },
            { params.baseFreq, (double) fit.baseFrequency },
            { params.inharmonicity, (double) fit.inharmonicity },
            { params.relaxation, (double) fit.relaxation },
        };

        // Parameters are written as attributes named by each parameter's id on the PARAMS child;
        // without that child none are set.
        if (auto* stored = state.getChildByName ("PARAMS"))
            for (const auto& [param, value] : values)
                stored->setAttribute (param->id, value);

        presets.loadUnsavedState (state, fit.name, &processor.getUndoManager(), "fit to recording");
    }
} // namespace nv::corvel
