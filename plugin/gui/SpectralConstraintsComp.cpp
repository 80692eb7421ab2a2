#include "plugin/gui/SpectralConstraintsComp.h"

#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/gui/widgets/AnimatedComponent.h"
#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelProcessor.h"

namespace
{
    constexpr int animationMs = 120;

    skelda::Fader* makeFader (CorvelProcessor& p, CorvelEditor& editor, juce::Component& parent, const juce::String& id, juce::Slider::SliderStyle style)
    {
        auto* fader = new skelda::Fader (p, id, style);
        fader->getSlider().setTextBoxStyle (juce::Slider::TextBoxRight, false, 0, 0);
        fader->setTooltip (nv::corvel::CorvelParameters::helpText (id));
        editor.addWidget (fader, parent);
        fader->getSkeldaSlider().getAnimator().attachTo (&fader->getSlider(), animationMs, true);
        return fader;
    }
}

SpectralConstraintsComp::SpectralConstraintsComp (CorvelProcessor& p, CorvelEditor& e)
    : editor (e), constraintParam (*p.getParamSet().getParam ("constraintActive"))
{
    const char* texts[] { "Freq", "Inharmonicity", "Relaxation" };

    for (size_t i = 0; i < captions.size(); ++i)
    {
        captions[i].setText (texts[i], juce::dontSendNotification);
        captions[i].setInterceptsMouseClicks (false, false);
        addAndMakeVisible (captions[i]);
    }

    captions[0].setJustificationType (juce::Justification::centred);

    auto* button = new skelda::AnimatedComponent<juce::ToggleButton> ("Spectral Constraint");
    toggle = new skelda::Toggle (p, "constraintActive", button, false);
    toggle->setTooltip (nv::corvel::CorvelParameters::helpText ("constraintActive"));
    editor.addWidget (toggle, *this);
    button->getAnimator().attachTo (button, animationMs, true);

    frequencyKnob = makeFader (p, editor, *this, "baseFreq", juce::Slider::RotaryHorizontalVerticalDrag);
    inharmonicityFader = makeFader (p, editor, *this, "inharmonicity", juce::Slider::LinearHorizontal);
    relaxationFader = makeFader (p, editor, *this, "relaxation", juce::Slider::LinearHorizontal);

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

void SpectralConstraintsComp::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight(), u = (float) rowUnit;
    const auto editorHeight = (float) editor.getHeight();

    toggle->setBounds (0, 0, juce::roundToInt (0.6f * w), rowUnit);

    const auto knobTop = juce::roundToInt (1.4f * u);
    const auto side = juce::jmax (0, juce::jmin (juce::roundToInt (0.5f * w), getHeight() - knobTop));
    frequencyKnob->setBounds (4, knobTop, side, side);

    const auto faderLeft = side + juce::roundToInt (0.5f * u);
    const auto faderHeight = juce::roundToInt (0.05f * editorHeight);
    inharmonicityFader->setBounds (faderLeft, juce::roundToInt (0.3f * h), getWidth() - faderLeft, faderHeight);
    relaxationFader->setBounds (faderLeft, juce::roundToInt (0.65f * h), getWidth() - faderLeft, faderHeight);

    const auto captionHeight = juce::jmax (0, juce::roundToInt (0.8f * u));
    captions[0].setBounds (frequencyKnob->getX(), frequencyKnob->getBottom() - captionHeight, frequencyKnob->getWidth(), captionHeight);
    captions[1].setBounds (inharmonicityFader->getX(), inharmonicityFader->getY(), inharmonicityFader->getWidth(), captionHeight);
    captions[2].setBounds (relaxationFader->getX(), relaxationFader->getY(), relaxationFader->getWidth(), captionHeight);
}
