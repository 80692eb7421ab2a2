/*
 * Helpers that put parameter widgets into the editor. Each widget gets its translated help text as
 * a tooltip and is handed to the editor under a parent, and its slider or button gets an animator
 * where it supports one.
 */
#include "plugin/gui/MainViewWidgets.h"

#include "framework/gui/widgets/AnimatedComponent.h"
#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelProcessor.h"

namespace nv::corvel
{
    namespace mainViewWidgets
    {
        void attachAnimator (juce::Component& c)
        {
            // Components that are not generic animators are left without an animator.
            if (auto* animated = dynamic_cast<skelda::GenericComponentAnimator*> (&c))
                animated->getAnimator().attachTo (&c, 120, true);
        }

        skelda::PluginWidget* add (CorvelEditor& editor, juce::Component& parent, skelda::PluginWidget* widget, const juce::String& helpId)
        {
            // The help text is looked up by the parameter id and then translated.
            widget->setTooltip (TRANS (nv::corvel::CorvelParameters::helpText (helpId)));
            editor.addWidget (widget, parent);
            return widget;
        }

        skelda::Fader* addFader (CorvelProcessor& processor, CorvelEditor& editor, juce::Component& parent, const char* id,
                                 juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox)
        {
            // The text box style is set before the widget is added, with both size arguments left
            // at 0.
            auto* fader = new skelda::Fader (processor, id, style);
            fader->getSlider().setTextBoxStyle (textBox, false, 0, 0);
            add (editor, parent, fader, id);
            attachAnimator (fader->getSlider());
            return fader;
        }

        skelda::Toggle* addToggle (CorvelProcessor& processor, CorvelEditor& editor, juce::Component& parent, const char* id,
                                   juce::Button* button, bool inverted)
        {
            auto* toggle = new skelda::Toggle (processor, id, button, inverted);
            add (editor, parent, toggle, id);
            // The animator is attached to the button passed in, not to the toggle widget around
            // it.
            attachAnimator (*button);
            return toggle;
        }
    }
} // namespace nv::corvel
