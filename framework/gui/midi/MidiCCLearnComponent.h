#pragma once

#include "framework/processor/ParamsMidiMapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace skelda
{
    /** The MIDI learn panel: shows the controller mapped to one parameter, follows the mapper live and offers a
        button that removes the mapping. It never starts or ends a learn itself. */
    class MidiCCLearnComponent : public juce::Component,
                                 public juce::Button::Listener,
                                 public ParamsMidiMapper::Listener,
                                 public juce::Timer
    {
    public:
        /** Layout hook the look-and-feel implements; without it the panel lays nothing out. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void layoutMidiCCLearnComponent (MidiCCLearnComponent&, juce::Label&, juce::Button& clearButton, const juce::String& paramId) = 0;
        };

        MidiCCLearnComponent (ParamsMidiMapper&, const juce::String& paramId);
        ~MidiCCLearnComponent() override;

        /** "CC : 7", or "CC :  --" for no controller (-1). */
        static juce::String makeLabelText (int controller);

        juce::String getLabelText() const { return label.getText(); }
        int getShownController() const noexcept { return shownController; }
        const juce::String& getParamId() const noexcept { return paramId; }
        juce::Button& getClearButton() noexcept { return clearButton; }
        juce::Label& getLabel() noexcept { return label; }

        /** Stops listening to the mapper and touches it no more: JUCE deletes a closed panel later, when the mapper
            may be gone with its processor. */
        void detach();
        bool isAttached() const noexcept { return mapper != nullptr; }

        /** Any thread: only stores the controller; the timer shows it. */
        void mappingChanged (ParamsMidiMapper* mapper, const juce::String& id, int controller) override;
        void buttonClicked (juce::Button*) override;
        void timerCallback() override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override { applyColours(); }

        static constexpr int timerMs = 40;

    private:
        void showController (int controller);
        void applyColours();
        static juce::Path makeClearIcon();

        ParamsMidiMapper* mapper;
        juce::Label label;
        juce::DrawableButton clearButton { {}, juce::DrawableButton::ImageStretched };
        juce::String paramId;
        int shownController = -1;
        std::atomic<int> pendingController { -1 };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCLearnComponent)
    };
} // namespace skelda
