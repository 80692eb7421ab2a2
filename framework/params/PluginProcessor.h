#pragma once

#include "framework/params/ParamSet.h"
#include "framework/params/ProcessorParamsSet.h"
#include "framework/state/FrozenPresetStateManager.h"
#include "framework/state/GlobalPreferences.h"
#include "framework/state/PresetFileManager.h"
#include "framework/state/PreferencesStateManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

        /** Opens the global preferences of the named plug-in. */
        PluginProcessor (const BusesProperties& buses, const juce::String& pluginName);
        ~PluginProcessor() override;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) final;
        using juce::AudioProcessor::processBlock;
        juce::AudioProcessorEditor* createEditor() override { return createEditorInstance(); }

        /** Adds the product's own state managers (curves, …) to the presets after the default preset has loaded. */
        virtual void registerStateManagers() {}
        /** The product's audio path; runs on the audio thread inside a flush-to-zero scope. */
        virtual void processAudio (juce::AudioBuffer<float>& buffer) = 0;
        virtual void processMidi (juce::MidiBuffer&) {}
        virtual int getFirstReleaseYear() const { return 0; }
        virtual juce::String getVersionText() const { return {}; }
        virtual juce::String getCreditsText() const { return {}; }
        virtual juce::AudioProcessorEditor* createEditorInstance() = 0;
        /** Where and how the global preferences are kept; a product may change them and reopen with reopenGlobalPreferences. */
        virtual juce::PropertiesFile::Options getPreferencesOptions() const { return defaultPreferencesOptions (pluginName); }
        /** The product's reaction to a parameter change; any thread. */
        virtual void parameterChanged (Param* param, int notificationType, double value, double normalisedValue) = 0;

        /** Relays the change to the host (except host changes), then calls parameterChanged. */
        void paramChanged (Param* param, int notificationType, double value, double normalisedValue) override;
        void handleAsyncUpdate() override {}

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
        ProcessorParamsSet& getProcessorParamsSet() noexcept { return *processorParamsSet; }
        GlobalPreferences& getGlobalPreferences() noexcept { return *globalPreferences; }
        PreferencesStateManager& getInstancePreferences() noexcept { return instancePreferences; }
        FrozenPresetStateManager& getFrozenState() noexcept { return frozenState; }
        void reopenGlobalPreferences() { globalPreferences->replaceFile (getPreferencesOptions()); }
        juce::UndoManager& getUndoManager() noexcept { return undoManager; }

        HostKind getHostKind() const noexcept { return hostKind; }
        /** Lets tests play a particular host. */
        void setHostKind (HostKind kind) noexcept { hostKind = kind; }

        bool isMidiEnabled() const noexcept { return midiEnabled.load(); }

    protected:
        /** Call once the product's parameters exist: builds the preset manager (which loads the default preset),
            recalls the default frozen set, then registers the product's state managers. */
        void createPresetManagers (const juce::String& version);

        const juce::String pluginName;
        juce::UndoManager undoManager;
        ParamSet paramSet;
        std::unique_ptr<GlobalPreferences> globalPreferences;
        FrozenPresetStateManager frozenState { *this };
        PreferencesStateManager instancePreferences;
        std::unique_ptr<ProcessorParamsSet> processorParamsSet;
        std::unique_ptr<PresetFileManager> presetManager;
        std::atomic<int> relayNotificationType { 0 };
        std::atomic<bool> midiEnabled { false };

    private:
        Param* hostParam (int index) const noexcept { return paramSet.getParam (index); }
        static HostKind detectHost();

        HostKind hostKind;

        static_assert (std::atomic<int>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
    };
}
