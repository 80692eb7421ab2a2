#pragma once

#include "framework/params/Param.h"
#include "framework/state/PresetStateManager.h"
#include "framework/utils/TripleBuffer.h"

#include <juce_events/juce_events.h>

#include <array>

namespace skelda
{
    class PluginProcessor;

    /** Which MIDI controller drives which parameters; saved as "MIDImapping". The tables belong to the message
        thread; the audio thread reads a published copy and hands learns back through a queue. */
    class ParamsMidiMapper : public PresetStateManager,
                             private juce::Timer
    {
    public:
        /** Message thread; controller is -1 when the mapping was removed. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void mappingChanged (ParamsMidiMapper* mapper, const juce::String& id, int controller) = 0;
        };

        static constexpr int numControllers = 128;
        /** More parameters on one controller are kept in the tables but not moved. */
        static constexpr int maxParamsPerController = 64;
        /** Learns the message thread has not collected yet; further ones are dropped until it does. */
        static constexpr int learnQueueCapacity = 64;

        explicit ParamsMidiMapper (PluginProcessor& owner);
        ~ParamsMidiMapper() override;

        // Message thread.
        void setMapping (int controller, const juce::String& id);
        void removeMapping (const juce::String& id);
        /** -1 when unmapped. */
        int getMappedController (const juce::String& id) const;
        /** Republishes the mapping for the audio thread; needed only if parameters were added after mappings. */
        void refreshAudioMapping();
        /** Applies the learns queued by the audio thread; also called every 20 ms by the mapper's timer. */
        void handlePendingLearns();

        /** Audio thread: one control change, value 0..127. A learning parameter is remapped to the controller
            (on the message thread, shortly) and follows the value at once. Never allocates, locks or waits. */
        void handleController (int controller, int value, Param* learningParam) noexcept;

        void writeState (juce::XmlElement& element) override;
        /** Replaces the mapping of every parameter of the list: those the element does not name lose theirs. */
        void readState (const juce::XmlElement& element) override;

        void addListener (Listener* listener);
        void removeListener (Listener* listener);
        using PresetStateManager::addListener;
        using PresetStateManager::removeListener;

    private:
        /** Per controller, the parameter-set indices it drives. */
        struct Targets
        {
            std::array<std::array<int, maxParamsPerController>, numControllers> indices;
            std::array<int, numControllers> counts;
        };

        struct Learn
        {
            int controller = 0;
            Param* param = nullptr;
        };

        void timerCallback() override { handlePendingLearns(); }
        void unlink (int controller, const juce::String& id);
        void changed (const juce::String& id, int controller);
        juce::StringArray getParameterIds() const;

        juce::ListenerList<Listener> listeners;
        PluginProcessor& processor;
        juce::HashMap<juce::String, int> controllerOfParam { 101 };
        juce::HashMap<int, juce::StringArray> paramsOfController { 101 };

        TripleBuffer<Targets> targets;
        bool deferPublishing = false;

        juce::AbstractFifo learnFifo { learnQueueCapacity };
        std::array<Learn, learnQueueCapacity> learnQueue;

        JUCE_DECLARE_NON_COPYABLE (ParamsMidiMapper)
    };
} // namespace skelda
