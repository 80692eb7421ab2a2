#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace skelda
{
    /** Abstract owner of one named XML element of state, saved into and restored from a common parent element. */
    class PresetStateManager
    {
    public:
        /** Told about every change a preset would record and after every successful restore; message thread. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void presetStateChanged (PresetStateManager* manager) = 0;
        };

        /** The name must be a valid XML tag; the type word may be empty. */
        PresetStateManager (const juce::String& stateName, const juce::String& stateType);
        virtual ~PresetStateManager();

        /** Fills the manager's own, already named element. */
        virtual void writeState (juce::XmlElement& element) = 0;
        /** True lets a restore without an element for this manager count as a success. */
        virtual bool acceptsMissingState() const { return false; }
        /** Restores from the manager's own element. */
        virtual void readState (const juce::XmlElement& element) = 0;
        /** True if the parent has a child named like this manager, or is a container of this manager's type. */
        virtual bool canLoadFrom (const juce::XmlElement& parent) const;

        /** Appends this manager's element as the parent's last child. */
        void saveToXml (juce::XmlElement& parent);
        /** Restores from this manager's element within the parent; false leaves everything untouched. */
        bool loadFromXml (const juce::XmlElement& parent);

        void addListener (Listener* listener);
        void removeListener (Listener* listener);

        const juce::String& getStateName() const noexcept { return name; }
        const juce::String& getStateType() const noexcept { return type; }

    protected:
        /** Calls every listener, last added first; a listener may remove itself meanwhile. */
        void notifyStateChanged();

    private:
        juce::WeakReference<PresetStateManager>::Master masterReference;
        friend class juce::WeakReference<PresetStateManager>;

        // A plain array: parameter changes notify from the audio thread and the message thread at once, and JUCE's
        // ListenerList links each running call into the list itself, so two concurrent calls corrupt it. Listeners
        // are added and removed on the message thread only, never while another thread notifies.
        juce::Array<Listener*> listeners;
        const juce::String name, type;

        JUCE_DECLARE_NON_COPYABLE (PresetStateManager)
    };
} // namespace skelda
