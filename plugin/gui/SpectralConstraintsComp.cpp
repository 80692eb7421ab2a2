#include "plugin/gui/SpectralConstraintsComp.h"

#include "framework/gui/widgets/AnimatedComponent.h"
#include "framework/lookandfeel/Legibility.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/ChordNamesFit.h"
#include "plugin/gui/CorvelEditor.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "plugin/gui/MainViewWidgets.h"
#include "processor/CorvelProcessor.h"

#include <array>
#include <cmath>
#include <utility>

namespace nv::corvel
{
    namespace
    {
        // The first row's shares of the panel's width: the constraint's switch, then the notes switch, then the mode button.
        constexpr float toggleShare = 0.6f, modeShare = 0.17f;
    }

    SpectralConstraintsComp::SpectralConstraintsComp (CorvelProcessor& p, CorvelEditor& e)
        : processor (p), editor (e), constraintParam (*p.getParamSet().getParam ("constraintActive"))
    {
        const char* texts[] { NEEDS_TRANS ("Freq"), NEEDS_TRANS ("Inharmonicity"), NEEDS_TRANS ("Relaxation") };

        for (size_t i = 0; i < captions.size(); ++i)
        {
            captions[i].setText (TRANS (texts[i]), juce::dontSendNotification);
            captions[i].setInterceptsMouseClicks (false, false);
            // At the smallest sizes a caption squeezes beside its fader's value rather than lose its end.
            captions[i].setMinimumHorizontalScale (0.6f);
            addAndMakeVisible (captions[i]);
        }

        captions[0].setJustificationType (juce::Justification::centred);

        using namespace mainViewWidgets;
        toggle = addToggle (p, editor, *this, "constraintActive", new skelda::AnimatedComponent<juce::ToggleButton> (TRANS ("Spectral Constraint")), false);
        frequencyKnob = addFader (p, editor, *this, "baseFreq", juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
        inharmonicityFader = addFader (p, editor, *this, "inharmonicity", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
        relaxationFader = addFader (p, editor, *this, "relaxation", juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);

        noteTuningButton = std::make_unique<skelda::AnimatedComponent<juce::ToggleButton>> (TRANS ("Notes"));
        noteTuningButton->setTooltip (TRANS ("Note tuning: notes played on the MIDI input set the base frequency and switch the constraint on; pitch bend moves it by up to two semitones. Turning it on turns MIDI on."));
        noteTuningButton->onClick = [this] { processor.setNoteTuningEnabled (noteTuningButton->getToggleState()); };
        mainViewWidgets::attachAnimator (*noteTuningButton);
        addAndMakeVisible (*noteTuningButton);

        noteTuningModeButton.setClickingTogglesState (true);
        noteTuningModeButton.setTooltip (TRANS ("Mono: the last held note tunes the resonators. Poly: every held note (up to eight) adds its own series, the lowest setting the base frequency."));
        noteTuningModeButton.onClick = [this] {
            processor.setNoteTuningMode (noteTuningModeButton.getToggleState() ? CorvelProcessor::NoteTuningMode::poly : CorvelProcessor::NoteTuningMode::mono);
            showNoteTuning();
        };
        addAndMakeVisible (noteTuningModeButton);
        lookAndFeelChanged();

        noteLabel.setJustificationType (juce::Justification::centred);
        // Squeezed a little at most: a chord the knob's ring cannot hold shows its lowest notes and how many more.
        noteLabel.setMinimumHorizontalScale (0.7f);
        noteLabel.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (noteLabel);
        showNoteTuning();

        constraintParam.addListener (this);
        startTimer (40);
        setOpaque (true);
    }

    SpectralConstraintsComp::~SpectralConstraintsComp()
    {
        constraintParam.removeListener (this);
    }

    void SpectralConstraintsComp::paramChanged (skelda::Param* param, int, double, double)
    {
        if (param == &constraintParam)
            changed.store (true);
    }

    void SpectralConstraintsComp::showNoteTuning()
    {
        const bool on = processor.isNoteTuningEnabled();
        noteTuningButton->setToggleState (on, juce::dontSendNotification);

        const auto poly = processor.getNoteTuningMode() == CorvelProcessor::NoteTuningMode::poly;
        noteTuningModeButton.setToggleState (poly, juce::dontSendNotification);
        noteTuningModeButton.setButtonText (poly ? TRANS ("Poly") : TRANS ("Mono"));
        noteTuningModeButton.setEnabled (on);

        // The notes stay shown after their release, as the frequencies they set do, until the base frequency is moved
        // from theirs (by hand, by a preset): then they would name what no longer rings.
        const auto theirs = std::abs (processor.getParams().baseFreq->getValue() - processor.getTunedFrequency()) < 1.0e-3;
        const auto note = on && theirs ? processor.getTuningNote() : -1;
        const auto notes = ! on || ! theirs ? juce::String()
                           : poly           ? processor.getTuningChordNames()
                           : note >= 0      ? juce::MidiMessage::getMidiNoteName (note, true, true, 4)
                                            : juce::String();

        if (notes == shownNotes)
            return;

        shownNotes = notes;
        fitNoteNames();
    }

    void SpectralConstraintsComp::fitNoteNames()
    {
        auto& lf = noteLabel.getLookAndFeel();
        const auto font = lf.getLabelFont (noteLabel);
        const auto border = lf.getLabelBorderSize (noteLabel).getLeftAndRight();
        const auto scale = noteLabel.getMinimumHorizontalScale();
        const auto widthOf = [&font] (const juce::String& text) { return font.getStringWidthFloat (text); };
        const auto names = ChordNamesFit::fit (juce::StringArray::fromTokens (shownNotes, " ", {}), (float) (noteRoom - border) / scale, widthOf);

        // Where the ring cannot hold even the lowest name legibly (the smallest sizes), the name reaches past it, as the
        // value does there.
        const auto width = juce::jmax (noteRoom, (int) std::ceil (widthOf (names) * scale) + border);
        noteLabel.setBounds (noteCentreX - width / 2, noteLabel.getY(), width, noteLabel.getHeight());
        noteLabel.setText (names, juce::dontSendNotification);
    }

    void SpectralConstraintsComp::timerCallback()
    {
        if (! changed.exchange (false))
            return;

        const bool on = constraintParam.getValue() > 0.5;

        for (auto& caption : captions)
            caption.setEnabled (on);

        for (auto* fader : { frequencyKnob, inharmonicityFader, relaxationFader })
            fader->setEnabled (on);
    }

    void SpectralConstraintsComp::setRowUnit (int pixels)
    {
        rowUnit = pixels;
        resized();
    }

    void SpectralConstraintsComp::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (skelda::colourIds::mainBackground));
    }

    void SpectralConstraintsComp::lookAndFeelChanged()
    {
        // The light theme gives text buttons dark text on a dark box: "Mono" took the box's colour.
        noteTuningModeButton.setColour (juce::TextButton::textColourOffId, noteTuningModeButton.findColour (juce::TextButton::buttonColourId).contrasting (1.0f));
    }

    bool SpectralConstraintsComp::needsSecondRow (int unit, int width)
    {
        const auto* look = dynamic_cast<const CorvelLookAndFeel*> (&getLookAndFeel());
        if (look == nullptr)
            return false;

        // The one row's shares, and what each word needs at the most it squeezes.
        const auto w = (float) width, squeeze = CorvelLookAndFeel::textSqueeze;
        const auto toggleWidth = juce::roundToInt (toggleShare * w), modeWidth = juce::roundToInt (modeShare * w);
        const auto modeHeight = juce::roundToInt (0.8f * (float) unit);
        const auto modeText = noteTuningModeButton.getLookAndFeel().getTextButtonFont (noteTuningModeButton, modeHeight).getStringWidthFloat (noteTuningModeButton.getButtonText());

        return look->getToggleButtonWidth (toggle->getButton(), unit, squeeze) > toggleWidth
               || look->getToggleButtonWidth (*noteTuningButton, unit, squeeze) > width - toggleWidth - modeWidth
               || 0.8f * modeText + 2.0f * (float) juce::jmin (4, modeHeight / 4) > (float) modeWidth;
    }

    void SpectralConstraintsComp::resized()
    {
        const auto w = (float) getWidth(), u = (float) rowUnit;
        const auto editorHeight = (float) editor.getHeight();

        // Where the three words no longer fit in one row (their font stops shrinking at its floor, or a language's words
        // are long), the switches for notes take a second row, given by the main view, and everything below moves down.
        const auto secondRow = needsSecondRow (rowUnit, getWidth()) ? rowUnit + 1 : 0;
        const auto h = (float) (getHeight() - secondRow);
        const auto modeWidth = juce::roundToInt (modeShare * w);

        if (secondRow > 0)
        {
            const auto font = getLookAndFeel().getTextButtonFont (noteTuningModeButton, juce::roundToInt (0.8f * u));
            const auto wantedMode = juce::jmin (getWidth() / 2, font.getStringWidth (noteTuningModeButton.getButtonText()) + 6);
            toggle->setBounds (0, 0, getWidth(), rowUnit);
            noteTuningButton->setBounds (0, secondRow, getWidth() - juce::jmax (modeWidth, wantedMode), rowUnit);
        }
        else
        {
            toggle->setBounds (0, 0, juce::roundToInt (toggleShare * w), rowUnit);
            noteTuningButton->setBounds (toggle->getRight(), 0, getWidth() - toggle->getRight() - modeWidth, rowUnit);
        }

        noteTuningModeButton.setBounds (noteTuningButton->getRight(), noteTuningButton->getY() + juce::roundToInt (0.1f * u), getWidth() - noteTuningButton->getRight(),
                                        juce::roundToInt (0.8f * u));

        const auto knobTop = secondRow + juce::roundToInt (1.4f * u);
        const auto side = juce::jmax (0, juce::jmin (juce::roundToInt (0.5f * w), getHeight() - knobTop));
        frequencyKnob->setBounds (4, knobTop, side, side);

        const auto faderLeft = side + juce::roundToInt (0.5f * u);
        const auto faderHeight = juce::roundToInt (0.05f * editorHeight);
        inharmonicityFader->setBounds (faderLeft, secondRow + juce::roundToInt (0.3f * h), getWidth() - faderLeft, faderHeight);
        relaxationFader->setBounds (faderLeft, secondRow + juce::roundToInt (0.65f * h), getWidth() - faderLeft, faderHeight);

        const auto captionHeight = juce::jmax (0, juce::roundToInt (0.8f * u));
        // Inside the knob's ring, above the frequency it set.
        auto& knob = frequencyKnob->getSlider();
        const auto valueTop = frequencyKnob->getY() + knob.getLookAndFeel().getSliderLayout (knob).textBoxBounds.getY();
        // Where the value's box grew to hold its legible font, the notes sit above it.
        const auto noteY = frequencyKnob->getY() + juce::roundToInt (0.2f * (float) side);
        noteLabel.setBounds (frequencyKnob->getX(), secondRow > 0 ? juce::jmin (noteY, valueTop - captionHeight) : noteY,
                             frequencyKnob->getWidth(), captionHeight);
        // No wider than the ring where the text's top meets it (the look-and-feel draws the ring at 0.45 of the side).
        const auto centre = frequencyKnob->getBounds().toFloat().getCentre();
        const auto inside = 0.42f * (float) side;
        const auto textTop = (float) noteLabel.getY() + 0.5f * ((float) captionHeight - noteLabel.getLookAndFeel().getLabelFont (noteLabel).getHeight());
        const auto rise = juce::jlimit (0.0f, inside, centre.y - textTop);
        noteRoom = (int) (2.0f * std::sqrt (inside * inside - rise * rise));
        noteCentreX = juce::roundToInt (centre.x);
        fitNoteNames();
        captions[0].setBounds (frequencyKnob->getX(), frequencyKnob->getBottom() - captionHeight, frequencyKnob->getWidth(), captionHeight);
        // A caption ends where its fader's value begins.
        for (auto [caption, fader] : { std::pair { &captions[1], inharmonicityFader }, std::pair { &captions[2], relaxationFader } })
        {
            auto& slider = fader->getSlider();
            const auto valueWidth = slider.getLookAndFeel().getSliderLayout (slider).textBoxBounds.getWidth();
            caption->setBounds (fader->getX(), fader->getY(), juce::jmax (0, fader->getWidth() - valueWidth), captionHeight);
        }
    }
} // namespace nv::corvel
