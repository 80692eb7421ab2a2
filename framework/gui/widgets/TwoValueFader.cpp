/*
 * Drives a lower and an upper parameter from one two-thumb slider plus two editable labels. Drags,
 * typed values and parameter refreshes all meet at the slider. Drags and label edits move it, and
 * sliderValueChanged then writes both parameters; updateFromParam sets it silently and rewrites
 * the labels. The labels come from the look-and-feel, so they are rebuilt, keeping their tooltips,
 * whenever it changes. Until both labels exist, layout falls back to a full-size slider.
 */
#include "framework/gui/widgets/TwoValueFader.h"

#include "framework/gui/widgets/Fader.h"

namespace skelda
{
    TwoValueFader::Layout TwoValueFader::Layout::compute (int width, int height)
    {
        const auto w = (double) width, h = (double) height;
        Layout layout;
        // For a 300 by 100 fader this gives a slider of {0, 10, 300, 50} and labels starting at y
        // 50, 40 high: the lower one 99 wide at x 0, the upper one 99 wide at x 201.
        layout.slider = { 0, juce::roundToInt (0.1 * h), width, juce::roundToInt (juce::jmin (0.5 * h, h)) };

        const auto labelY = layout.slider.getHeight();
        const auto labelHeight = juce::roundToInt (0.4 * h);
        const auto lowerWidth = juce::roundToInt (juce::jmin (0.33 * w, w));
        const auto upperWidth = juce::roundToInt (juce::jmin (0.33 * w, w - lowerWidth));
        layout.lowerLabel = { 0, labelY, lowerWidth, labelHeight };
        layout.upperLabel = { width - upperWidth, labelY, upperWidth, labelHeight };
        return layout;
    }

    TwoValueFader::TwoValueFader (PluginProcessor& p, const juce::String& lowerId, const juce::String& upperId, juce::Slider::SliderStyle style)
        : PluginWidget (p, lowerId, upperId),
          slider (std::make_unique<SkeldaSlider> (lowerId + "Slider", params[0])),
          undoManager (&p.getUndoManager()),
          lowerParam (params[0]),
          upperParam (params[1])
    {
        slider->setSliderStyle (style);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // One range spans both parameters, from the lower's minimum to the upper's maximum, and
        // uses the lower's step and skew.
        slider->setRange (lowerParam->minimum, upperParam->maximum, lowerParam->interval);

        if (lowerParam->interval > 0.0)
            slider->setNumDecimalPlacesToDisplay (Fader::decimalsForInterval (lowerParam->interval));

        slider->setSkewFactor (lowerParam->skew, false);
        slider->setTextValueSuffix (lowerParam->unit);
        // Set without notification, so construction writes nothing back.
        slider->setMinAndMaxValues (lowerParam->getValue(), upperParam->getValue(), juce::dontSendNotification);

        addAndMakeVisible (*slider);
        // Listening to the slider's mouse events, children included, lets this widget's mouseDown
        // and hover handling work over the slider.
        slider->addMouseListener (this, true);
        slider->addListener (this);
        makeLabels();
    }

    TwoValueFader::~TwoValueFader()
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
    }

    void TwoValueFader::makeLabels()
    {
        juce::StringArray tooltips;

        for (auto* label : labels)
            tooltips.add (label->getTooltip());

        labels.clear();

        for (int i = 0; i < 2; ++i)
        {
            auto* label = labels.add (getLookAndFeel().createSliderTextBox (*slider));
            // On the first build the saved array is empty, and StringArray returns an empty string
            // for the missing index.
            label->setTooltip (tooltips[i]);
            label->setEditable (true, true, false);
            label->setJustificationType (i == 0 ? juce::Justification::topLeft : juce::Justification::topRight);
            label->addListener (this);
            addAndMakeVisible (label);
        }

        refreshLabels();
        resized();
    }

    void TwoValueFader::refreshLabels()
    {
        if (labels.size() == 2)
        {
            labels[0]->setText (slider->getTextFromValue (slider->getMinValue()), juce::dontSendNotification);
            labels[1]->setText (slider->getTextFromValue (slider->getMaxValue()), juce::dontSendNotification);
        }
    }

    void TwoValueFader::updateFromParam()
    {
        applyLockState();
        slider->setMinAndMaxValues (lowerParam->getValue(), upperParam->getValue(), juce::dontSendNotification);
        refreshLabels();
        repaint();
    }

    void TwoValueFader::setTooltip (const juce::String& newTooltip)
    {
        PluginWidget::setTooltip (newTooltip);
        slider->setTooltip (newTooltip);
    }

    void TwoValueFader::sliderDragStarted (juce::Slider*)
    {
        isDragging = true;
        undoManager->beginNewTransaction();
        // Any thumb index other than 2 is treated as the lower thumb.
        draggedThumb = slider->getThumbBeingDragged() == 2 ? 2 : 1;
        beginHostGesture (thumbParam (draggedThumb));
    }

    void TwoValueFader::sliderDragEnded (juce::Slider*)
    {
        isDragging = false;

        // Only a drag whose start opened a gesture closes one.
        if (draggedThumb != 0)
            endHostGesture (thumbParam (draggedThumb));

        draggedThumb = 0;
    }

    void TwoValueFader::sliderValueChanged (juce::Slider*)
    {
        // Both parameters are written on every change, whichever thumb moved, into the transaction
        // the drag or typed edit opened.
        lowerParam->setValue (Param::fromEditor, undoManager, slider->getMinValue());
        upperParam->setValue (Param::fromEditor, undoManager, slider->getMaxValue());
        refreshLabels();
    }

    void TwoValueFader::labelTextChanged (juce::Label* label)
    {
        const auto index = labels.indexOf (label);

        if (index < 0)
            return;

        const auto value = Fader::snapToZero (slider->getValueFromText (label->getText()), slider->getInterval());

        // A typed value that parses to the current one starts no transaction. The label is
        // refreshed so it shows the formatted text instead of what was typed.
        if (value == (index == 0 ? slider->getMinValue() : slider->getMaxValue()))
        {
            refreshLabels();
            return;
        }

        // A typed value is an edit of its own, as a drag is: one undo step inside one host gesture.
        auto* param = thumbParam (index + 1);
        undoManager->beginNewTransaction();
        beginHostGesture (param);

        // Synchronous notification makes sliderValueChanged write the parameters before the
        // gesture ends.
        if (index == 0)
            slider->setMinValue (value, juce::sendNotificationSync);
        else
            slider->setMaxValue (value, juce::sendNotificationSync);

        endHostGesture (param);
    }

    void TwoValueFader::resized()
    {
        if (labels.size() != 2)
        {
            slider->setBounds (getLocalBounds());
            return;
        }

        const auto layout = Layout::compute (getWidth(), getHeight());
        slider->setBounds (layout.slider);
        labels[0]->setBounds (layout.lowerLabel);
        labels[1]->setBounds (layout.upperLabel);
    }

    void TwoValueFader::lookAndFeelChanged()
    {
        makeLabels();
    }
} // namespace skelda
