#pragma once

#include "framework/gui/widgets/Fader.h"
#include "framework/gui/widgets/Toggle.h"

#include <atomic>

namespace nv::corvel
{
    class CorvelProcessor;
    class CorvelEditor;

    /** The spectral constraint's controls: its switch, the base frequency knob, and inharmonicity and relaxation,
        which are disabled while the constraint is off; beside them, note tuning's switch, its mode and the notes that tuned. */
    class SpectralConstraintsComp : public juce::Component,
                                    private juce::Timer,
                                    private skelda::Param::Listener
    {
    public:
        SpectralConstraintsComp (CorvelProcessor& processor, CorvelEditor& editor);
        ~SpectralConstraintsComp() override;

        skelda::Toggle& getToggle() noexcept { return *toggle; }
        skelda::Fader& getFrequencyKnob() noexcept { return *frequencyKnob; }
        skelda::Fader& getInharmonicityFader() noexcept { return *inharmonicityFader; }
        skelda::Fader& getRelaxationFader() noexcept { return *relaxationFader; }
        juce::ToggleButton& getNoteTuningButton() noexcept { return *noteTuningButton; }
        /** Shows "Poly" while on, "Mono" while off. */
        juce::TextButton& getNoteTuningModeButton() noexcept { return noteTuningModeButton; }
        juce::Label& getNoteLabel() noexcept { return noteLabel; }
        juce::Label& getCaption (int index) noexcept { return captions[(size_t) index]; }

        /** Follows note tuning's switch, mode and notes, which the audio thread moves; the main view's refresh calls it. */
        void showNoteTuning();

        /** The main view's row unit, which this panel's layout shares. */
        void setRowUnit (int pixels);
        /** Whether, at this row unit and width, the panel needs one more row (and a row unit and a pixel more height). */
        bool needsSecondRow (int rowUnit, int width);

        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override;

    private:
        void paramChanged (skelda::Param*, int notificationType, double value, double normalisedValue) override;
        void timerCallback() override;
        /** The notes as many as the label holds. */
        void fitNoteNames();

        CorvelProcessor& processor;
        CorvelEditor& editor;
        skelda::Param& constraintParam;
        std::atomic<bool> changed { false };
        std::array<juce::Label, 3> captions;
        skelda::Toggle* toggle = nullptr;
        skelda::Fader* frequencyKnob = nullptr;
        skelda::Fader* inharmonicityFader = nullptr;
        skelda::Fader* relaxationFader = nullptr;
        std::unique_ptr<juce::ToggleButton> noteTuningButton;
        juce::TextButton noteTuningModeButton;
        juce::Label noteLabel;
        juce::String shownNotes { "-" };
        // The width the knob's ring leaves the notes, and where they are centred, in pixels.
        int noteRoom = 0, noteCentreX = 0;
        int rowUnit = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralConstraintsComp)
    };
} // namespace nv::corvel
