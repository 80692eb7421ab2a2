#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** A combo box that repaints on hover, for the look-and-feel's hover state, and shows its text label's tooltip. */
    class ExtendedComboBox : public juce::ComboBox
    {
    public:
        explicit ExtendedComboBox (const juce::String& name = {}) : juce::ComboBox (name) {}

        void mouseEnter (const juce::MouseEvent& e) override
        {
            juce::ComboBox::mouseEnter (e);
            repaint();
        }

        void mouseExit (const juce::MouseEvent& e) override
        {
            juce::ComboBox::mouseExit (e);
            repaint();
        }

        juce::String getTooltip() override
        {
            for (auto* child : getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label->getTooltip();

            return juce::ComboBox::getTooltip();
        }
    };
} // namespace skelda
