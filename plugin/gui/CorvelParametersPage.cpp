/*
 * Builds a page of parameter widgets, one rotary knob, switch or two-thumb fader per parameter id,
 * laid out row by row from the table that getRows returns. The constructor walks that table,
 * creates each widget from the parameter's kind, gives it its help text as tooltip, hands it to
 * the editor with this page as parent, and adds a centred name label above knobs and the filter
 * fader. It records every widget and label in rows, mirroring the table, so that resized can size
 * each row's cells in proportion to its kind.
 */
#include "plugin/gui/CorvelParametersPage.h"

#include "framework/gui/widgets/Fader.h"
#include "framework/gui/widgets/Toggle.h"
#include "framework/gui/widgets/TwoValueFader.h"
#include "processor/CorvelProcessor.h"

namespace
{
    // Switches whose parameter bypasses something read as "on" when it does not.
    bool isInvertedSwitch (const juce::String& id)
    {
        // Any id starting with "bypass" counts, so all three bypass switches in the table are
        // built as inverted.
        return id.startsWith ("bypass");
    }

    // Gives short captions to the switches in the table; any other id falls back to the
    // parameter's own name.
    juce::String switchText (const skelda::Param& p)
    {
        if (p.id == "bypassFilter")
            return "Filter";
        if (p.id == "bypassDrySignal")
            return "Dry";
        if (p.id == "bypassWetSignal")
            return "Wet";
        if (p.id == "constraintActive")
            return "Constraint";
        if (p.id == "dryWetLink")
            return "Link";
        return p.name;
    }
}

const std::vector<std::vector<juce::String>>& CorvelParametersPage::getRows()
{
    // An id holding "|" stands for a pair of parameters driven by one two-thumb fader, lower bound
    // first.
    static const std::vector<std::vector<juce::String>> rows {
        { "numModes", "masterDecay", "width" },
        { "constraintActive", "baseFreq", "inharmonicity", "relaxation" },
        { "bypassFilter", "hipassFreq|lowpassFreq" },
        { "bypassDrySignal", "dry", "dryWetLink", "wet", "bypassWetSignal" },
    };
    return rows;
}

CorvelParametersPage::CorvelParametersPage (CorvelProcessor& processor, skelda::PluginEditor& editor)
{
    setName ("parametersPage");
    auto& set = processor.getParamSet();

    for (const auto& ids : getRows())
    {
        // One row of cells is opened per table row before its widgets are made, so rows always has
        // as many entries as the table, four.
        auto& row = rows.emplace_back();

        for (const auto& id : ids)
        {
            skelda::PluginWidget* widget = nullptr;
            juce::String name;

            // The pair check comes first because "hipassFreq|lowpassFreq" is not itself a
            // parameter id and set.getParam is never asked for it.
            if (id.contains ("|"))
            {
                // For "hipassFreq|lowpassFreq" this gives lower "hipassFreq" and upper
                // "lowpassFreq".
                const auto lower = id.upToFirstOccurrenceOf ("|", false, false), upper = id.fromFirstOccurrenceOf ("|", false, false);
                widget = new skelda::TwoValueFader (processor, lower, upper, juce::Slider::TwoValueHorizontal);
                name = "Output Filter";
            }
            else if (auto* p = set.getParam (id); p->kind == skelda::Param::boolean)
            {
                // Switches get their caption as the button's own text, and name stays empty, so no
                // label is made for them.
                auto* button = new juce::ToggleButton (switchText (*p));
                widget = new skelda::Toggle (processor, id, button, isInvertedSwitch (id));
            }
            else
            {
                widget = new skelda::Fader (processor, id, juce::Slider::RotaryHorizontalVerticalDrag);
                name = p->name;
            }

            // For a pair, only the lower id's help text is used, here that of "hipassFreq".
            widget->setTooltip (nv::corvel::CorvelParameters::helpText (id.upToFirstOccurrenceOf ("|", false, false)));
            // The page keeps only the raw pointer in its Cell; the editor is given the widget
            // along with this page as the component it belongs to.
            editor.addWidget (widget, *this);
            std::unique_ptr<juce::Label> label;

            if (name.isNotEmpty())
            {
                label = std::make_unique<juce::Label> (id + "Label", name);
                label->setJustificationType (juce::Justification::centred);
                label->setInterceptsMouseClicks (false, false);
                addAndMakeVisible (*label);
            }

            // Cells without a name carry a null label, which resized checks before placing one.
            row.push_back ({ widget, std::move (label) });
        }
    }
}

CorvelParametersPage::~CorvelParametersPage() = default;

void CorvelParametersPage::resized()
{
    // The margin is 3% of the width on every side, e.g. 24 pixels for an 800-pixel-wide page.
    auto area = getLocalBounds().reduced (juce::roundToInt (getWidth() * 0.03f));
    // With four rows and an inner height of 400 this gives 100, so textHeight is max(13, 17) = 17.
    const auto rowHeight = area.getHeight() / static_cast<int> (rows.size());
    // Names and values share one text height, which stays legible at the smallest size.
    const auto textHeight = juce::jmax (13, juce::roundToInt (rowHeight * 0.17f));

    for (auto& row : rows)
    {
        auto rowArea = area.removeFromTop (rowHeight).reduced (0, juce::roundToInt (rowHeight * 0.04f));
        // The two-thumb filter takes three knobs' width.
        const auto unitsOf = [] (const Cell& c) { return dynamic_cast<skelda::TwoValueFader*> (c.widget) != nullptr ? 6 : 2; };
        // Knobs and switches count 2 units and the filter 6, so the third row, a switch plus the
        // filter, has 8 units: at 800 pixels wide each unit is 100, the switch gets 200 and the
        // filter 600.
        int units = 0;

        for (auto& cell : row)
            units += unitsOf (cell);

        // jmax guards against a division by zero for a row with no cells.
        const auto unitWidth = rowArea.getWidth() / juce::jmax (1, units);

        for (auto& cell : row)
        {
            // Each cell loses 6% of a unit on both sides, e.g. 6 pixels at a 100-pixel unit, to
            // keep neighbours apart.
            auto cellArea = rowArea.removeFromLeft (unitWidth * unitsOf (cell)).reduced (juce::roundToInt (unitWidth * 0.06f), 0);

            // The label takes the top textHeight of the cell, so the widget below is sized from
            // what is left.
            if (cell.label != nullptr)
                cell.label->setBounds (cellArea.removeFromTop (textHeight));

            // The slider's value box is placed below the knob at the cell's full width and the
            // same textHeight as the name above.
            if (auto* fader = dynamic_cast<skelda::Fader*> (cell.widget))
            {
                fader->getSlider().setTextBoxStyle (juce::Slider::TextBoxBelow, false, cellArea.getWidth(), textHeight);
                cell.widget->setBounds (cellArea);
            }
            else if (dynamic_cast<skelda::TwoValueFader*> (cell.widget) != nullptr)
            {
                // The two-thumb fader is centred vertically and never taller than three text
                // lines.
                cell.widget->setBounds (cellArea.withSizeKeepingCentre (cellArea.getWidth(), juce::jmin (cellArea.getHeight(), textHeight * 3)));
            }
            else
            {
                // A switch is centred in its cell at 1.3 text heights, e.g. 22 pixels for a text
                // height of 17.
                cell.widget->setBounds (cellArea.withSizeKeepingCentre (cellArea.getWidth(), juce::roundToInt (textHeight * 1.3f)));
            }
        }
    }
}
