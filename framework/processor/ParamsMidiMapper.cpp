/*
 * Keeps a two-way mapping between MIDI controllers and parameter ids on the message thread.
 * controllerOfParam gives one controller per id, paramsOfController gives the ids per controller,
 * and setMapping, removeMapping and unlink keep the two in step. After each change, changed
 * republishes a flattened copy of parameter-set indices through a triple buffer, then tells
 * listeners and the preset state. On the audio thread, handleController reads that copy and queues
 * learns in a fixed ring, which handlePendingLearns, run by the 20 ms timer, turns into mappings.
 */
#include "framework/processor/ParamsMidiMapper.h"
#include "framework/utils/Numbers.h"

#include "framework/processor/PluginProcessor.h"

namespace skelda
{
    ParamsMidiMapper::ParamsMidiMapper (PluginProcessor& owner)
        : PresetStateManager ("MIDImapping", {}), processor (owner)
    {
        startTimer (20);
    }

    ParamsMidiMapper::~ParamsMidiMapper()
    {
        stopTimer();
    }

    int ParamsMidiMapper::getMappedController (const juce::String& id) const
    {
        return controllerOfParam.contains (id) ? controllerOfParam[id] : -1;
    }

    void ParamsMidiMapper::setMapping (int controller, const juce::String& id)
    {
        const auto old = getMappedController (id);

        // Remapping to the same controller notifies nobody. Otherwise the old controller's list
        // loses the id first, so a parameter sits on one controller at a time.
        if (controller == old)
            return;

        if (old != -1)
            unlink (old, id);

        // The controller is not range-checked here; refreshAudioMapping skips controllers outside
        // 0..127 when publishing.
        paramsOfController.getReference (controller).addIfNotAlreadyThere (id);
        controllerOfParam.set (id, controller);
        changed (id, controller);
    }

    void ParamsMidiMapper::removeMapping (const juce::String& id)
    {
        const auto controller = getMappedController (id);

        if (controller == -1)
            return;

        unlink (controller, id);
        controllerOfParam.remove (id);
        changed (id, -1);
    }

    void ParamsMidiMapper::unlink (int controller, const juce::String& id)
    {
        auto& ids = paramsOfController.getReference (controller);
        ids.removeString (id);

        // An emptied list is removed, so the publish loop never visits controllers with no
        // parameters.
        if (ids.isEmpty())
            paramsOfController.remove (controller);
    }

    // GCC 12 mistakes the list's stack-linked iterator, unlinked again on scope exit, for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    void ParamsMidiMapper::changed (const juce::String& id, int controller)
    {
        refreshAudioMapping();
        listeners.call ([this, &id, controller] (Listener& l) { l.mappingChanged (this, id, controller); });
        notifyStateChanged();
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    void ParamsMidiMapper::refreshAudioMapping()
    {
        // While readState runs, this is skipped for each parameter, and readState publishes once
        // at the end.
        if (deferPublishing)
            return;

        auto& next = targets.writeBuffer();
        // The write buffer may hold an older snapshot, so counts restart at zero; slots past a
        // controller's count are never read.
        next.counts.fill (0);
        const auto& paramSet = processor.getParamSet();

        for (juce::HashMap<int, juce::StringArray>::Iterator it (paramsOfController); it.next();)
        {
            const auto controller = it.getKey();

            if (! juce::isPositiveAndBelow (controller, numControllers))
                continue;

            auto& count = next.counts[static_cast<size_t> (controller)];

            for (const auto& id : it.getValue())
            {
                const auto index = paramSet.indexOf (id);

                if (index < 0)
                    continue;

                // For example, a 65th known parameter on controller 7 ends the loop for that
                // controller, and only the first 64 found are moved.
                if (count == maxParamsPerController)
                {
                    jassertfalse;
                    break;
                }

                next.indices[static_cast<size_t> (controller)][static_cast<size_t> (count++)] = index;
            }
        }

        targets.publish();
    }

    void ParamsMidiMapper::handleController (int controller, int value, Param* learningParam) noexcept
    {
        if (learningParam != nullptr)
        {
            // When the queue is full, blockSize1 is 0: the learn is dropped, but the parameter
            // still follows the value below.
            const auto scope = learnFifo.write (1);

            if (scope.blockSize1 > 0)
                learnQueue[static_cast<size_t> (scope.startIndex1)] = { controller, learningParam };

            learningParam->setValueFromMidi (value, Param::fromMidi);
        }

        if (! juce::isPositiveAndBelow (controller, numControllers))
            return;

        // Picks up the latest published snapshot without waiting for the message thread.
        targets.acquire();
        const auto& current = targets.readBuffer();
        const auto c = static_cast<size_t> (controller);
        const auto& paramSet = processor.getParamSet();

        // The learning parameter is skipped because it was already set above, even when it is also
        // mapped to this controller.
        for (int i = 0; i < current.counts[c]; ++i)
            if (auto* param = paramSet.getParam (current.indices[c][static_cast<size_t> (i)]); param != nullptr && param != learningParam)
                param->setValueFromMidi (value, Param::fromMidi);
    }

    void ParamsMidiMapper::handlePendingLearns()
    {
        // Taken one at a time so that the audio thread may refill the queue meanwhile; the last learn wins.
        while (learnFifo.getNumReady() > 0)
        {
            Learn learn;

            {
                // The read scope closes before setMapping runs, freeing the slot for the audio
                // thread while listeners are called.
                const auto scope = learnFifo.read (1);
                learn = learnQueue[static_cast<size_t> (scope.startIndex1)];
            }

            setMapping (learn.controller, learn.param->id);
        }
    }

    juce::StringArray ParamsMidiMapper::getParameterIds() const
    {
        return processor.getStateParameterIds();
    }

    void ParamsMidiMapper::writeState (juce::XmlElement& element)
    {
        const auto ids = getParameterIds();

        for (int i = ids.size(); --i >= 0;)
            if (const auto controller = getMappedController (ids[i]); controller != -1)
                element.setAttribute (ids[i], controller);
    }

    void ParamsMidiMapper::readState (const juce::XmlElement& element)
    {
        {
            // Without this, each setMapping or removeMapping below would publish its own snapshot.
            // The setter restores the previous flag when the block ends.
            const juce::ScopedValueSetter<bool> oneSnapshot (deferPublishing, true);

            for (const auto& id : getParameterIds())
            {
                const auto controller = numbers::intAttribute (element, id, -1);

                if (controller != -1)
                    setMapping (controller, id);
                else
                    removeMapping (id);
            }
        }

        refreshAudioMapping();
    }

    void ParamsMidiMapper::addListener (Listener* listener) { listeners.add (listener); }
    void ParamsMidiMapper::removeListener (Listener* listener) { listeners.remove (listener); }
} // namespace skelda
