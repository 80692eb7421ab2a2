#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** Polls the editor's window for moves, the host's activity and the display scale: a plug-in gets no such events. */
    class PluginMoveDetector : private juce::Timer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void pluginMoved() = 0;
            /** becameInactive: the host application went to the background. */
            virtual void hostActiveStateChanged (bool becameInactive) = 0;
            virtual void retinaStateChanged (bool isRetina) = 0;
        };

        explicit PluginMoveDetector (juce::Component& editor);
        ~PluginMoveDetector() override;

        void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
        void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }
        void start (int periodMs) { startTimer (periodMs); }

        /** One poll; the timer calls it every period, tests call it directly. */
        void poll();

        /** Retina: a scale above 1 that is a whole multiple of 2. */
        static bool isRetinaScale (double scale) noexcept { return scale > 1.0 && std::fmod (scale, 2.0) == 0.0; }

        /** Lets tests play a host that goes to the background; null restores the real test. */
        std::function<bool()> isApplicationActive;

    private:
        void timerCallback() override { poll(); }
        template <typename Callback>
        void callListeners (Callback&& callback);

        juce::Component::SafePointer<juce::Component> editor;
        juce::Array<Listener*> listeners;
        juce::Point<float> lastPosition { -1.0e9f, -1.0e9f };
        bool lastActive = false, lastRetina = false;
    };
}
