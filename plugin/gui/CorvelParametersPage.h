#pragma once

#include "framework/gui/editor/PluginEditor.h"

class CorvelProcessor;

/** The editor's page until the curve views arrive: every parameter's widget with its name, in three plain rows. */
class CorvelParametersPage : public juce::Component
{
public:
    CorvelParametersPage (CorvelProcessor& processor, skelda::PluginEditor& editor);
    ~CorvelParametersPage() override;

    void resized() override;

    /** The rows of the page, by parameter id; a row of knobs then its switches. */
    static const std::vector<std::vector<juce::String>>& getRows();

private:
    struct Cell
    {
        juce::Component* widget;
        std::unique_ptr<juce::Label> label;
    };

    std::vector<std::vector<Cell>> rows;
};
