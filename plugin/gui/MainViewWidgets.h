#pragma once

#include "framework/gui/widgets/Fader.h"
#include "framework/gui/widgets/Toggle.h"

namespace nv::corvel
{
    class CorvelProcessor;
    class CorvelEditor;

    /** How the main view and its constraint panel make their parameter widgets: handed to the editor under a parent, with
        their parameter's help text as tooltip and a 120 ms mouse animator. */
    namespace mainViewWidgets
    {
        void attachAnimator (juce::Component& animated);

        /** Hands the widget to the editor under the parent; returns it. */
        skelda::PluginWidget* add (CorvelEditor& editor, juce::Component& parent, skelda::PluginWidget* widget, const juce::String& helpId);

        /** A fader whose text box the look-and-feel sizes. */
        skelda::Fader* addFader (CorvelProcessor& processor, CorvelEditor& editor, juce::Component& parent, const char* id,
                                 juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox);

        skelda::Toggle* addToggle (CorvelProcessor& processor, CorvelEditor& editor, juce::Component& parent, const char* id,
                                   juce::Button* button, bool inverted);
    }
} // namespace nv::corvel
