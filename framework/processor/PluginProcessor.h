#pragma once

#include "framework/services/LocalisedStringsManager.h"
#include "framework/utils/ConstructionThread.h"
#include "framework/utils/ProductIdentity.h"

#include "framework/params/ParamSet.h"
#include "framework/processor/FrozenPresetStateManager.h"
#include "framework/processor/ParamsMidiMapper.h"
#include "framework/processor/ProcessorParamsSet.h"
#include "framework/state/GlobalPreferences.h"
#include "framework/state/MidiProgramsCache.h"
#include "framework/state/PreferencesStateManager.h"
#include "framework/state/PresetFileManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <bit>

namespace skelda
{
    /** The framework's processor: the frame around a product's audio path and the index-based host bridge. */
    class PluginProcessor : public juce::AudioProcessor,
                            public Param::Listener,
                            public juce::AsyncUpdater
    {
    public:
        /** Hosts whose transport needs special care. */
        enum class HostKind
        {
            other,
            logic,
            abletonLive
        };

        /** Told when the MIDI switches, the controller channel or the learn state change; message thread. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void midiEnabledChanged (PluginProcessor*, bool) {}
            virtual void midiProgramChangeEnabledChanged (PluginProcessor*, bool) {}
            virtual void midiChannelChanged (PluginProcessor*, int) {}
            virtual void midiLearnChanged (PluginProcessor*, bool) {}
        };

        /** Installs the product's identity (the first one stays for the process) and opens its global preferences. */
        PluginProcessor (const BusesProperties& buses, const ProductIdentity& identity);
        ~PluginProcessor() override;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) final;
        using juce::AudioProcessor::processBlock;
        juce::AudioProcessorEditor* createEditor() override { return createEditorInstance(); }

        /** Adds the product's own state managers (curves, …) to the presets, before the default preset loads. */
        virtual void registerStateManagers() {}
        /** The product's audio path; runs on the audio thread inside a flush-to-zero scope. */
        virtual void processAudio (juce::AudioBuffer<float>& buffer) = 0;
        /** Mapped controllers move parameters, learn maps the waiting parameter, program changes are posted to the
            message thread. Audio thread: no lock, no allocation. */
        virtual void processMidi (juce::MidiBuffer& midi);
        virtual int getFirstReleaseYear() const { return 0; }
        virtual juce::String getVersionText() const { return {}; }
        virtual juce::String getCreditsText() const { return {}; }
        virtual juce::AudioProcessorEditor* createEditorInstance() = 0;
        /** Where and how the global preferences are kept; a product may change them and reopen with reopenGlobalPreferences. */
        virtual juce::PropertiesFile::Options getPreferencesOptions() const { return defaultPreferencesOptions (pluginName); }
        /** The product's reaction to a parameter change; any thread. */
        virtual void parameterChanged (Param* param, Param::NotificationType notificationType, double value, double normalisedValue) = 0;

        /** Relays the change to the host (except host changes), then calls parameterChanged. */
        void paramChanged (Param* param, int notificationType, double value, double normalisedValue) override;
        /** Message thread: loads the preset of the last program change. */
        void handleAsyncUpdate() override;
        /** Message thread: tells the host about changes made inside processBlock (MIDI controllers). */
        void flushDeferredRelays();

        /** A widget starts or ends waiting for a controller to map to its parameter; message thread. */
        void startMidiLearn (Param* param);
        void endMidiLearn();
        Param* getLearningParam() const noexcept { return learningParam.load(); }
        ParamsMidiMapper& getMidiMapper() noexcept { return midiMapper; }
        PresetFileManager& getMidiPresetManager() noexcept { return *midiPresetManager; }

        // Index-based host interface over the parameter set.
        int getNumParameters() override;
        const juce::String getParameterName (int index) override;
        juce::String getParameterName (int index, int maximumLength) override;
        juce::String getParameterID (int index) override;
        float getParameter (int index) override;
        const juce::String getParameterText (int index) override;
        juce::String getParameterText (int index, int maximumLength) override;
        int getParameterNumSteps (int index) override;
        float getParameterDefaultValue (int index) override;
        juce::String getParameterLabel (int index) const override;
        bool isParameterAutomatable (int index) const override;
        bool isMetaParameter (int index) const override;
        void setParameter (int index, float normalisedValue) override;

        // The host's program list is the preset list.
        int getNumPrograms() override;
        int getCurrentProgram() override;
        void setCurrentProgram (int index) override;
        const juce::String getProgramName (int index) override;
        void changeProgramName (int, const juce::String&) override {}

        PresetFileManager& getPresetManager() noexcept { return *presetManager; }
        ParamSet& getParamSet() noexcept { return paramSet; }
        /** The ids the freezer and the MIDI mapping walk: the parameter set's, or the host parameters' when it is empty. */
        juce::StringArray getStateParameterIds() const;
        GlobalPreferences& getGlobalPreferences() noexcept { return *globalPreferences; }
        PreferencesStateManager& getInstancePreferences() noexcept { return instancePreferences; }
        FrozenPresetStateManager& getFrozenState() noexcept { return frozenState; }
        void reopenGlobalPreferences() { globalPreferences->replaceFile (getPreferencesOptions()); }
        /** Chooses the interface language for every editor opened from now on; message thread. */
        LocalisedStringsManager& getLocalisedStringsManager() noexcept { return *localisedStrings; }
        juce::UndoManager& getUndoManager() noexcept { return undoManager; }

        HostKind getHostKind() const noexcept { return hostKind; }
        /** Lets tests play a particular host. */
        void setHostKind (HostKind kind) noexcept { hostKind = kind; }

        using juce::AudioProcessor::addListener;
        using juce::AudioProcessor::removeListener;
        void addListener (Listener* l) { processorListeners.addIfNotAlreadyThere (l); }
        void removeListener (Listener* l) { processorListeners.removeFirstMatchingValue (l); }

        // Instance settings saved with the host state.
        bool isMidiEnabled() const noexcept { return midiEnabled.load(); }
        void setMidiEnabled (bool shouldBeEnabled);
        bool isMidiProgramChangeEnabled() const noexcept { return programChangeEnabled.load(); }
        void setMidiProgramChangeEnabled (bool shouldBeEnabled);
        /** 0: controllers of every channel; 1..16: that channel only. */
        int getMidiChannel() const noexcept { return midiChannel.load(); }
        void setMidiChannel (int channel);
        int getEditorWidth() const noexcept { return editorWidth; }
        int getEditorHeight() const noexcept { return editorHeight; }
        void setEditorSize (int width, int height) noexcept { editorWidth = width, editorHeight = height; }

        /** The product's own instance settings, kept as attributes of the state's root. Readers ignore attributes they
            do not know, so a state with a newer setting still loads in an older build, and a missing one must read as
            its default. */
        virtual void saveInstanceSettings (juce::XmlElement&) const {}
        virtual void loadInstanceSettings (const juce::XmlElement&) {}

        /** The whole instance: settings, instance preferences, frozen set, presets' state and references. */
        void getStateInformation (juce::MemoryBlock& destData) override;
        /** Ignores, unchanged, any block that does not unwrap, parse and carry this plug-in's root tag. */
        void setStateInformation (const void* data, int sizeInBytes) override;
        /** Unwraps and parses a host state block; null for short, foreign-magic, non-positive-length, cut or unparsable blocks. */
        static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);
        /** The plug-in name without " _-:", the root tag of states, presets and clipboard copies. */
        juce::String getStateRootTag() const { return PresetFileManager::cleanPluginName (pluginName); }

    protected:
        /** Call once the product's parameters exist: builds the preset manager (which loads the default preset),
            recalls the default frozen set, then registers the product's state managers. */
        void createPresetManagers (const juce::String& version);

        const juce::String pluginName;
        juce::UndoManager undoManager;
        ParamSet paramSet;
        // One for every instance in the process: the instances hear each other's changes.
        std::shared_ptr<GlobalPreferences> globalPreferences;
        // The framework's own until the product puts one with its texts in its place.
        std::unique_ptr<LocalisedStringsManager> localisedStrings;
        FrozenPresetStateManager frozenState { *this };
        PreferencesStateManager instancePreferences;
        std::unique_ptr<ProcessorParamsSet> processorParamsSet;
        ParamsMidiMapper midiMapper { *this };
        std::unique_ptr<PresetFileManager> presetManager, midiPresetManager;
        juce::SharedResourcePointer<MidiProgramsCache> midiPrograms;
        MidiProgramsCache::PendingProgram pendingProgram;
        std::atomic<int> relayNotificationType { 0 };
        std::atomic<bool> midiEnabled { false }, programChangeEnabled { false };
        std::atomic<int> midiChannel { 0 };
        int editorWidth = -1, editorHeight = -1;
        juce::Array<Listener*> processorListeners;
        std::atomic<Param*> learningParam { nullptr };

        static constexpr int maxDeferredRelays = 64;
        static thread_local bool insideProcessBlock;
        ConstructionThread messageThread;
        std::array<std::atomic<float>, maxDeferredRelays> deferredRelayValues {};
        std::atomic<std::uint64_t> deferredRelays { 0 };
        static_assert (std::atomic<std::uint64_t>::is_always_lock_free);
        int learnCount = 0;

        // Polls for program changes: posting a message from the audio thread would take the message queue's lock.
        struct ProgramPoller : juce::Timer
        {
            explicit ProgramPoller (PluginProcessor& p) : owner (p) { startTimer (20); }
            void timerCallback() override
            {
                owner.flushDeferredRelays();
                owner.handleAsyncUpdate();
            }
            PluginProcessor& owner;
        };
        std::unique_ptr<ProgramPoller> programPoller;

        template <typename Callback>
        void callProcessorListeners (Callback&& callback)
        {
            for (int i = processorListeners.size(); --i >= 0;)
            {
                callback (*processorListeners.getUnchecked (i));
                i = juce::jmin (i, processorListeners.size());
            }
        }

    private:
        PresetStateManager& presetCarrier() noexcept;
        Param* hostParam (int index) const noexcept { return paramSet.getParam (index); }
        static HostKind detectHost();

        HostKind hostKind;

        static_assert (std::atomic<int>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
    };
}
