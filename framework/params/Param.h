#pragma once

#include "framework/params/RealtimeListenerList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace skelda
{
    /** A typed plug-in parameter holding its value in real units, with range, skew, texts and listeners. */
    class Param
    {
    public:
        /** Why a value changed; passed to every listener so it can avoid echoes. */
        enum NotificationType
        {
            fromHost = 0,
            fromEditor = 1,
            fromMidi = 2,
            fromUndoRedo = 3,
            fromState = 4,
            fromLink = 5
        };

        enum Kind
        {
            continuous = 0,
            integer = 1,
            boolean = 2
        };

        /** Told about every change, on the thread that made it. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void paramChanged (Param* param, int notificationType, double value, double normalisedValue) = 0;
            virtual void paramLockChanged (Param*, bool /*locked*/) {}
            virtual void paramFrozenChanged (Param*, bool /*frozen*/) {}
        };

        /** One undoable value change; consecutive changes of one parameter coalesce. */
        class ModifyParamAction : public juce::UndoableAction
        {
        public:
            ModifyParamAction (Param& p, double newValueToUse, double oldValueToUse);
            bool perform() override;
            bool undo() override;
            int getSizeInUnits() override { return 10; }
            juce::UndoableAction* createCoalescedAction (juce::UndoableAction* nextAction) override;

            Param& param;
            const double newValue, oldValue;
        };

        Param (const juce::String& id, const juce::String& name, const juce::String& unit,
               double minimum, double maximum, double interval, double defaultValue, double initialValue, Kind kind);
        virtual ~Param();

        /** Applies a MIDI controller value 0..127 through fromNormalised. */
        virtual void setValueFromMidi (int controllerValue, int notificationType);
        virtual double toNormalised (double value) const = 0;
        virtual double fromNormalised (double normalised) const = 0;
        /** The value as text; maximumLength > 0 cuts it. */
        virtual juce::String getText (float value, int maximumLength) const = 0;

        /** The one way to change the value: clamps, drops changes under a quarter step, records undo for editor edits. */
        void setValue (int notificationType, juce::UndoManager* undoManager, double newValue);
        double getValue() const noexcept { return value.load(); }
        double getNormalisedValue() const { return toNormalised (getValue()); }

        void addListener (Listener* listener);
        void removeListener (Listener* listener);

        void setSkewForCentre (double centre);
        void setValueText (int key, const juce::String& text);
        juce::String findValueText (int key) const;
        /** The host's and widgets' text: a value text for the rounded value if there is one, else getText. */
        juce::String getDisplayText (double v, int maximumLength = 0) const;

        void setFrozen (bool shouldBeFrozen);
        void setFreezable (bool canBeFrozen);
        void setLocked (bool shouldBeLocked);
        bool isFrozen() const noexcept { return frozen; }
        bool isFreezable() const noexcept { return freezable; }
        bool isLocked() const noexcept { return locked; }

        const juce::String id, name, unit;
        const double minimum, maximum, interval, range;
        const double defaultValue;
        const Kind kind;

        bool automatable = true;
        bool savedInState = true;
        bool midiLearnable = true;
        bool meta = false;
        double skew = 1.0;

    protected:
        static juce::String withTwoDecimals (double v);

    private:
        std::atomic<double> value;
        RealtimeListenerList<Listener> listeners;
        bool locked = false;
        bool freezable = true;
        bool frozen = false;
        juce::HashMap<int, juce::String> valueTexts { 101 };

        static_assert (std::atomic<double>::is_always_lock_free);
        JUCE_DECLARE_NON_COPYABLE (Param)
    };
}
