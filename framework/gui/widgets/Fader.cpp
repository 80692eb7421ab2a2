/*
 * Binds a slider to the widget's first parameter. The slider takes its range, step, skew, unit and
 * default from the parameter. Slider edits write to the parameter marked as coming from the
 * editor. Outside changes come back through updateFromParam without notifying the slider. Each
 * drag is bracketed by an undo transaction and a host gesture.
 */
#include "framework/gui/widgets/Fader.h"

#include <cmath>

namespace skelda
{
    int Fader::decimalsForInterval (double interval)
    {
        if (interval <= 0.0)
            return 0;

        // For example, 0.01 gives 100 and 2 decimals; 0.25 gives 4 and log10 0.6, so 0 decimals; 2
        // gives 0.5, which rounds to even 0, so 0 decimals.
        const auto k = std::nearbyint (1.0 / interval);
        return k >= 1.0 ? juce::jmax (0, static_cast<int> (std::log10 (k))) : 0;
    }

    double Fader::snapToZero (double value, double interval)
    {
        // With a step of 0.01, 0.0009 becomes 0 while 0.001 is kept.
        return std::abs (value) < 0.1 * interval ? 0.0 : value;
    }

    Fader::Fader (PluginProcessor& p, const juce::String& paramId, juce::Slider::SliderStyle style)
        : PluginWidget (p, paramId),
          slider (std::make_unique<SkeldaSlider> (paramId + "Slider", params[0])),
          undoManager (&p.getUndoManager())
    {
        auto& param = *params[0];

        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider->setTextValueSuffix (param.unit);
        // Alt-double-click returns the slider to the parameter's default.
        slider->setDoubleClickReturnValue (true, param.defaultValue, juce::ModifierKeys::altModifier);
        slider->setRange (param.minimum, param.maximum, param.interval);

        if (param.interval > 0.0)
            slider->setNumDecimalPlacesToDisplay (decimalsForInterval (param.interval));

        slider->setSkewFactor (param.skew, false);
        slider->setSliderStyle (style);
        // Without notification, so setting up the slider does not write back to the parameter.
        slider->setValue (param.getValue(), juce::dontSendNotification);

        addAndMakeVisible (*slider);
        slider->addMouseListener (this, true);
        slider->addListener (this);
    }

    Fader::~Fader()
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
    }

    void Fader::updateFromParam()
    {
        applyLockState();
        // Without notification, so the update does not come back through sliderValueChanged as an
        // editor edit.
        slider->setValue (params[0]->getValue(), juce::dontSendNotification);
        repaint();
    }

    void Fader::setTooltip (const juce::String& newTooltip)
    {
        PluginWidget::setTooltip (newTooltip);
        slider->setTooltip (newTooltip);
    }

    void Fader::sliderDragStarted (juce::Slider*)
    {
        isDragging = true;
        // A new transaction at drag start makes all values set during the drag undo as one step.
        undoManager->beginNewTransaction();
        beginHostGesture (params[0]);
    }

    void Fader::sliderValueChanged (juce::Slider*)
    {
        // Each change, including a click without a drag, reaches the parameter snapped.
        params[0]->setValue (Param::fromEditor, undoManager, snapToZero (slider->getValue(), slider->getInterval()));
    }

    void Fader::sliderDragEnded (juce::Slider*)
    {
        isDragging = false;
        endHostGesture (params[0]);
    }

    void Fader::resized()
    {
        slider->setBounds (getLocalBounds());
    }

    void Fader::enablementChanged()
    {
        // A disabled slider would swallow the clicks that MIDI learn needs on the fader itself.
        if (! isEnabled())
        {
            // The flag makes sure the slider's own settings are saved once. A second disable would
            // otherwise save the diverted false, false and restore that later.
            if (! clicksDiverted)
            {
                slider->getInterceptsMouseClicks (interceptsClicks, interceptsChildClicks);
                slider->setInterceptsMouseClicks (false, false);
                clicksDiverted = true;
            }
        }
        else if (clicksDiverted)
        {
            slider->setInterceptsMouseClicks (interceptsClicks, interceptsChildClicks);
            clicksDiverted = false;
        }
    }
} // namespace skelda
