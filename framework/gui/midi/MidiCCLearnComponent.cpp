/*
 * Shows which MIDI controller is mapped to one parameter and keeps that display current. The
 * mapper's listener callback only stores the new controller in an atomic; a timer on the message
 * thread compares it with the shown value and rewrites the label. The clear button asks the mapper
 * to drop the mapping. detach stops both the timer and the listener, so the panel no longer
 * touches the mapper; the destructor calls it too. The clear button's three drawables are rebuilt
 * from one icon path whenever colours or look-and-feel change.
 */
#include "framework/gui/midi/MidiCCLearnComponent.h"

#include "framework/lookandfeel/SkeldaColourIds.h"

namespace skelda
{
    MidiCCLearnComponent::MidiCCLearnComponent (ParamsMidiMapper& m, const juce::String& id)
        : mapper (&m),
          paramId (id)
    {
        // Same text makeLabelText gives for -1, so the label agrees with shownController's
        // starting value.
        label.setText ("CC :  --", juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (label);
        addAndMakeVisible (clearButton);
        clearButton.addListener (this);
        mapper->addListener (this);
        applyColours();
        startTimer (timerMs);

        // The controller goes into pendingController as well as onto the label; otherwise the
        // first timer tick would see -1 pending and reset the label.
        if (const auto controller = mapper->getMappedController (paramId); controller != -1)
        {
            pendingController.store (controller);
            showController (controller);
        }
    }

    MidiCCLearnComponent::~MidiCCLearnComponent()
    {
        detach();
        clearButton.removeListener (this);
    }

    void MidiCCLearnComponent::detach()
    {
        stopTimer();

        // A second detach, as the destructor makes after an earlier one, finds mapper null and
        // skips removal.
        if (mapper != nullptr)
            mapper->removeListener (this);

        mapper = nullptr;
    }

    juce::String MidiCCLearnComponent::makeLabelText (int controller)
    {
        return "CC : " + (controller == -1 ? juce::String (" --") : juce::String (controller));
    }

    void MidiCCLearnComponent::showController (int controller)
    {
        shownController = controller;
        label.setText (makeLabelText (controller), juce::dontSendNotification);
    }

    void MidiCCLearnComponent::mappingChanged (ParamsMidiMapper*, const juce::String& id, int controller)
    {
        // Changes for other parameters are ignored; several changes between ticks collapse to the
        // last one stored.
        if (id == paramId)
            pendingController.store (controller);
    }

    void MidiCCLearnComponent::timerCallback()
    {
        // Runs every timerMs (40 ms), and the label is only rewritten when the stored value
        // differs from the shown one.
        if (const auto pending = pendingController.load(); pending != shownController)
            showController (pending);
    }

    void MidiCCLearnComponent::buttonClicked (juce::Button* button)
    {
        // After detach the mapper is null, so clicks do nothing.
        if (button == &clearButton && mapper != nullptr)
            mapper->removeMapping (paramId);
    }

    void MidiCCLearnComponent::resized()
    {
        if (auto* hooks = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            hooks->layoutMidiCCLearnComponent (*this, label, clearButton, paramId);
    }

    void MidiCCLearnComponent::colourChanged()
    {
        applyColours();
    }

    void MidiCCLearnComponent::applyColours()
    {
        label.setColour (juce::Label::textColourId, findColour (colourIds::midiLearnLabelText));

        const auto icon = makeClearIcon();
        // DrawableButton::setImages copies the drawables it is given, so these unique_ptrs may die
        // when the method returns.
        const auto makeImage = [&icon] (juce::Colour colour) {
            auto drawable = std::make_unique<juce::DrawablePath>();
            drawable->setPath (icon);
            drawable->setFill (colour);
            return drawable;
        };

        const auto normal = makeImage (findColour (colourIds::midiLearnClearNormal));
        const auto over = makeImage (findColour (colourIds::midiLearnClearOver));
        const auto down = makeImage (findColour (colourIds::midiLearnClearDown));
        clearButton.setImages (normal.get(), over.get(), down.get());
    }

    juce::Path MidiCCLearnComponent::makeClearIcon()
    {
        // A round badge with a cross cut out of it, in a 1 x 1 box.
        juce::Path icon;
        icon.addEllipse (0.0f, 0.0f, 1.0f, 1.0f);

        // a is half the bar width and b half the arm length: each bar is 0.14 wide and 0.64 long,
        // centred on the origin.
        constexpr float a = 0.07f, b = 0.32f;
        const juce::Point<float> corners[] = { { -a, -b }, { a, -b }, { a, -a }, { b, -a }, { b, a }, { a, a }, { a, b }, { -a, b }, { -a, a }, { -b, a }, { -b, -a }, { -a, -a } };
        juce::Path cross;
        cross.startNewSubPath (corners[0]);

        for (const auto& corner : corners)
            cross.lineTo (corner);

        cross.closeSubPath();
        // A 45 degree turn makes the plus an X; the 0.5 shift centres it in the unit circle.
        cross.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f).translated (0.5f, 0.5f));

        icon.addPath (cross);
        // The cross lies wholly inside the ellipse, so even-odd filling leaves it as a hole in the
        // badge.
        icon.setUsingNonZeroWinding (false);
        return icon;
    }
} // namespace skelda
