/*
 * Adapts the framework's parameter set and preset managers to a JUCE processor through the
 * index-based parameter calls. processBlock flushes denormals, passes control changes to the MIDI
 * mapper and program changes to a pending slot, then runs processAudio; handleAsyncUpdate later
 * loads that program. Parameter changes made on the audio thread are parked per index in a bitmask
 * and a value array, and flushDeferredRelays sends them to the host. relayNotificationType lets
 * setParameter drop the call that telling the host triggers. Instance state is one XML root
 * holding the editor size, MIDI settings and each manager's state.
 */
#include "framework/processor/PluginProcessor.h"
#include "framework/utils/Numbers.h"
#include "framework/utils/SafeXml.h"

#include <cmath>
#if JUCE_INTEL
    #include <xmmintrin.h>
#endif

// The index-based parameter interface is what both plug-in wrappers adapt.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace skelda
{
    PluginProcessor::PluginProcessor (const BusesProperties& buses, const ProductIdentity& identity)
        : juce::AudioProcessor (buses),
          pluginName ((ProductIdentity::install (identity), identity.product)),
          globalPreferences (GlobalPreferences::shared (defaultPreferencesOptions (pluginName))),
          localisedStrings (std::make_unique<LocalisedStringsManager> (globalPreferences.get())),
          processorParamsSet (std::make_unique<ProcessorParamsSet> (*this)),
          hostKind (detectHost())
    {
    }

    PluginProcessor::~PluginProcessor() = default;

    void PluginProcessor::createPresetManagers (const juce::String& version)
    {
        presetManager = std::make_unique<PresetFileManager> (PresetFileManager::makeOptions (pluginName, version, "presets", "DesignersPresets", "presets"),
                                                             presetCarrier(),
                                                             &undoManager,
                                                             *globalPreferences);
        midiPresetManager = std::make_unique<PresetFileManager> (PresetFileManager::makeOptions (pluginName, version, "midi", {}, "midi"),
                                                                 midiMapper,
                                                                 &undoManager,
                                                                 *globalPreferences);
        // The MIDI program list is filled from the preset manager just built; processMidi checks
        // program numbers against its size.
        midiPrograms->fill (*presetManager);
        programPoller = std::make_unique<ProgramPoller> (*this);
        // The default preset loads into the product's managers (curves, …) too, so they are in place first.
        registerStateManagers();
        // Frozen defaults are recalled only after both default presets have loaded, so those loads
        // run with nothing set in frozenState.
        presetManager->loadDefaultPreset();
        midiPresetManager->loadDefaultPreset();
        frozenState.recallDefaultFrozen (globalPreferences->getFile());
    }

    void PluginProcessor::processMidi (juce::MidiBuffer& midi)
    {
        // Settings are read once per block, so a change made mid-block applies from the next
        // block.
        const auto channel = midiChannel.load();
        const auto programsOn = programChangeEnabled.load();
        auto* learning = learningParam.load();

        for (const auto event : midi)
        {
            // Both messages handled here need at least one data byte; shorter events are skipped.
            if (event.numBytes < 2)
                continue;

            // The high nibble is the MIDI message type (0xb0 control change, 0xc0 program change);
            // the low nibble is the channel.
            const auto status = event.data[0] & 0xf0;

            if (status == 0xb0 && event.numBytes >= 3)
            {
                // Channel 0 accepts every channel. Otherwise the setting must equal the channel
                // nibble plus one, e.g. status 0xb3 matches channel 4.
                if (channel == 0 || channel == (event.data[0] & 0x0f) + 1)
                    midiMapper.handleController (event.data[1], event.data[2], learning);
            }
            else if (status == 0xc0 && programsOn && event.data[1] < midiPrograms->size())
            {
                // Program numbers past the end of the list are ignored; handleAsyncUpdate takes
                // the posted number on the message thread.
                pendingProgram.post (event.data[1]);
            }
        }
    }

    void PluginProcessor::flushDeferredRelays()
    {
        // Takes every pending bit at once and clears the lowest set bit each pass: 0b1010 yields
        // index 1, then 3. Only the last value stored for an index is sent.
        for (auto pending = deferredRelays.exchange (0); pending != 0; pending &= pending - 1)
        {
            const auto index = static_cast<int> (std::countr_zero (pending));

            if (index < getNumParameters())
            {
                // Marks the setParameter call this triggers, so that call drops the value instead
                // of applying it again.
                relayNotificationType.exchange (Param::fromMidi);
                setParameterNotifyingHost (index, deferredRelayValues[static_cast<size_t> (index)].load());
            }
        }
    }

    void PluginProcessor::handleAsyncUpdate()
    {
        // Only a non-negative program with a stored document is loaded, along with the file path
        // of that program.
        const auto program = pendingProgram.take();
        juce::String path;
        const juce::XmlElement* document = nullptr;

        if (program >= 0 && midiPrograms->getProgram (program, path, document) && document != nullptr)
            presetManager->loadFromXml (*document, juce::File (path));
    }

    void PluginProcessor::startMidiLearn (Param* param)
    {
        learningParam.store (param);

        // Learns nest: listeners hear about learn mode only on the first start and the last end,
        // while each start switches the learning parameter. Example: start A, start B, then one
        // end leaves B learning; the second end clears it.
        if (learnCount++ == 0)
            callProcessorListeners ([this] (Listener& l) { l.midiLearnChanged (this, true); });
    }

    void PluginProcessor::endMidiLearn()
    {
        // An end with no matching start is ignored, so the count never goes below zero.
        if (learnCount == 0 || --learnCount > 0)
            return;

        learningParam.store (nullptr);
        callProcessorListeners ([this] (Listener& l) { l.midiLearnChanged (this, false); });
    }

    PresetStateManager& PluginProcessor::presetCarrier() noexcept
    {
        // The parameter set carries the presets unless the product keeps its parameters as processor parameters.
        if (paramSet.size() > 0)
            return paramSet;

        return *processorParamsSet;
    }

    juce::StringArray PluginProcessor::getStateParameterIds() const
    {
        const auto& hostParameters = getParameters();
        // When the product has no parameter set, the host-visible parameter list gives the count.
        const auto count = paramSet.size() > 0 ? paramSet.size() : hostParameters.size();
        juce::StringArray ids;

        for (int i = 0; i < count; ++i)
        {
            // The host parameter's id is preferred. Past the end of the host list, juce::Array's
            // subscript yields nullptr and the set's own id is used.
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (hostParameters[i]))
                ids.add (withId->paramID);
            else if (auto* param = paramSet.getParam (i))
                ids.add (param->id);
        }

        return ids;
    }

    void PluginProcessor::setMidiEnabled (bool shouldBeEnabled)
    {
        // exchange returns the old value, so listeners are told only on a real change.
        if (midiEnabled.exchange (shouldBeEnabled) != shouldBeEnabled)
            callProcessorListeners ([this, shouldBeEnabled] (Listener& l) { l.midiEnabledChanged (this, shouldBeEnabled); });
    }

    void PluginProcessor::setMidiProgramChangeEnabled (bool shouldBeEnabled)
    {
        if (programChangeEnabled.exchange (shouldBeEnabled) != shouldBeEnabled)
            callProcessorListeners ([this, shouldBeEnabled] (Listener& l) { l.midiProgramChangeEnabledChanged (this, shouldBeEnabled); });
    }

    void PluginProcessor::setMidiChannel (int channel)
    {
        // 0 selects every channel; 1..16 selects a single channel.
        channel = juce::jlimit (0, 16, channel);

        if (midiChannel.exchange (channel) != channel)
            callProcessorListeners ([this, channel] (Listener& l) { l.midiChannelChanged (this, channel); });
    }

    void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
    {
        juce::XmlElement root (getStateRootTag());
        root.setAttribute ("pluginEditorWidth", editorWidth);
        root.setAttribute ("pluginEditorHeight", editorHeight);
        root.setAttribute ("isMidiEnabled", isMidiEnabled() ? 1 : 0);
        root.setAttribute ("isMidiProgramChangeEnabled", isMidiProgramChangeEnabled() ? 1 : 0);
        root.setAttribute ("ccMidiChan", getMidiChannel());
        // Instance settings, preferences, the frozen set and then each preset manager all add
        // their state to the same root.
        saveInstanceSettings (root);
        instancePreferences.saveToXml (root);
        frozenState.saveToXml (root);
        presetManager->saveStateToXml (root);

        if (midiPresetManager != nullptr)
            midiPresetManager->saveStateToXml (root);

        copyXmlToBinary (root, destData);
    }

    std::unique_ptr<juce::XmlElement> PluginProcessor::parseStateBlock (const void* data, int sizeInBytes)
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"

        // The block must be longer than its 8-byte header, and its first 4 bytes must equal the
        // tag.
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        // The next 4 bytes hold the text length. The text read is capped at what the block holds,
        // so a length larger than the block reads no further.
        const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

        if (length <= 0)
            return {};

        const auto decoded = utf8Text (static_cast<const char*> (data) + 8, static_cast<size_t> (juce::jmin (sizeInBytes - 8, length)));

        if (! decoded.has_value())
            return {};

        const auto& text = *decoded;

        // JUCE's parser returns what it read of a document cut short inside a tag; such a block must not half-restore.
        if (! text.trimEnd().endsWithChar ('>'))
            return {};

        if (! isWellFormedXml (text))
            return {};

        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();
        // Any parse error discards the whole root, so a damaged block restores nothing.
        return document.getLastParseError().isEmpty() ? std::move (root) : nullptr;
    }

    void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        const auto root = parseStateBlock (data, sizeInBytes);

        // A block that does not parse, or whose root has another tag, leaves the current state
        // untouched.
        if (root == nullptr || ! root->hasTagName (getStateRootTag()))
            return;

        // Missing editor sizes read as -1.
        editorWidth = numbers::intAttribute (*root, "pluginEditorWidth", -1);
        editorHeight = numbers::intAttribute (*root, "pluginEditorHeight", -1);
        setMidiEnabled (root->getBoolAttribute ("isMidiEnabled", false));
        setMidiProgramChangeEnabled (root->getBoolAttribute ("isMidiProgramChangeEnabled", false));
        setMidiChannel (numbers::intAttribute (*root, "ccMidiChan", 0));
        loadInstanceSettings (*root);

        // The stored frozen set, not the running one, decides what the restore below may change.
        frozenState.unfreezeAll();

        // Older states name the last loaded preset in a separate child; its path is turned back
        // into the preset manager's last program index.
        if (auto* legacy = root->getChildByName (presetCarrier().getStateName() + "LastLoadedPreset"))
        {
            const auto path = legacy->getStringAttribute ("preset");

            if (path.isNotEmpty())
                presetManager->setLastProgramIndex (presetManager->getProgramIndex (path));
        }

        // The preset loads below run with nothing frozen, and the stored frozen set is applied
        // only afterwards.
        presetManager->loadFromXml (*root, {});

        if (midiPresetManager != nullptr)
            midiPresetManager->loadFromXml (*root, {});

        instancePreferences.loadFromXml (*root);
        // Loaded last, so the restored frozen set governs later restores and not this one.
        frozenState.loadFromXml (*root);
    }

    int PluginProcessor::getNumPrograms()
    {
        // Hosts expect at least one program.
        return presetManager != nullptr ? juce::jmax (1, presetManager->getNumPrograms()) : 1;
    }

    int PluginProcessor::getCurrentProgram()
    {
        return presetManager != nullptr ? presetManager->getCurrentProgram() : 0;
    }

    void PluginProcessor::setCurrentProgram (int index)
    {
        if (presetManager == nullptr)
            return;

        // JUCE's LV2 wrapper calls this only to apply a host preset of the bundle, whose programs are the factory
        // library as it was built: the user's presets, first in the host-visible list, would shift the index.
        if (wrapperType == wrapperType_LV2)
            presetManager->setCurrentFactoryProgram (index);
        else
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

    // Kept per thread, so a call made on another thread while a block runs does not count as
    // inside it.
    thread_local bool PluginProcessor::insideProcessBlock = false;

    namespace
    {
        // Flush-to-zero and denormals-are-zero for the block, the previous mode restored after. Writing the control
        // register only when its bits differ saves most of the frame's cost on tiny blocks, where hosts leave it set.
        struct FlushDenormals
        {
#if JUCE_INTEL
            static constexpr unsigned int bits = 0x8040; // FTZ | DAZ
            // Captured before the constructor body runs, so the destructor can restore the mode
            // the block started with.
            const unsigned int previous = _mm_getcsr();
            FlushDenormals() noexcept
            {
                // Example: if both bits are already set, neither the constructor nor the
                // destructor writes the register.
                if ((previous & bits) != bits) _mm_setcsr (previous | bits);
            }
            ~FlushDenormals()
            {
                if ((previous & bits) != bits) _mm_setcsr (previous);
            }
#else
            const juce::ScopedNoDenormals scoped;
#endif
        };
    }

    void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        // Declared first, so it is destroyed last and the flush mode covers MIDI handling as well
        // as audio.
        const FlushDenormals noDenormals;
        const juce::ScopedValueSetter<bool> inside (insideProcessBlock, true);

        // MIDI is handled before processAudio, so control changes reach the parameters in time for
        // this block's audio.
        if (midiEnabled.load())
            processMidi (midi);

        processAudio (buffer);
    }

    void PluginProcessor::paramChanged (Param* param, int notificationType, double value, double normalisedValue)
    {
        // Changes that came from the host are not sent back to it; every change still reaches
        // parameterChanged.
        if (notificationType != Param::fromHost)
        {
            const auto index = paramSet.indexOf (param);

            // Telling the host takes JUCE's listener lock: from the audio thread (inside a block, or automation a host
            // applies just before one), leave it to the message thread.
            const auto audioThread = insideProcessBlock || ! messageThread.isCurrent();

            // Each deferred index sets its own bit in a 64-bit mask and overwrites its value slot,
            // so several changes before the next flush send only the last value.
            if (audioThread && index >= 0 && index < maxDeferredRelays)
            {
                deferredRelayValues[static_cast<size_t> (index)].store (static_cast<float> (normalisedValue));
                deferredRelays.fetch_or (std::uint64_t { 1 } << index);
            }
            else if (index >= 0 && index < getNumParameters())
            {
                // Stores the type so that the setParameter call this triggers recognises the value
                // as already applied.
                relayNotificationType.exchange (notificationType);
                setParameterNotifyingHost (index, static_cast<float> (normalisedValue));
            }
        }

        parameterChanged (param, static_cast<Param::NotificationType> (notificationType), value, normalisedValue);
    }

    int PluginProcessor::getNumParameters()
    {
        return paramSet.size() > 0 ? paramSet.size() : getParameters().size();
    }

    const juce::String PluginProcessor::getParameterName (int index)
    {
        // An index with no parameter gets neutral fallbacks here and in the getters below: empty
        // text, zero, false or JUCE's default step count.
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

        // Without a parameter, the index itself serves as the id.
        return juce::String (index);
    }

    float PluginProcessor::getParameter (int index)
    {
        // The parameter's value in its own units is mapped to 0..1 for the host.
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

            // Steps include both ends: a range of 10 with an interval of 0.5 gives floor(20) + 1 =
            // 21.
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
        // A non-zero type means this call comes from setParameterNotifyingHost with a value
        // already applied, so the flag is cleared and nothing else happens.
        if (relayNotificationType.load() != 0)
        {
            relayNotificationType.store (0);
            return;
        }

        auto* p = hostParam (index);

        // Parameters that are not automatable ignore writes from the host.
        if (p == nullptr || ! p->automatable)
            return;

        // Host writes go through the undo manager and are tagged fromHost, so paramChanged does
        // not send them back to the host.
        p->setValue (Param::fromHost, &undoManager, p->fromNormalised (normalisedValue));
        relayNotificationType.store (0);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
