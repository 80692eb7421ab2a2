#pragma once

#include "framework/processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace skelda
{
    class MidiCCLearnComponent;

    /** Base of the controls that show and edit parameters: keeps control and parameter in step both ways through a
        flag the editor's refresh takes, and opens the MIDI learn panel when clicked in learn mode. */
    class PluginWidget : public juce::Component,
                         public Param::Listener,
                         public juce::ComponentListener,
                         public juce::SettableTooltipClient
    {
    public:
        /** Drawing and sizing hooks the look-and-feel implements. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void drawMidiLearnHighlight (juce::Graphics&, PluginWidget&, bool mouseOver, bool learnPopupOpen) = 0;
            virtual int getMidiLearnPanelWidth (PluginWidget&) = 0;
            virtual int getMidiLearnPanelHeight (PluginWidget&) = 0;
        };

        /** The id must name a parameter of the processor's set. */
        PluginWidget (PluginProcessor&, const juce::String& paramId);
        PluginWidget (PluginProcessor&, const juce::String& lowerId, const juce::String& upperId);
        ~PluginWidget() override;

        // Parameter callbacks may come on any thread: they only store atomics, the editor's refresh applies them.
        void paramChanged (Param* param, int notificationType, double value, double normalisedValue) override;
        void paramLockChanged (Param* param, bool locked) override;
        void paramFrozenChanged (Param* param, bool frozen) override;
        /** Called on every parameter change, on the changing thread; must not touch the component. */
        virtual void paramChangeHook (Param*, int /*notificationType*/, double /*value*/) {}
        /** Message thread: the learn call-out box has gone. */
        virtual void midiLearnPopupClosed();
        /** Shows the parameters' current values without notifying anyone; message thread, from the editor's refresh. */
        virtual void updateFromParam() = 0;

        /** Clears the parameter-changed flag; true when it was set. */
        bool takeUpdateFlag() noexcept { return needsUpdate.exchange (0) != 0; }
        bool isUpdatePending() const noexcept { return needsUpdate.load() != 0; }

        /** Applies the latest lock state reported by paramLockChanged; message thread. */
        void applyLockState();

        void setLearnHighlight (bool shouldHighlight);
        bool getLearnHighlight() const noexcept { return learnHighlight; }
        bool isMidiLearnable() const noexcept { return midiLearnable; }
        bool isLearnPopupOpen() const noexcept { return learnPopupOpen; }
        /** Closes an open learn call-out box, without being told about it. */
        void closeMidiLearnPopup();
        juce::CallOutBox* getMidiLearnPopup() const noexcept { return dynamic_cast<juce::CallOutBox*> (callOutBox.get()); }
        const juce::Array<Param*>& getParams() const noexcept { return params; }
        PluginProcessor& getPluginProcessor() noexcept { return processor; }

        /** Index of the parameter in the processor's host-visible list, -1 when it is not there. */
        int getHostIndex (const Param* param) const;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override { repaintIfHighlighted(); }
        void mouseExit (const juce::MouseEvent&) override { repaintIfHighlighted(); }
        void componentBeingDeleted (juce::Component&) override;

        /** Learn panel size without a look-and-feel that gives one. */
        static int defaultLearnPanelWidth (int widgetWidth) { return juce::jmax (80, juce::roundToInt (0.1 * widgetWidth)); }
        static int defaultLearnPanelHeight (int widgetWidth) { return juce::jmax (20, juce::roundToInt (0.025 * widgetWidth)); }

    protected:
        void beginHostGesture (const Param* param);
        void endHostGesture (const Param* param);
        void openMidiLearnPopup();

        PluginProcessor& processor;
        std::atomic<int> needsUpdate { 0 };
        juce::Array<Param*> params;
        ParamsMidiMapper* midiMapper = nullptr;
        bool learnHighlight = false;
        bool midiLearnable = false;
        bool learnPopupOpen = false;
        // Typed as a plain component: by the time it tells its listeners it is being deleted it is no call-out box any more.
        juce::WeakReference<juce::Component> callOutBox;
        juce::Component::SafePointer<MidiCCLearnComponent> learnPanel;

    private:
        void addParam (const juce::String& id);
        void repaintIfHighlighted();

        // -1 nothing new, 0 unlocked, 1 locked.
        std::atomic<int> pendingLock { -1 };
        static_assert (std::atomic<int>::is_always_lock_free);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWidget)
    };
} // namespace skelda
