#include "plugin/gui/CorvelEditor.h"

#include "processor/CorvelProcessor.h"

struct CorvelEditor::Row : public juce::Component
{
    Row (skelda::Param& p, juce::UndoManager& um) : param (p), undoManager (um)
    {
        label.setText (p.name, juce::dontSendNotification);
        addAndMakeVisible (label);

        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setName (p.id + "Slider");
        slider.setTooltip (nv::corvel::CorvelParameters::helpText (p.id));
        slider.onDragStart = [this] { undoManager.beginNewTransaction(); };
        slider.onValueChange = [this] { param.setValue (skelda::Param::fromEditor, &undoManager, param.fromNormalised (slider.getValue())); };
        slider.setEnabled (p.automatable);
        addAndMakeVisible (slider);
        addAndMakeVisible (value);
        refresh();
    }

    void refresh()
    {
        slider.setValue (param.getNormalisedValue(), juce::dontSendNotification);
        auto text = param.getDisplayText (param.getValue());

        if (param.unit.isNotEmpty() && text != "--" && ! text.endsWith (param.unit))
            text << " " << param.unit;

        value.setText (text, juce::dontSendNotification);
    }

    void resized() override
    {
        auto r = getLocalBounds();
        label.setBounds (r.removeFromLeft (r.getWidth() * 3 / 10));
        value.setBounds (r.removeFromRight (r.getWidth() / 4));
        slider.setBounds (r);
    }

    skelda::Param& param;
    juce::UndoManager& undoManager;
    juce::Label label, value;
    juce::Slider slider;
};

CorvelEditor::CorvelEditor (CorvelProcessor& p) : juce::AudioProcessorEditor (p), corvel (p)
{
    auto& set = corvel.getParamSet();

    for (int i = 0; i < set.size(); ++i)
        if (set.getParam (i)->automatable)
            addAndMakeVisible (rows.add (new Row (*set.getParam (i), corvel.getUndoManager())));

    setResizable (true, true);
    setResizeLimits (420, 300, 1600, 1200);
    setSize (560, 40 + rows.size() * 28);
    startTimer (40);
}

CorvelEditor::~CorvelEditor() = default;

void CorvelEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1d2126));
    g.setColour (juce::Colours::white);
    g.setFont (20.0f);
    g.drawText ("Corvel", getLocalBounds().removeFromTop (36).reduced (10, 0), juce::Justification::centredLeft);
}

void CorvelEditor::resized()
{
    auto r = getLocalBounds().reduced (10, 0);
    r.removeFromTop (36);
    const auto rowHeight = juce::jmax (20, r.getHeight() / juce::jmax (1, rows.size()));

    for (auto* row : rows)
        row->setBounds (r.removeFromTop (rowHeight));
}

void CorvelEditor::timerCallback()
{
    for (auto* row : rows)
        row->refresh();
}
