/*
 * Bridges a product's parameter set to the host through JUCE's index-based parameter calls, maps
 * its preset list onto the host's program list, and frames the product's audio path. A parameter
 * change that did not come from the host is relayed with setParameterNotifyingHost.
 * relayNotificationType marks that relay, so the setParameter call it leads to returns without
 * setting the parameter again. Global preferences open at construction. createPresetManagers must
 * wait until the product's parameters exist, because it picks the preset carrier by whether the
 * parameter set is empty.
 */
#include "framework/params/PluginProcessor.h"

#include <cmath>

// The index-based parameter interface is what both plug-in wrappers adapt.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace skelda
{
    PluginProcessor::PluginProcessor (const BusesProperties& buses, const juce::String& name)
        : juce::AudioProcessor (buses),
          pluginName (name),
          globalPreferences (std::make_unique<GlobalPreferences> (defaultPreferencesOptions (name))),
          processorParamsSet (std::make_unique<ProcessorParamsSet> (*this)),
          hostKind (detectHost())
    {
    }

    PluginProcessor::~PluginProcessor() = default;

    void PluginProcessor::createPresetManagers (const juce::String& version)
    {
        // The parameter set carries the presets unless the product keeps its parameters as processor parameters.
        auto& carrier = paramSet.size() > 0 ? static_cast<PresetStateManager&> (paramSet)
                                             : static_cast<PresetStateManager&> (*processorParamsSet);
        presetManager = std::make_unique<PresetFileManager> (PresetFileManager::makeOptions (pluginName, version, "presets", "DesignersPresets", "presets"),
                                                             carrier,
                                                             &undoManager,
                                                             *globalPreferences);
        // The default frozen set is recalled only after the preset manager has loaded the default
        // preset, and the product's own state managers are registered last.
        frozenState.recallDefaultFrozen (globalPreferences->getFile());
        registerStateManagers();
    }

    int PluginProcessor::getNumPrograms()
    {
        // Hosts expect at least one program.
        return presetManager != nullptr ? juce::jmax (1, presetManager->getNumPrograms()) : 1;
    }

    int PluginProcessor::getCurrentProgram()
    {
        // Before createPresetManagers runs, the host sees one program at index 0 with an empty
        // name.
        return presetManager != nullptr ? presetManager->getCurrentProgram() : 0;
    }

    void PluginProcessor::setCurrentProgram (int index)
    {
        if (presetManager != nullptr)
            presetManager->setCurrentProgram (index);
    }

    const juce::String PluginProcessor::getProgramName (int index)
    {
        return presetManager != nullptr ? presetManager->getProgramName (index) : juce::String();
    }

    PluginProcessor::HostKind PluginProcessor::detectHost()
    {
        const juce::PluginHostType host;

        if (host.isLogic())
            return HostKind::logic;

        if (host.isAbletonLive())
            return HostKind::abletonLive;

        return HostKind::other;
    }

    void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        // Flush-to-zero covers the MIDI handling as well as the audio path.
        const juce::ScopedNoDenormals noDenormals;

        if (midiEnabled.load())
            processMidi (midi);

        processAudio (buffer);
    }

    void PluginProcessor::paramChanged (Param* param, int notificationType, double value, double normalisedValue)
    {
        if (notificationType != Param::fromHost)
        {
            // The mark is set before the host is notified, so setParameter, reached through
            // setParameterNotifyingHost, can recognise its own echo. When no host index exists
            // there is no echo to swallow, so the mark is cleared at once.
            relayNotificationType.exchange (notificationType);
            const auto index = paramSet.indexOf (param);

            if (index >= 0 && index < getNumParameters())
                setParameterNotifyingHost (index, static_cast<float> (normalisedValue));
            else
                relayNotificationType.store (0);
        }

        // The product hears every change, host changes included, after any relay.
        parameterChanged (param, notificationType, value, normalisedValue);
    }

    int PluginProcessor::getNumParameters()
    {
        // With an empty parameter set the count comes from JUCE's own parameter list.
        return paramSet.size() > 0 ? paramSet.size() : getParameters().size();
    }

    const juce::String PluginProcessor::getParameterName (int index)
    {
        if (auto* p = hostParam (index))
            return p->name;

        return {};
    }

    juce::String PluginProcessor::getParameterName (int index, int maximumLength)
    {
        return getParameterName (index).substring (0, maximumLength);
    }

    juce::String PluginProcessor::getParameterID (int index)
    {
        if (auto* p = hostParam (index))
            return p->id;

        // An index with no parameter reports its number as its id, so index 7 gives "7".
        return juce::String (index);
    }

    float PluginProcessor::getParameter (int index)
    {
        if (auto* p = hostParam (index))
            return static_cast<float> (p->toNormalised (p->getValue()));

        return 0.0f;
    }

    const juce::String PluginProcessor::getParameterText (int index)
    {
        return getParameterText (index, 0);
    }

    juce::String PluginProcessor::getParameterText (int index, int maximumLength)
    {
        if (auto* p = hostParam (index))
            return p->getDisplayText (p->getValue(), maximumLength);

        return {};
    }

    int PluginProcessor::getParameterNumSteps (int index)
    {
        if (auto* p = hostParam (index))
        {
            if (p->kind == Param::boolean)
                return 2;

            // A continuous parameter without a step reports JUCE's continuous default.
            if (p->interval <= 0.0)
                return juce::AudioProcessor::getDefaultNumParameterSteps();

            // Counts both ends: a range of 10 with an interval of 0.5 gives floor(20) + 1 = 21
            // steps.
            return static_cast<int> (std::floor (p->range / p->interval)) + 1;
        }

        return juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    float PluginProcessor::getParameterDefaultValue (int index)
    {
        if (auto* p = hostParam (index))
            return static_cast<float> (p->toNormalised (p->defaultValue));

        return 0.0f;
    }

    juce::String PluginProcessor::getParameterLabel (int index) const
    {
        if (auto* p = hostParam (index))
            return p->unit;

        return {};
    }

    bool PluginProcessor::isParameterAutomatable (int index) const
    {
        if (auto* p = hostParam (index))
            return p->automatable;

        return false;
    }

    bool PluginProcessor::isMetaParameter (int index) const
    {
        if (auto* p = hostParam (index))
            return p->meta;

        return false;
    }

    void PluginProcessor::setParameter (int index, float normalisedValue)
    {
        // A set that arrives while the mark is up is the echo of our own relay and is already
        // applied, so it only clears the mark.
        if (relayNotificationType.load() != 0)
        {
            relayNotificationType.store (0);
            return;
        }

        auto* p = hostParam (index);

        // Host writes to parameters marked not automatable are ignored.
        if (p == nullptr || ! p->automatable)
            return;

        // Tagged fromHost so that paramChanged does not relay it back, and recorded in the undo
        // manager.
        p->setValue (Param::fromHost, &undoManager, p->fromNormalised (normalisedValue));
        relayNotificationType.store (0);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
