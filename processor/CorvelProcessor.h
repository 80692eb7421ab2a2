#pragma once

#include "dsp/CorvelSpectrumBuilder.h"
#include "dsp/ResonatorBank.h"
#include "dsp/StereoOutputFilter.h"
#include "framework/processor/PluginProcessor.h"
#include "processor/ChordTuning.h"
#include "processor/CorvelParameters.h"
#include "processor/GainRamp.h"
#include "processor/NoteTuning.h"
#include "processor/RingingMeter.h"
#include "processor/SafetyLimiter.h"

#include <array>

namespace nv::corvel
{
    /** Corvel's audio processor: sixteen parameters, two resonator banks, output filters, width and dry/wet. */
    class CorvelProcessor : public skelda::PluginProcessor
    {
    public:
        CorvelProcessor();
        ~CorvelProcessor() override;

        const juce::String getName() const override { return "Corvel"; }
        void prepareToPlay (double sampleRate, int maximumBlockSize) override;
        void releaseResources() override {}
        bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
        double getTailLengthSeconds() const override { return 120.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        bool hasEditor() const override { return true; }

        void registerStateManagers() override;
        void processMidi (juce::MidiBuffer& midi) override;
        void saveInstanceSettings (juce::XmlElement& root) const override;
        void loadInstanceSettings (const juce::XmlElement& root) override;
        void processAudio (juce::AudioBuffer<float>& buffer) override;
        juce::String getVersionText() const override { return JucePlugin_VersionString; }
        juce::AudioProcessorEditor* createEditorInstance() override;

        /** Opens the product's editor on a processor. The interface installs it (the plug-in's entry, and the
            interface's own tests and tools) so that the engine links without it; until then createEditor gives none. */
        using EditorFactory = juce::AudioProcessorEditor* (*) (CorvelProcessor&);
        static void setEditorFactory (EditorFactory factory) noexcept;
        void parameterChanged (skelda::Param* param, skelda::Param::NotificationType notificationType, double value,
                               double normalisedValue) override;

        const nv::corvel::CorvelParameters& getParams() const noexcept { return params; }

        /** Note tuning: notes on the MIDI channel set the base frequency (and switch the constraint on). Turning it on
            also turns MIDI on; message thread. */
        bool isNoteTuningEnabled() const noexcept { return noteTuningOn.load(); }
        void setNoteTuningEnabled (bool shouldBeEnabled);
        /** The note that last tuned the resonators, or -1; published by the audio thread. In Poly, the chord's
            lowest. */
        int getTuningNote() const noexcept { return tuningNote.load(); }

        /** Mono: the last held note tunes. Poly: every held note adds its series; the lowest sets "baseFreq" and the
            others ring at their intervals above it. */
        enum class NoteTuningMode
        {
            mono,
            poly
        };

        NoteTuningMode getNoteTuningMode() const noexcept { return polyOn.load() ? NoteTuningMode::poly : NoteTuningMode::mono; }
        /** Message thread. Either change forgets the chord: the resonators ring on the single series of "baseFreq". */
        void setNoteTuningMode (NoteTuningMode mode);
        /** The chord that tunes the resonators in Poly, oldest note first, as the audio thread last published it
            (held or ringing on after release); empty in Mono. Any thread, without waiting. */
        ChordNotes getTuningChord() const noexcept { return ChordNotes (chordPublished.load()); }
        /** The chord's note names from the lowest up, as "C3 E3 G3"; message thread. */
        juce::String getTuningChordNames() const { return getTuningChord().getNames(); }
        /** The base frequency in Hz that the notes last set, or that the chord taken over sets; 0 before either. While
            "baseFreq" holds another value (moved by hand, by a preset), the notes no longer name what rings. Any thread. */
        double getTunedFrequency() const noexcept { return tunedFrequency.load(); }
        CorvelSpectrumBuilder& getSpectrumBuilder() noexcept { return builder; }
        /** The resonator bank of a channel (0 left, 1 right); audio thread, or tests between blocks. */
        const nv::corvel::ResonatorBank& getBank (int channel) const noexcept { return *banks[static_cast<size_t> (channel)]; }
        /** Each resonator's ringing amplitude, published from the audio thread while the editor looks. */
        nv::corvel::RingingMeter& getRingingMeter() noexcept { return ringingMeter; }

    private:
        /** A parameter's change as its handler takes it. */
        struct ParamChange
        {
            skelda::Param::NotificationType type;
            double value, normalisedValue;
        };

        /** A parameter and what its change does. */
        struct ParamHandler
        {
            skelda::Param* CorvelParameters::*param;
            void (*handle) (CorvelProcessor&, ParamChange);
        };

        /** Every parameter the sound follows; "internal" only tells the host of curve edits. */
        static const std::array<ParamHandler, 15> paramHandlers;

        // The road of a block, in order.
        void processSlice (juce::AudioBuffer<float>& buffer);
        bool sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept;
        void takeEngineChanges();
        bool isResting() const noexcept;
        void copyDry (const juce::AudioBuffer<float>& buffer, int n);
        void runResonators (juce::AudioBuffer<float>& buffer, int n);
        void measureRinging (int n) noexcept;
        void mixWidth (juce::AudioBuffer<float>& buffer, int n);
        void mixDryAndWet (juce::AudioBuffer<float>& buffer, int n);
        void limit (juce::AudioBuffer<float>& buffer, int n) noexcept;

        StereoOutputFilter::Targets getFilterTargets() const noexcept;
        int getNumFilteredChannels() const noexcept { return juce::jmin (numOutputChannels, 2); }
        void followTransport (int blockLength);
        void clearResonatorsAndFilters() noexcept;
        void growWorkBuffers (int capacity);
        void takeSpectrum (bool countChanged) noexcept;

        void setResonatorCount (ParamChange change);
        void followLink (skelda::Param::NotificationType type, skelda::Param* partner, double partnerValue);
        void linkDryAndWet (bool on);

        void switchNoteTuning (bool on);
        void handOverChord (ChordNotes chord);
        void takeNotesReset();
        void retuneToNote();
        void retuneToChord();
        void tuneChord (const ChordTuning& tuning, bool setBase);
        void tuneBaseFrequency (double hz);
        static bool takeFlag (std::atomic<int>& flag) noexcept;

        CorvelSpectrumBuilder builder;
        nv::corvel::CorvelParameters params;

        juce::AudioBuffer<float> dryBuffer, wetBuffer;
        int workCapacity = 0;
        float sampleRate = 0.0f;
        int numInputChannels = 2, numOutputChannels = 2;

        std::atomic<float> width { 0.0f }, dryGain { 1.0f }, wetGain { 1.0f };
        std::atomic<bool> dryMuted { false }, wetMuted { false };
        std::atomic<bool> linkOn { false };
        std::atomic<double> linkOffset { 0.0 };
        std::atomic<int> resetRequested { 0 };

        std::atomic<bool> noteTuningOn { false }, polyOn { false };
        std::atomic<int> notesReset { 0 }, tuningNote { nv::corvel::NoteTuning::noNote };
        // The chord as the audio thread last tuned it, and the one it takes on its next notes reset.
        std::atomic<std::uint64_t> chordPublished { 0 }, chordHandedOver { 0 };
        std::atomic<double> tunedFrequency { 0.0 };
        static_assert (std::atomic<double>::is_always_lock_free);
        nv::corvel::NoteTuning noteTuning;
        nv::corvel::ChordTuning chordTuning;

        nv::corvel::GainRamp widthDirectRamp, widthCrossRamp, wetRamp, dryRamp;
        std::array<nv::corvel::SafetyLimiter, 2> limiters;

        juce::int64 lastTime = 0, previousTime = 0;
        double lastTempo = 0.0, previousTempo = 0.0;

        std::atomic<int> modeCount { 0 };
        std::atomic<int> modesChanged { 0 };
        std::array<std::unique_ptr<nv::corvel::ResonatorBank>, 2> banks;
        nv::corvel::RingingMeter ringingMeter;
        float settledWidth = -1.0f; // the width whose gains the width ramps have reached, or -1 while they move

        std::atomic<float> hipassCutoff { 20.0f }, lowpassCutoff { 20000.0f };
        std::atomic<bool> filtersOn { true };
        StereoOutputFilter outputFilter;

        static_assert (std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelProcessor)
    };
} // namespace nv::corvel
