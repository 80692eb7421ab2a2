#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** Title-bar button of the framework's windows: a flat shape that lights up under the mouse. */
    class SkeldaLookAndFeel_DocumentWindowButton : public juce::Button
    {
    public:
        SkeldaLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour colour, const juce::Path& normalShape, const juce::Path& toggledShape);

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Colour colour;
        juce::Path normalShape, toggledShape;

        JUCE_DECLARE_NON_COPYABLE (SkeldaLookAndFeel_DocumentWindowButton)
    };
} // namespace skelda
