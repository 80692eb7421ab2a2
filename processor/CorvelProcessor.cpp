/*
 * Resonates a mono or stereo input into a stereo output through two resonator banks, one per
 * channel, followed by an output filter, width crossfeed, dry/wet gains and a safety limiter.
 * Parameter notifications go through a table of handlers. The handlers either store atomics that
 * the audio thread reads each block, or set values on the spectrum builder. One-shot requests from
 * other threads (mode count changed, reset, notes reset) are raised as integer flags and cleared
 * by the audio thread with takeFlag. MIDI note tuning decodes each block's notes into a single
 * note or a chord and retunes by setting the "baseFreq" parameter and the builder's chord
 * intervals. prepareToPlay sizes the work buffers and snaps the ramps to their targets; without
 * it, the first block grows the buffers itself.
 */
#include "processor/CorvelProcessor.h"
#include "processor/CorvelIdentity.h"
#include "processor/CorvelLocalisedStringsManager.h"
#include "processor/TuningEvent.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace nv::corvel
{
    namespace
    {
        // Shared by every processor instance; while it is null, createEditorInstance gives no
        // editor.
        std::atomic<CorvelProcessor::EditorFactory> editorFactory { nullptr };

        // Beyond +100 dBFS a sample is a fault upstream, not a signal: like NaN and the infinities it would fill the
        // resonators and pin the safety limiter down for seconds.
        constexpr float inputCeiling = 1.0e5f;

        // Replaces non-finite and absurd samples by 0, without a branch per sample; true when all n are then zero.
        bool sanitise (float* p, int n) noexcept
        {
            // For non-negative IEEE floats the bit pattern orders like the value, so one unsigned
            // comparison tests the magnitude against 1e5; infinities and NaNs have larger patterns
            // and fail it.
            constexpr auto ceilingBits = std::bit_cast<std::uint32_t> (inputCeiling);
            std::uint32_t any = 0;

            for (int i = 0; i < n; ++i)
            {
                std::uint32_t bits;
                // memcpy reads the float's bits without breaking aliasing rules.
                std::memcpy (&bits, p + i, sizeof (bits));
                // Masking the sign bit gives |x|, so -0.0f counts as zero.
                const auto magnitude = bits & 0x7fffffffu;
                // All ones when the sample is kept, all zeros when it is dropped: 0u - 1 wraps to
                // 0xffffffff, 0u - 0 stays 0.
                const auto keep = 0u - static_cast<std::uint32_t> (magnitude <= ceilingBits);
                // Only kept samples feed the result, so a channel holding just zeros, NaNs or
                // infinities still reports silent.
                any |= magnitude & keep;
                // A dropped sample becomes +0.0f.
                bits &= keep;
                std::memcpy (p + i, &bits, sizeof (bits));
            }

            return any == 0;
        }

        float gainFromDecibels (double dB) noexcept
        {
            // At or below -60 dB the gain is exactly 0, so the lowest level mutes; -6 dB gives
            // 10^(-0.3) ≈ 0.501 and 0 dB gives 1.
            return dB > -60.0 ? static_cast<float> (std::pow (10.0, dB / 20.0)) : 0.0f;
        }
    }

    CorvelProcessor::CorvelProcessor()
        : skelda::PluginProcessor (BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                                   productIdentity())
    {
        localisedStrings = std::make_unique<CorvelLocalisedStringsManager> (globalPreferences.get());
        // The parameters must exist before the builder takes "internal" as its change counter.
        params = CorvelParameters::createIn (paramSet);
        builder.setChangeCounter (params.internal);
        createPresetManagers (JucePlugin_VersionString);

        // Every bank is built for the largest count up front; later count changes only go through
        // setCount.
        for (auto& bank : banks)
            bank = std::make_unique<ResonatorBank> (maxResonatorCount);

        // Listeners are attached last, so no notification reaches the processor before its
        // parameters and banks are in place.
        for (int i = 0; i < paramSet.size(); ++i)
            paramSet.getParam (i)->addListener (this);
    }

    CorvelProcessor::~CorvelProcessor()
    {
        // Detaches from every parameter so none calls back into a destroyed processor.
        for (int i = 0; i < paramSet.size(); ++i)
            paramSet.getParam (i)->removeListener (this);
    }

    // One entry per parameter except "internal". The builder setters run only when the value
    // differs from what the builder holds. Switches compare the normalised value with 0.5;
    // "bypassFilter" is inverted into filtersOn.
    constinit const std::array<CorvelProcessor::ParamHandler, 15> CorvelProcessor::paramHandlers { {
        { &CorvelParameters::numModes, [] (CorvelProcessor& p, ParamChange c) { p.setResonatorCount (c); } },
        { &CorvelParameters::constraintActive, [] (CorvelProcessor& p, ParamChange c) {
             // A normalised value above 0.5 means the constraint is on; the builder keeps the
             // opposite flag.
             if (const bool off = ! (c.normalisedValue > 0.5); off != p.builder.isConstraintOff())
                 p.builder.setConstraintOff (off);
         } },
        { &CorvelParameters::relaxation, [] (CorvelProcessor& p, ParamChange c) {
             if (const auto r = static_cast<float> (c.normalisedValue); r != p.builder.getRelaxation())
                 p.builder.setRelaxation (r);
         } },
        { &CorvelParameters::baseFreq, [] (CorvelProcessor& p, ParamChange c) {
             // Clamped before the comparison, so an out-of-range value that clamps to the current
             // frequency triggers nothing.
             const auto f = juce::jlimit (CorvelSpectrumBuilder::minimumFrequency, CorvelSpectrumBuilder::maximumFrequency, static_cast<float> (c.value));

             if (f != p.builder.getBaseFrequency())
                 p.builder.setBaseFrequency (f);
         } },
        { &CorvelParameters::inharmonicity, [] (CorvelProcessor& p, ParamChange c) {
             if (const auto b = static_cast<float> (c.value); b != p.builder.getInharmonicity())
                 p.builder.setInharmonicity (b);
         } },
        { &CorvelParameters::masterDecay, [] (CorvelProcessor& p, ParamChange c) {
             if (const auto d = static_cast<float> (c.value); d != p.builder.getMasterDecay())
                 p.builder.setMasterDecay (d);
         } },
        { &CorvelParameters::hipassFreq, [] (CorvelProcessor& p, ParamChange c) { p.hipassCutoff.store (static_cast<float> (c.value)); } },
        { &CorvelParameters::lowpassFreq, [] (CorvelProcessor& p, ParamChange c) { p.lowpassCutoff.store (static_cast<float> (c.value)); } },
        { &CorvelParameters::bypassFilter, [] (CorvelProcessor& p, ParamChange c) { p.filtersOn.store (c.normalisedValue <= 0.5); } },
        { &CorvelParameters::width, [] (CorvelProcessor& p, ParamChange c) { p.width.store (static_cast<float> (c.normalisedValue)); } },
        { &CorvelParameters::dry, [] (CorvelProcessor& p, ParamChange c) {
             // Example: with the link offset 6 (dry -6 dB, wet -12 dB), dry moving to -3 sets wet
             // to -9. The wet handler then sees fromLink and does not echo back.
             p.dryGain.store (gainFromDecibels (c.value));
             p.followLink (c.type, p.params.wet, c.value - p.linkOffset.load());
         } },
        { &CorvelParameters::wet, [] (CorvelProcessor& p, ParamChange c) {
             p.wetGain.store (gainFromDecibels (c.value));
             // The mirror of the dry handler: dry follows at wet plus the offset.
             p.followLink (c.type, p.params.dry, c.value + p.linkOffset.load());
         } },
        { &CorvelParameters::bypassDrySignal, [] (CorvelProcessor& p, ParamChange c) { p.dryMuted.store (c.normalisedValue > 0.5); } },
        { &CorvelParameters::bypassWetSignal, [] (CorvelProcessor& p, ParamChange c) { p.wetMuted.store (c.normalisedValue > 0.5); } },
        { &CorvelParameters::dryWetLink, [] (CorvelProcessor& p, ParamChange c) { p.linkDryAndWet (c.normalisedValue > 0.5); } },
    } };

    void CorvelProcessor::parameterChanged (skelda::Param* param, skelda::Param::NotificationType notificationType, double value,
                                            double normalisedValue)
    {
        // The handler table has 15 entries, so a linear scan is enough. "internal" and unknown
        // parameters match no entry and change nothing.
        for (const auto& handler : paramHandlers)
            if (params.*handler.param == param)
                return handler.handle (*this, { notificationType, value, normalisedValue });
    }

    void CorvelProcessor::setEditorFactory (EditorFactory factory) noexcept
    {
        // Atomic, so it may be installed from any thread while editors are being created.
        editorFactory = factory;
    }

    juce::AudioProcessorEditor* CorvelProcessor::createEditorInstance()
    {
        // Loaded once, so the null check and the call use the same factory.
        const auto factory = editorFactory.load();
        return factory != nullptr ? factory (*this) : nullptr;
    }

    void CorvelProcessor::registerStateManagers()
    {
        // The builder's three curves join the preset manager's state next to the parameters.
        for (auto* curve : { &builder.getDensityFunction(), &builder.getDecayFunction(), &builder.getAmplitudeFunction() })
            presetManager->addStateManager (curve);
    }

    void CorvelProcessor::setNoteTuningEnabled (bool shouldBeEnabled)
    {
        // Enabling also turns MIDI on; disabling leaves the MIDI switch as it is.
        if (shouldBeEnabled)
            setMidiEnabled (true);

        switchNoteTuning (shouldBeEnabled);
    }

    void CorvelProcessor::switchNoteTuning (bool on)
    {
        // Only the off-to-on transition hands over the published chord and clears the note, so
        // getTuningNote shows no note until one arrives.
        if (on && ! noteTuningOn.load())
        {
            // Notes held before are forgotten by the audio thread, which owns them; a chord rings on as it was.
            handOverChord (getTuningChord());
            tuningNote.store (NoteTuning::noNote);
        }

        // Stored after notesReset has been raised, so the first block that sees tuning on also
        // takes the reset.
        noteTuningOn.store (on);
    }

    void CorvelProcessor::setNoteTuningMode (NoteTuningMode mode)
    {
        const bool poly = mode == NoteTuningMode::poly;

        // exchange returns the previous mode; choosing the same mode keeps the chord.
        if (poly == polyOn.exchange (poly))
            return;

        // With an empty chord, tuneChord keeps the base frequency and the resonators ring on the
        // single series.
        handOverChord ({});
    }

    void CorvelProcessor::handOverChord (ChordNotes chord)
    {
        // Tuned here at once, for a processor that is not playing; the audio thread takes the same chord again on its
        // next block, over whatever a block running meanwhile left.
        chordHandedOver.store (chord.getPacked());
        // A local tracker: chordTuning belongs to the audio thread.
        ChordTuning tuning;
        tuning.restore (chord);
        tuneChord (tuning, false);
        // Raised after chordHandedOver has been stored, so the audio thread that takes the flag
        // reads the new chord.
        notesReset.store (1);
    }

    void CorvelProcessor::saveInstanceSettings (juce::XmlElement& root) const
    {
        root.setAttribute ("isNoteTuningEnabled", isNoteTuningEnabled() ? 1 : 0);
        root.setAttribute ("noteTuningMode", getNoteTuningMode() == NoteTuningMode::poly ? "poly" : "mono");

        // The chord is written only when the published chord is not empty.
        if (const auto chord = getTuningChord(); ! chord.isEmpty())
            root.setAttribute ("noteTuningChord", chord.toText());
    }

    void CorvelProcessor::loadInstanceSettings (const juce::XmlElement& root)
    {
        // The stored MIDI switch stands: a user may have turned MIDI off after turning note tuning on.
        switchNoteTuning (root.getBoolAttribute ("isNoteTuningEnabled", false));

        // Older states, and any mode this build does not know, play Mono. A chord that does not parse is left out.
        const bool poly = root.getStringAttribute ("noteTuningMode") == "poly";
        // Stored directly, not through setNoteTuningMode, because the handOverChord call that
        // follows resets the chord either way; in Mono that chord is empty.
        polyOn.store (poly);
        handOverChord (poly ? ChordNotes::fromText (root.getStringAttribute ("noteTuningChord")) : ChordNotes());
    }

    void CorvelProcessor::takeNotesReset()
    {
        // Audio thread only; nothing happens unless a hand-over is pending.
        if (! takeFlag (notesReset))
            return;

        // Both trackers start empty, so notes held before the reset give no note-off effect later.
        noteTuning = {};
        chordTuning = {};
        chordTuning.restore (polyOn.load() ? ChordNotes (chordHandedOver.load()) : ChordNotes());
        // setBase false: the reset publishes the chord's intervals and frequency but leaves
        // "baseFreq" as it stands.
        tuneChord (chordTuning, false);
    }

    void CorvelProcessor::processMidi (juce::MidiBuffer& midi)
    {
        skelda::PluginProcessor::processMidi (midi);

        // With tuning off, any pending notes reset also waits until tuning is switched on again.
        if (! noteTuningOn.load())
            return;

        takeNotesReset();
        const auto channel = getMidiChannel();
        const bool poly = polyOn.load();
        bool changed = false;

        // applyTo is called before the OR, so every event is applied even after one has already
        // changed the tuning.
        for (const auto message : midi)
            if (const auto event = TuningEvent::decode (message.data, message.numBytes, channel))
                changed = (poly ? event->applyTo (chordTuning) : event->applyTo (noteTuning)) || changed;

        // Once per block, with the block's last notes: a chord costs one rebuild, not one per note.
        if (changed && poly)
            retuneToChord();
        else if (changed)
            retuneToNote();
    }

    void CorvelProcessor::retuneToNote()
    {
        // tuneBaseFrequency also publishes the frequency "baseFreq" actually took.
        tuneBaseFrequency (noteTuning.getFrequency());
        tuningNote.store (noteTuning.getNote());
    }

    void CorvelProcessor::retuneToChord()
    {
        tuneChord (chordTuning, true);

        // An empty chord leaves the last published note in place.
        if (const auto lowest = chordTuning.getNotes().lowest(); lowest >= 0)
            tuningNote.store (lowest);
    }

    void CorvelProcessor::tuneChord (const ChordTuning& tuning, bool setBase)
    {
        // The intervals are stored first and taken along by the rebuild the base frequency causes: one rebuild a chord.
        std::array<float, ChordNotes::maxNotes> ratios {};
        // count can be 0 (empty chord); then only the empty intervals are set and published.
        const auto count = tuning.getRatios (ratios.data());
        builder.setChord (ratios.data(), count);

        // setBase moves the "baseFreq" parameter (its handler updates the builder). Otherwise only
        // the chord's frequency is published, as at a hand-over or a notes reset.
        if (setBase && count > 0)
            tuneBaseFrequency (tuning.getFrequency());
        else if (count > 0)
            tunedFrequency.store (tuning.getFrequency());

        // Covers a chord change whose base frequency did not move, such as a new upper note over
        // the same lowest one, so that the intervals alone still reach the spectrum.
        builder.rebuildIfPending();
        // Published after the rebuild, so readers see the chord that now rings.
        chordPublished.store (tuning.getNotes().getPacked());
    }

    void CorvelProcessor::tuneBaseFrequency (double hz)
    {
        // The base frequency first, so that a constraint switched on here starts from the note's partials. While the
        // constraint is off this costs two rebuilds, one for each parameter; after that, one per note.
        params.baseFreq->setValue (skelda::Param::fromMidi, nullptr, hz);
        // As the parameter holds it: clamped, and unchanged by a move too small to count.
        tunedFrequency.store (params.baseFreq->getValue());

        // Switching the parameter, not the builder, keeps the host and the editor in step with the
        // constraint.
        if (params.constraintActive->getValue() < 0.5)
            params.constraintActive->setValue (skelda::Param::fromMidi, nullptr, 1.0);
    }

    bool CorvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
    {
        // The width mix and the limiter address two output channels.
        const auto in = layouts.getMainInputChannelSet();
        // Mono or stereo in; stereo out only.
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
               && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }

    // Audio-thread callers reach this only when the processor was never prepared; the clears leave
    // both buffers marked clear.
    void CorvelProcessor::growWorkBuffers (int capacity)
    {
        workCapacity = capacity;
        dryBuffer.setSize (2, capacity, false, false, false);
        wetBuffer.setSize (2, capacity, false, false, false);
        dryBuffer.clear();
        wetBuffer.clear();
    }

    void CorvelProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
    {
        numInputChannels = getTotalNumInputChannels();
        numOutputChannels = getTotalNumOutputChannels();

        // Only grows. Example: 512 gives nextPowerOfTwo(1023) = 1024 and 500 gives 1024, so a host
        // block close to twice the announced size still needs no slicing.
        if (workCapacity < maximumBlockSize)
            growWorkBuffers (static_cast<int> (juce::nextPowerOfTwo (2 * maximumBlockSize - 1)));

        // Guards against a sample rate of 0 reaching the banks.
        const auto fs = static_cast<float> (juce::jmax (newSampleRate, 1.0));

        if (fs != sampleRate)
        {
            sampleRate = fs;

            // Keeps partials just under Nyquist: at 44100 Hz the limit is 22005.9 Hz unless the
            // builder's maximum is lower.
            const auto limit = juce::jmin (CorvelSpectrumBuilder::maximumFrequency, 0.499f * fs);

            if (limit != builder.getUpperFrequencyLimit())
                builder.setUpperFrequencyLimit (limit);

            for (auto& bank : banks)
                bank->setSampleRate (fs);
        }

        // A host prepares again before a new playback or an offline render: the previous one must not ring into it,
        // and it starts at the current levels and cut-offs instead of gliding from construction-time values (a muted
        // dry signal leaked through, and the low-pass opened from 0 Hz).
        for (auto& bank : banks)
            bank->clearState();

        // Equal-power gains, direct² + cross² = 1. Width 0 gives cross 0.5 and both gains 0.707;
        // width 1 gives direct 1 and cross 0.
        const auto cross = (1.0f - width.load()) * 0.5f;
        widthDirectRamp.currentGain = std::sqrt (1.0f - cross);
        widthCrossRamp.currentGain = std::sqrt (cross);
        wetRamp.currentGain = wetMuted.load() ? 0.0f : wetGain.load();
        dryRamp.currentGain = dryMuted.load() ? 0.0f : dryGain.load();

        // The filter starts at the current cut-offs, as the ramps above do.
        outputFilter.prepare (maximumBlockSize, sampleRate, getFilterTargets());
    }

    void CorvelProcessor::processAudio (juce::AudioBuffer<float>& buffer)
    {
        const auto n = buffer.getNumSamples();
        // The transport is checked once with the full block length, before any slicing.
        followTransport (n);

        // Some hosts hand over more than they announced. Growing the work buffers here would allocate on the audio
        // thread, so a longer block goes through in slices that fit them; only an unprepared processor grows.
        if (n <= workCapacity || workCapacity == 0)
            return processSlice (buffer);

        // Example: 2500 samples with a capacity of 1024 go through as 1024, 1024 and 452.
        for (int start = 0; start < n; start += workCapacity)
        {
            // This buffer refers to the host's channels at an offset, so each slice writes
            // straight into the host block.
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, std::min (workCapacity, n - start));
            processSlice (slice);
        }
    }

    void CorvelProcessor::processSlice (juce::AudioBuffer<float>& buffer)
    {
        const auto n = buffer.getNumSamples();
        // Sanitised before anything reads the input, the dry copy included.
        const bool silent = sanitiseInput (buffer);

        // Twice the block, so a slightly longer block later fits as well.
        if (workCapacity < n) // an unprepared processor
            growWorkBuffers (2 * n);

        // Taken before the rest check, so a new spectrum, count or reset applies even during
        // silence.
        takeEngineChanges();

        // Silence into a plug-in where nothing rings, glides or fades: the whole path would give silence and move no
        // state, so it is skipped.
        if (silent && isResting())
            return measureRinging (n);

        // The dry signal is copied before the resonators overwrite the buffer in place.
        copyDry (buffer, n);
        runResonators (buffer, n);
        measureRinging (n);
        outputFilter.process (buffer, getNumFilteredChannels(), n, getFilterTargets());
        mixWidth (buffer, n);
        mixDryAndWet (buffer, n);
        limit (buffer, n);
    }

    bool CorvelProcessor::sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto n = buffer.getNumSamples();
        bool silent = true;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            silent = sanitise (buffer.getWritePointer (ch), n) && silent;

        if (silent)
            buffer.clear();

        return silent;
    }

    void CorvelProcessor::takeEngineChanges()
    {
        // The right bank's polarity selector follows the width, set only when it differs.
        if (const auto w = width.load(); w != banks[1]->getPolaritySelector())
            banks[1]->setPolaritySelector (w);

        // Both the flag and acquireSpectrum are always evaluated, so a pending count change is
        // consumed even when no new spectrum arrived.
        if (const auto countChanged = takeFlag (modesChanged); builder.acquireSpectrum() || countChanged)
            takeSpectrum (countChanged);

        if (takeFlag (resetRequested))
            for (auto& bank : banks)
                bank->clearState();
    }

    void CorvelProcessor::takeSpectrum (bool countChanged) noexcept
    {
        const auto& spectrum = builder.getAcquiredSpectrum();
        const auto newCount = modeCount.load();

        for (auto& bank : banks)
        {
            // Written slots cover the larger of the old and new counts, capped at maxSlots. Going
            // from 40 to 60 writes 60; going from 60 to 40 also writes 60. Without a count change,
            // bank->getCount() slots are written.
            const auto slots = juce::jmin (nv::corvel::Spectrum::maxSlots, juce::jmax (bank->getCount(), countChanged ? newCount : 0));
            bank->setSlots (spectrum.frequencies.data(), spectrum.gains.data(), spectrum.decayTimes.data(), slots);

            // The count changes after the slots, so newly added resonators already have their
            // data.
            if (countChanged)
                bank->setCount (newCount);
        }
    }

    bool CorvelProcessor::isResting() const noexcept
    {
        if (! (banks[0]->isAtRest() && banks[1]->isAtRest() && limiters[0].isIdle() && limiters[1].isIdle()))
            return false;

        // settledWidth is -1 while the width ramps move, which keeps the path running; the gain
        // ramps must sit on their targets.
        if (width.load() != settledWidth || wetRamp.currentGain != (wetMuted.load() ? 0.0f : wetGain.load())
            || dryRamp.currentGain != (dryMuted.load() ? 0.0f : dryGain.load()))
            return false;

        return outputFilter.isResting (getNumFilteredChannels(), getFilterTargets());
    }

    void CorvelProcessor::copyDry (const juce::AudioBuffer<float>& buffer, int n)
    {
        // A cleared input gives a cleared dry buffer, and the resonators read that mark as
        // inputClear.
        if (buffer.hasBeenCleared())
        {
            dryBuffer.clear();
            return;
        }

        dryBuffer.copyFrom (0, 0, buffer, 0, 0, n);

        // A mono input feeding a stereo output fills both dry channels from channel 0.
        if (numInputChannels >= 2)
            dryBuffer.copyFrom (1, 0, buffer, 1, 0, n);
        else if (numInputChannels == 1 && numOutputChannels == 2)
            dryBuffer.copyFrom (1, 0, buffer, 0, 0, n);
    }

    void CorvelProcessor::runResonators (juce::AudioBuffer<float>& buffer, int n)
    {
        const bool inputClear = dryBuffer.hasBeenCleared();
        banks[0]->process (dryBuffer.getReadPointer (0), buffer.getWritePointer (0), n, inputClear);

        // With a mono input the right bank is not run; the right output copies the left bank.
        if (numInputChannels >= 2)
            banks[1]->process (dryBuffer.getReadPointer (1), buffer.getWritePointer (1), n, inputClear);
        else if (numOutputChannels >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        // Resting banks give (near enough) zeros: a buffer marked clear lets every later stage skip its work.
        if (inputClear && banks[0]->isAtRest() && (numInputChannels < 2 || banks[1]->isAtRest()))
            buffer.clear();
    }

    void CorvelProcessor::measureRinging (int n) noexcept
    {
        // The right bank is measured only when it ran.
        ringingMeter.afterBlock (*banks[0], numInputChannels >= 2 ? banks[1].get() : nullptr, n);
    }

    void CorvelProcessor::mixWidth (juce::AudioBuffer<float>& buffer, int n)
    {
        const auto w = width.load();
        const auto cross = (1.0f - w) * 0.5f;
        const auto direct = std::sqrt (1.0f - cross), crossed = std::sqrt (cross);

        // The ramps advance on silent blocks too, so a later loud block does not resume from stale
        // gains.
        if (buffer.hasBeenCleared())
        {
            // Nothing to mix; the ramps still move on.
            widthDirectRamp.apply (buffer, 2, n, direct);
            widthCrossRamp.apply (buffer, 2, n, crossed);
            settledWidth = widthDirectRamp.currentGain == direct && widthCrossRamp.currentGain == crossed ? w : -1.0f;
            return;
        }

        // The copy keeps the unscaled signal for the crossfeed before the direct gain is applied
        // in place.
        wetBuffer.copyFrom (0, 0, buffer, 0, 0, n);
        wetBuffer.copyFrom (1, 0, buffer, 1, 0, n);
        widthDirectRamp.apply (buffer, 2, n, direct);
        widthCrossRamp.apply (wetBuffer, 2, n, crossed);
        settledWidth = widthDirectRamp.currentGain == direct && widthCrossRamp.currentGain == crossed ? w : -1.0f;

        // Each output gains the other channel at the cross gain. At width 0: L' = R' = 0.707(L +
        // R), mono; at width 1 the channels pass apart.
        buffer.addFrom (0, 0, wetBuffer, 1, 0, n);
        buffer.addFrom (1, 0, wetBuffer, 0, 0, n);
    }

    void CorvelProcessor::mixDryAndWet (juce::AudioBuffer<float>& buffer, int n)
    {
        wetRamp.apply (buffer, numOutputChannels, n, wetMuted.load() ? 0.0f : wetGain.load());
        // The dry ramp always spans both dry channels, which copyDry fills for a stereo output.
        dryRamp.apply (dryBuffer, 2, n, dryMuted.load() ? 0.0f : dryGain.load());
        buffer.addFrom (0, 0, dryBuffer, 0, 0, n);

        if (numOutputChannels >= 2)
            buffer.addFrom (1, 0, dryBuffer, 1, 0, n);
    }

    void CorvelProcessor::limit (juce::AudioBuffer<float>& buffer, int n) noexcept
    {
        const bool outputClear = buffer.hasBeenCleared();

        // Always two channels, which isBusesLayoutSupported guarantees. A limiter is skipped only
        // when the output is clear and the limiter is idle, so a release still in progress
        // finishes.
        for (int ch = 0; ch < 2; ++ch)
            if (! (outputClear && limiters[static_cast<size_t> (ch)].isIdle()))
                limiters[static_cast<size_t> (ch)].process (buffer.getWritePointer (ch), n);
    }

    StereoOutputFilter::Targets CorvelProcessor::getFilterTargets() const noexcept
    {
        return { hipassCutoff.load(), lowpassCutoff.load(), filtersOn.load() };
    }

    void CorvelProcessor::followTransport (int blockLength)
    {
        auto* host = getPlayHead();

        if (host == nullptr)
            return;

        const auto position = host->getPosition();

        if (! position.hasValue())
            return;

        // A host that omits time or tempo leaves the last known values standing.
        const auto time = position->getTimeInSamples().orFallback (lastTime);
        const auto tempo = position->getBpm().orFallback (lastTempo);

        if (position->getIsPlaying())
        {
            // previous is updated only while playing, so a jump made while stopped is measured on
            // the first playing block.
            previousTime = lastTime;
            previousTempo = lastTempo;
        }

        lastTime = time;
        lastTempo = tempo;

        if (! position->getIsPlaying())
            return;

        const auto limit = 2 * static_cast<juce::int64> (std::max (workCapacity, blockLength));
        const auto delta = lastTime - previousTime;
        // Example: capacity 1024 gives a limit of 2048 samples. A step of 512 is normal playback;
        // a jump to 40000 samples ahead clears. A step backwards clears only when the host is not
        // looping, since a loop wraps back.
        const bool jumped = delta > limit || (-delta > limit && ! position->getIsLooping());

        if (! jumped)
            return;

        const auto kind = getHostKind();

        // Logic never clears the resonators; Live does not clear when the tempo changed between
        // the two blocks.
        if (kind == HostKind::logic)
            return;

        if (kind == HostKind::abletonLive && lastTempo != previousTempo)
            return;

        clearResonatorsAndFilters();
    }

    void CorvelProcessor::clearResonatorsAndFilters() noexcept
    {
        for (auto& bank : banks)
            bank->clearState();

        outputFilter.reset();
    }

    bool CorvelProcessor::takeFlag (std::atomic<int>& flag) noexcept
    {
        // A plain load first: the locked exchange is paid only when the flag is up.
        int expected = 1;
        // compare_exchange from 1 to 0 succeeds for exactly one taker, so each raised flag is
        // consumed once.
        return flag.load (std::memory_order_relaxed) == 1 && flag.compare_exchange_strong (expected, 0);
    }

    void CorvelProcessor::setResonatorCount (ParamChange change)
    {
        // A state load always clears the banks, even when the count stays the same.
        if (change.type == skelda::Param::fromState)
            resetRequested.store (1);

        // Rounded to the nearest whole count.
        const auto count = static_cast<int> (std::nearbyint (change.value));

        if (count == modeCount.load())
            return;

        // The count is stored before the flag is raised, so the audio thread that takes the flag
        // reads the new count.
        modeCount.store (count);
        builder.setResonatorCount (count);
        modesChanged.store (1);
    }

    void CorvelProcessor::followLink (skelda::Param::NotificationType type, skelda::Param* partner, double partnerValue)
    {
        if (! linkOn.load() || type == skelda::Param::fromLink)
            return;

        // A state or preset load brings both levels: keep them as stored and take their difference as the new offset,
        // instead of letting the second level drag the first one along.
        if (type == skelda::Param::fromState)
            linkOffset.store (params.dry->getValue() - params.wet->getValue());
        else
            partner->setValue (skelda::Param::fromLink, nullptr, partnerValue);
    }

    void CorvelProcessor::linkDryAndWet (bool on)
    {
        // The offset is captured only when the link turns on. Example: dry -6 dB and wet -12 dB
        // give an offset of 6 dB.
        if (on && ! linkOn.load())
            linkOffset.store (params.dry->getValue() - params.wet->getValue());

        linkOn.store (on);
    }
} // namespace nv::corvel
