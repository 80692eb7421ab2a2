#include "processor/CorvelProcessor.h"
#include "processor/CorvelIdentity.h"
#include "processor/CorvelLocalisedStringsManager.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

namespace nv::corvel
{
    namespace
    {
        std::atomic<CorvelProcessor::EditorFactory> editorFactory { nullptr };

        // Beyond +100 dBFS a sample is a fault upstream, not a signal: like NaN and the infinities it would fill the
        // resonators and pin the safety limiter down for seconds.
        constexpr float inputCeiling = 1.0e5f;

        // Replaces non-finite and absurd samples by 0, without a branch per sample; true when all n are then zero.
        bool sanitise (float* p, int n) noexcept
        {
            constexpr auto ceilingBits = std::bit_cast<std::uint32_t> (inputCeiling);
            std::uint32_t any = 0;

            for (int i = 0; i < n; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, p + i, sizeof (bits));
                const auto magnitude = bits & 0x7fffffffu;
                const auto keep = 0u - static_cast<std::uint32_t> (magnitude <= ceilingBits);
                any |= magnitude & keep;
                bits &= keep;
                std::memcpy (p + i, &bits, sizeof (bits));
            }

            return any == 0;
        }
    }

    CorvelProcessor::CorvelProcessor()
        : skelda::PluginProcessor (BusesProperties()
                                       .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                       .withOutput ("Output", juce::AudioChannelSet::stereo(), true),
                                   productIdentity())
    {
        localisedStrings = std::make_unique<CorvelLocalisedStringsManager> (globalPreferences.get());
        params = CorvelParameters::createIn (paramSet);
        builder.setChangeCounter (params.internal);
        createPresetManagers (JucePlugin_VersionString);

        for (size_t ch = 0; ch < 2; ++ch)
        {
            banks[ch] = std::make_unique<ResonatorBank> (maxResonatorCount);

            auto cf = std::make_unique<ChannelFilter>();
            auto pair = std::make_unique<skelda::NvDelayHPLPFiltersSerie12dB>();
            cf->pair = pair.get();
            cf->filter.addFilter (std::move (pair));
            filters[ch] = std::move (cf);
        }

        for (int i = 0; i < paramSet.size(); ++i)
            paramSet.getParam (i)->addListener (this);
    }

    CorvelProcessor::~CorvelProcessor()
    {
        for (int i = 0; i < paramSet.size(); ++i)
            paramSet.getParam (i)->removeListener (this);
    }

    void CorvelProcessor::setEditorFactory (EditorFactory factory) noexcept
    {
        editorFactory = factory;
    }

    juce::AudioProcessorEditor* CorvelProcessor::createEditorInstance()
    {
        const auto factory = editorFactory.load();
        return factory != nullptr ? factory (*this) : nullptr;
    }

    void CorvelProcessor::registerStateManagers()
    {
        for (auto* curve : { &builder.getDensityFunction(), &builder.getDecayFunction(), &builder.getAmplitudeFunction() })
            presetManager->addStateManager (curve);
    }

    void CorvelProcessor::setNoteTuningEnabled (bool shouldBeEnabled)
    {
        if (shouldBeEnabled)
            setMidiEnabled (true);

        switchNoteTuning (shouldBeEnabled);
    }

    void CorvelProcessor::switchNoteTuning (bool on)
    {
        if (on && ! noteTuningOn.load())
        {
            // Notes held before are forgotten by the audio thread, which owns them; a chord rings on as it was.
            handOverChord (getTuningChord());
            tuningNote.store (NoteTuning::noNote);
        }

        noteTuningOn.store (on);
    }

    void CorvelProcessor::setNoteTuningMode (NoteTuningMode mode)
    {
        const bool poly = mode == NoteTuningMode::poly;

        if (poly == polyOn.exchange (poly))
            return;

        handOverChord ({});
    }

    void CorvelProcessor::handOverChord (ChordNotes chord)
    {
        // Tuned here at once, for a processor that is not playing; the audio thread takes the same chord again on its
        // next block, over whatever a block running meanwhile left.
        chordHandedOver.store (chord.getPacked());
        ChordTuning tuning;
        tuning.restore (chord);
        tuneChord (tuning, false);
        notesReset.store (1);
    }

    void CorvelProcessor::saveInstanceSettings (juce::XmlElement& root) const
    {
        root.setAttribute ("isNoteTuningEnabled", isNoteTuningEnabled() ? 1 : 0);
        root.setAttribute ("noteTuningMode", getNoteTuningMode() == NoteTuningMode::poly ? "poly" : "mono");

        if (const auto chord = getTuningChord(); ! chord.isEmpty())
            root.setAttribute ("noteTuningChord", chord.toText());
    }

    void CorvelProcessor::loadInstanceSettings (const juce::XmlElement& root)
    {
        // The stored MIDI switch stands: a user may have turned MIDI off after turning note tuning on.
        switchNoteTuning (root.getBoolAttribute ("isNoteTuningEnabled", false));

        // Older states, and any mode this build does not know, play Mono. A chord that does not parse is left out.
        const bool poly = root.getStringAttribute ("noteTuningMode") == "poly";
        polyOn.store (poly);
        handOverChord (poly ? ChordNotes::fromText (root.getStringAttribute ("noteTuningChord")) : ChordNotes());
    }

    void CorvelProcessor::takeNotesReset()
    {
        if (! takeFlag (notesReset))
            return;

        noteTuning = {};
        chordTuning = {};
        chordTuning.restore (polyOn.load() ? ChordNotes (chordHandedOver.load()) : ChordNotes());
        tuneChord (chordTuning, false);
    }

    void CorvelProcessor::processMidi (juce::MidiBuffer& midi)
    {
        skelda::PluginProcessor::processMidi (midi);

        if (! noteTuningOn.load())
            return;

        takeNotesReset();
        const auto channel = getMidiChannel();
        const bool poly = polyOn.load();
        bool changed = false;

        // Raw bytes: a juce::MidiMessage copy of a long event would allocate.
        for (const auto event : midi)
        {
            if (event.numBytes < 3 || (channel != 0 && channel != (event.data[0] & 0x0f) + 1))
                continue;

            const auto status = event.data[0] & 0xf0;
            const int data1 = event.data[1] & 0x7f, data2 = event.data[2] & 0x7f;

            if (poly)
                handleChordEvent (status, data1, data2, changed);
            else if (status == 0x90 && data2 > 0)
                changed = noteTuning.noteOn (data1) || changed;
            else if (status == 0x80 || status == 0x90)
                changed = noteTuning.noteOff (data1) || changed;
            else if (status == 0xe0)
                changed = noteTuning.pitchWheel (data1 | (data2 << 7)) || changed;
            else if (status == 0xb0 && (data1 == 123 || data1 == 120))
                noteTuning.releaseAll();
        }

        // Once per block, with the block's last notes: a chord costs one rebuild, not one per note.
        if (changed && poly)
        {
            tuneChord (chordTuning, true);

            if (const auto lowest = chordTuning.getNotes().lowest(); lowest >= 0)
                tuningNote.store (lowest);
        }
        else if (changed)
        {
            retune();
        }
    }

    void CorvelProcessor::handleChordEvent (int status, int data1, int data2, bool& changed) noexcept
    {
        if (status == 0x90 && data2 > 0)
            changed = chordTuning.noteOn (data1) || changed;
        else if (status == 0x80 || status == 0x90)
            changed = chordTuning.noteOff (data1) || changed;
        else if (status == 0xe0)
            changed = chordTuning.pitchWheel (data1 | (data2 << 7)) || changed;
        else if (status == 0xb0 && data1 == 64)
            changed = chordTuning.sustainPedal (data2 >= 64) || changed;
        else if (status == 0xb0 && (data1 == 123 || data1 == 120))
            changed = chordTuning.forgetAll() || changed;
    }

    void CorvelProcessor::retune()
    {
        // The base frequency first, so that a constraint switched on here starts from the note's partials. While the
        // constraint is off this costs two rebuilds, one for each parameter; after that, one per note.
        params.baseFreq->setValue (skelda::Param::fromMidi, nullptr, noteTuning.getFrequency());

        if (params.constraintActive->getValue() < 0.5)
            params.constraintActive->setValue (skelda::Param::fromMidi, nullptr, 1.0);

        tuningNote.store (noteTuning.getNote());
    }

    void CorvelProcessor::tuneChord (const ChordTuning& tuning, bool setBase)
    {
        // The intervals are stored first and taken along by the rebuild the base frequency causes: one rebuild a chord.
        std::array<float, ChordNotes::maxNotes> ratios {};
        const auto count = tuning.getRatios (ratios.data());
        builder.setChord (ratios.data(), count);

        if (setBase && count > 0)
        {
            params.baseFreq->setValue (skelda::Param::fromMidi, nullptr, tuning.getFrequency());

            if (params.constraintActive->getValue() < 0.5)
                params.constraintActive->setValue (skelda::Param::fromMidi, nullptr, 1.0);
        }

        builder.rebuildIfPending();
        chordPublished.store (tuning.getNotes().getPacked());
    }

    bool CorvelProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
    {
        // The width mix and the limiter address two output channels.
        const auto in = layouts.getMainInputChannelSet();
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
               && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }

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

        if (workCapacity < maximumBlockSize)
            growWorkBuffers (static_cast<int> (juce::nextPowerOfTwo (2 * maximumBlockSize - 1)));

        const auto fs = static_cast<float> (juce::jmax (newSampleRate, 1.0));

        if (fs != sampleRate)
        {
            sampleRate = fs;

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

        const auto cross = (1.0f - width.load()) * 0.5f;
        widthDirectRamp.currentGain = std::sqrt (1.0f - cross);
        widthCrossRamp.currentGain = std::sqrt (cross);
        wetRamp.currentGain = wetMuted.load() ? 0.0f : wetGain.load();
        dryRamp.currentGain = dryMuted.load() ? 0.0f : dryGain.load();

        for (auto& cf : filters)
        {
            cf->filter.prepare (maximumBlockSize, sampleRate);
            cf->hipassSmoother.jumpTo (hipassCutoff.load());
            cf->lowpassSmoother.jumpTo (lowpassCutoff.load());
            cf->pair->getHighPass().setCutoff (hipassCutoff.load());
            cf->pair->getLowPass().setCutoff (lowpassCutoff.load());
        }
    }

    bool CorvelProcessor::takeFlag (std::atomic<int>& flag) noexcept
    {
        // A plain load first: the locked exchange is paid only when the flag is up.
        int expected = 1;
        return flag.load (std::memory_order_relaxed) == 1 && flag.compare_exchange_strong (expected, 0);
    }

    void CorvelProcessor::clearResonatorsAndFilters() noexcept
    {
        for (auto& bank : banks)
            bank->clearState();

        for (auto& cf : filters)
            cf->filter.reset();
    }

    void CorvelProcessor::followTransport (int blockLength)
    {
        auto* host = getPlayHead();

        if (host == nullptr)
            return;

        const auto position = host->getPosition();

        if (! position.hasValue())
            return;

        const auto time = position->getTimeInSamples().orFallback (lastTime);
        const auto tempo = position->getBpm().orFallback (lastTempo);

        if (position->getIsPlaying())
        {
            previousTime = lastTime;
            previousTempo = lastTempo;
        }

        lastTime = time;
        lastTempo = tempo;

        if (! position->getIsPlaying())
            return;

        const auto limit = 2 * static_cast<juce::int64> (std::max (workCapacity, blockLength));
        const auto delta = lastTime - previousTime;
        const bool jumped = delta > limit || (-delta > limit && ! position->getIsLooping());

        if (! jumped)
            return;

        const auto kind = getHostKind();

        if (kind == HostKind::logic)
            return;

        if (kind == HostKind::abletonLive && lastTempo != previousTempo)
            return;

        clearResonatorsAndFilters();
    }

    void CorvelProcessor::copyDry (const juce::AudioBuffer<float>& buffer, int n)
    {
        if (buffer.hasBeenCleared())
        {
            dryBuffer.clear();
            return;
        }

        dryBuffer.copyFrom (0, 0, buffer, 0, 0, n);

        if (numInputChannels >= 2)
            dryBuffer.copyFrom (1, 0, buffer, 1, 0, n);
        else if (numInputChannels == 1 && numOutputChannels == 2)
            dryBuffer.copyFrom (1, 0, buffer, 0, 0, n);
    }

    void CorvelProcessor::runResonators (juce::AudioBuffer<float>& buffer, int n)
    {
        const bool inputClear = dryBuffer.hasBeenCleared();
        banks[0]->process (dryBuffer.getReadPointer (0), buffer.getWritePointer (0), n, inputClear);

        if (numInputChannels >= 2)
            banks[1]->process (dryBuffer.getReadPointer (1), buffer.getWritePointer (1), n, inputClear);
        else if (numOutputChannels >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        // Resting banks give (near enough) zeros: a buffer marked clear lets every later stage skip its work.
        if (inputClear && banks[0]->isAtRest() && (numInputChannels < 2 || banks[1]->isAtRest()))
            buffer.clear();
    }

    void CorvelProcessor::runOutputFilters (juce::AudioBuffer<float>& buffer, int n)
    {
        const auto hipass = hipassCutoff.load();
        const auto lowpass = lowpassCutoff.load();
        const auto on = filtersOn.load();
        const auto channels = juce::jmin (numOutputChannels, 2);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto& cf = *filters[static_cast<size_t> (ch)];
            cf.hipassSmoother.setTarget (hipass);
            cf.lowpassSmoother.setTarget (lowpass);

            if (on != cf.filter.isOn())
                cf.filter.setOn (on);

            // A move within the smoother's least step applies at once, with no glide to carry it.
            if (on && cf.hipassSmoother.isDone() && cf.lowpassSmoother.isDone())
                followSmoothers (cf, ch == 1 ? filters[0]->pair : nullptr);
        }

        if (! on)
        {
            for (int ch = 0; ch < channels; ++ch)
                filters[static_cast<size_t> (ch)]->filter.processBlock (buffer.getWritePointer (ch), n);

            return;
        }

        const auto settled = [] (const ChannelFilter& cf) {
            return cf.hipassSmoother.isDone() && cf.lowpassSmoother.isDone() && ! cf.filter.isFading() && ! cf.filter.isSwitching();
        };

        // Glides and fades go sample by sample, both channels together so that the right one can take the left one's
        // freshly computed coefficients; from the sample where a channel has settled on, its pair's block kernel computes
        // exactly what the per-sample path would.
        std::array<float*, 2> data { nullptr, nullptr };
        std::array<int, 2> settledFrom { n, n };

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto& cf = *filters[static_cast<size_t> (ch)];

            // Silence through a settled filter at rest stays silence.
            if (! (buffer.hasBeenCleared() && cf.pair->isAtRest() && settled (cf)))
            {
                data[static_cast<size_t> (ch)] = buffer.getWritePointer (ch);
                settledFrom[static_cast<size_t> (ch)] = 0;
            }
        }

        for (int i = 0; i < n; ++i)
        {
            bool gliding = false;

            for (size_t ch = 0; ch < static_cast<size_t> (channels); ++ch)
            {
                auto& cf = *filters[ch];

                if (settledFrom[ch] != i || settled (cf))
                    continue;

                followSmoothers (cf, ch == 1 ? filters[0]->pair : nullptr);
                data[ch][i] = cf.filter.processSample (data[ch][i]);
                settledFrom[ch] = i + 1;
                gliding = true;
            }

            if (! gliding)
                break;
        }

        const auto stereoFrom = channels == 2 ? juce::jmax (settledFrom[0], settledFrom[1]) : n;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto from = settledFrom[static_cast<size_t> (ch)];

            if (from < stereoFrom)
                filters[static_cast<size_t> (ch)]->pair->processBlock (buffer.getWritePointer (ch) + from, stereoFrom - from);
        }

        // Both channels together once both have settled.
        if (stereoFrom < n)
            skelda::NvDelayHPLPFiltersSerie12dB::processStereo (*filters[0]->pair, *filters[1]->pair,
                                                                buffer.getWritePointer (0) + stereoFrom,
                                                                buffer.getWritePointer (1) + stereoFrom, n - stereoFrom);
    }

    void CorvelProcessor::followSmoothers (ChannelFilter& cf, skelda::NvDelayHPLPFiltersSerie12dB* leader) noexcept
    {
        auto& hp = cf.pair->getHighPass();
        auto& lp = cf.pair->getLowPass();

        // Compared with the requested cut-off so that one above fs/2 is not recomputed every sample.
        if (const auto f = cf.hipassSmoother.advance(); f != hp.getCutoff())
        {
            if (leader != nullptr && leader->getHighPass().getCutoff() == f)
                hp.setCutoffAs (leader->getHighPass());
            else
                hp.setCutoff (f);
        }

        if (const auto f = cf.lowpassSmoother.advance(); f != lp.getCutoff())
        {
            if (leader != nullptr && leader->getLowPass().getCutoff() == f)
                lp.setCutoffAs (leader->getLowPass());
            else
                lp.setCutoff (f);
        }
    }

    bool CorvelProcessor::isResting() const noexcept
    {
        if (! (banks[0]->isAtRest() && banks[1]->isAtRest() && limiters[0].isIdle() && limiters[1].isIdle()))
            return false;

        if (width.load() != settledWidth || wetRamp.currentGain != (wetMuted.load() ? 0.0f : wetGain.load())
            || dryRamp.currentGain != (dryMuted.load() ? 0.0f : dryGain.load()))
            return false;

        const auto on = filtersOn.load();
        const auto hipass = hipassCutoff.load(), lowpass = lowpassCutoff.load();

        for (int ch = 0; ch < juce::jmin (numOutputChannels, 2); ++ch)
        {
            const auto& cf = *filters[static_cast<size_t> (ch)];

            if (cf.filter.isOn() != on || cf.filter.isFading() || cf.filter.isSwitching())
                return false;

            if (on && ! (cf.pair->isAtRest() && cf.hipassSmoother.isDone() && cf.lowpassSmoother.isDone() && cf.hipassSmoother.getCurrent() == hipass && cf.lowpassSmoother.getCurrent() == lowpass))
                return false;
        }

        return true;
    }

    void CorvelProcessor::mixWidth (juce::AudioBuffer<float>& buffer, int n)
    {
        const auto w = width.load();
        const auto cross = (1.0f - w) * 0.5f;
        const auto direct = std::sqrt (1.0f - cross), crossed = std::sqrt (cross);

        if (buffer.hasBeenCleared())
        {
            // Nothing to mix; the ramps still move on.
            widthDirectRamp.apply (buffer, 2, n, direct);
            widthCrossRamp.apply (buffer, 2, n, crossed);
            settledWidth = widthDirectRamp.currentGain == direct && widthCrossRamp.currentGain == crossed ? w : -1.0f;
            return;
        }

        wetBuffer.copyFrom (0, 0, buffer, 0, 0, n);
        wetBuffer.copyFrom (1, 0, buffer, 1, 0, n);
        widthDirectRamp.apply (buffer, 2, n, direct);
        widthCrossRamp.apply (wetBuffer, 2, n, crossed);
        settledWidth = widthDirectRamp.currentGain == direct && widthCrossRamp.currentGain == crossed ? w : -1.0f;

        buffer.addFrom (0, 0, wetBuffer, 1, 0, n);
        buffer.addFrom (1, 0, wetBuffer, 0, 0, n);
    }

    void CorvelProcessor::takeSpectrum (bool countChanged) noexcept
    {
        const auto& spectrum = builder.getAcquiredSpectrum();
        const auto newCount = modeCount.load();

        for (auto& bank : banks)
        {
            const auto slots = juce::jmin (nv::corvel::Spectrum::maxSlots, juce::jmax (bank->getCount(), countChanged ? newCount : 0));
            bank->setSlots (spectrum.frequencies.data(), spectrum.gains.data(), spectrum.decayTimes.data(), slots);

            if (countChanged)
                bank->setCount (newCount);
        }
    }

    void CorvelProcessor::processAudio (juce::AudioBuffer<float>& buffer)
    {
        const auto n = buffer.getNumSamples();
        followTransport (n);

        // Some hosts hand over more than they announced. Growing the work buffers here would allocate on the audio
        // thread, so a longer block goes through in slices that fit them; only an unprepared processor grows.
        if (n <= workCapacity || workCapacity == 0)
            return processSlice (buffer);

        for (int start = 0; start < n; start += workCapacity)
        {
            juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, std::min (workCapacity, n - start));
            processSlice (slice);
        }
    }

    void CorvelProcessor::processSlice (juce::AudioBuffer<float>& buffer)
    {
        const auto n = buffer.getNumSamples();
        bool silent = true;

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            silent = sanitise (buffer.getWritePointer (ch), n) && silent;

        if (silent)
            buffer.clear();

        if (workCapacity < n)
            growWorkBuffers (2 * n);

        if (const auto w = width.load(); w != banks[1]->getPolaritySelector())
            banks[1]->setPolaritySelector (w);

        if (const auto countChanged = takeFlag (modesChanged); builder.acquireSpectrum() || countChanged)
            takeSpectrum (countChanged);

        if (takeFlag (resetRequested))
            for (auto& bank : banks)
                bank->clearState();

        // Silence into a plug-in where nothing rings, glides or fades: the whole path would give silence and move no
        // state, so it is skipped.
        if (silent && isResting())
        {
            ringingMeter.afterBlock (*banks[0], numInputChannels >= 2 ? banks[1].get() : nullptr, n);
            return;
        }

        copyDry (buffer, n);

        runResonators (buffer, n);
        ringingMeter.afterBlock (*banks[0], numInputChannels >= 2 ? banks[1].get() : nullptr, n);
        runOutputFilters (buffer, n);
        mixWidth (buffer, n);

        wetRamp.apply (buffer, numOutputChannels, n, wetMuted.load() ? 0.0f : wetGain.load());
        dryRamp.apply (dryBuffer, 2, n, dryMuted.load() ? 0.0f : dryGain.load());
        buffer.addFrom (0, 0, dryBuffer, 0, 0, n);

        if (numOutputChannels >= 2)
            buffer.addFrom (1, 0, dryBuffer, 1, 0, n);

        const bool outputClear = buffer.hasBeenCleared();

        for (int ch = 0; ch < 2; ++ch)
            if (! (outputClear && limiters[static_cast<size_t> (ch)].isIdle()))
                limiters[static_cast<size_t> (ch)].process (buffer.getWritePointer (ch), n);
    }

    void CorvelProcessor::followLink (int type, skelda::Param* partner, double partnerValue)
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

    void CorvelProcessor::parameterChanged (skelda::Param* p, int type, double v, double x)
    {
        const auto gainFromDecibels = [] (double dB) { return dB > -60.0 ? static_cast<float> (std::pow (10.0, dB / 20.0)) : 0.0f; };

        if (p == params.numModes)
        {
            if (type == skelda::Param::fromState)
                resetRequested.store (1);

            const auto count = static_cast<int> (std::nearbyint (v));

            if (count == modeCount.load())
                return;

            modeCount.store (count);
            builder.setResonatorCount (count);
            modesChanged.store (1);
        }
        else if (p == params.constraintActive)
        {
            if (const bool off = ! (x > 0.5); off != builder.isConstraintOff())
                builder.setConstraintOff (off);
        }
        else if (p == params.relaxation)
        {
            if (const auto r = static_cast<float> (x); r != builder.getRelaxation())
                builder.setRelaxation (r);
        }
        else if (p == params.baseFreq)
        {
            const auto f = juce::jlimit (CorvelSpectrumBuilder::minimumFrequency, CorvelSpectrumBuilder::maximumFrequency, static_cast<float> (v));

            if (f != builder.getBaseFrequency())
                builder.setBaseFrequency (f);
        }
        else if (p == params.inharmonicity)
        {
            if (const auto b = static_cast<float> (v); b != builder.getInharmonicity())
                builder.setInharmonicity (b);
        }
        else if (p == params.masterDecay)
        {
            if (const auto d = static_cast<float> (v); d != builder.getMasterDecay())
                builder.setMasterDecay (d);
        }
        else if (p == params.width)
        {
            width.store (static_cast<float> (x));
        }
        else if (p == params.dry)
        {
            dryGain.store (gainFromDecibels (v));
            followLink (type, params.wet, v - linkOffset.load());
        }
        else if (p == params.wet)
        {
            wetGain.store (gainFromDecibels (v));
            followLink (type, params.dry, v + linkOffset.load());
        }
        else if (p == params.bypassDrySignal)
        {
            dryMuted.store (x > 0.5);
        }
        else if (p == params.bypassWetSignal)
        {
            wetMuted.store (x > 0.5);
        }
        else if (p == params.dryWetLink)
        {
            const bool on = x > 0.5;

            if (on && ! linkOn.load())
                linkOffset.store (params.dry->getValue() - params.wet->getValue());

            linkOn.store (on);
        }
        else if (p == params.hipassFreq)
        {
            hipassCutoff.store (static_cast<float> (v));
        }
        else if (p == params.lowpassFreq)
        {
            lowpassCutoff.store (static_cast<float> (v));
        }
        else if (p == params.bypassFilter)
        {
            filtersOn.store (x <= 0.5);
        }
    }
} // namespace nv::corvel
