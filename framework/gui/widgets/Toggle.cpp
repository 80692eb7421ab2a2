/*
 * Binds an owned button to one parameter. The button's toggle state is read from the parameter on
 * construction and on each refresh, and each click writes it back through the undo manager inside
 * a host gesture. Inversion is applied in both directions by the static isOnFor and valueFor.
 */
#include "framework/gui/widgets/Toggle.h"

namespace skelda
{
    Toggle::Toggle (PluginProcessor& p, const juce::String& paramId, juce::Button* buttonToOwn, bool shouldInvert)
        : PluginWidget (p, paramId),
          undoManager (&p.getUndoManager()),
          inverted (shouldInvert),
          button (buttonToOwn)
    {
        jassert (button != nullptr);
        // The button flips its own state before buttonClicked runs, and buttonClicked reads the
        // new state from it.
        button->setClickingTogglesState (true);
        addAndMakeVisible (*button);
        button->addListener (this);
        // No notification is sent, so building the toggle writes nothing back to the parameter.
        button->setToggleState (isOnFor (params[0]->getValue(), inverted), juce::dontSendNotification);
    }

    Toggle::~Toggle()
    {
        button->removeListener (this);
    }

    void Toggle::setOnOffTooltips (const juce::String& off, const juce::String& on)
    {
        offTooltip = off;
        onTooltip = on;
    }

    void Toggle::updateFromParam()
    {
        applyLockState();
        button->setToggleState (isOnFor (params[0]->getValue(), inverted), juce::dontSendNotification);
        repaint();
    }

    void Toggle::setTooltip (const juce::String& newTooltip)
    {
        PluginWidget::setTooltip (newTooltip);
        // The button covers the whole toggle, so the mouse hovers the button rather than this
        // component.
        button->setTooltip (newTooltip);
    }

    void Toggle::buttonClicked (juce::Button*)
    {
        auto* param = params[0];
        undoManager->beginNewTransaction();
        beginHostGesture (param);

        const auto on = button->getToggleState();
        // With inversion the state maps the other way: an inverted button turned on writes 0.0.
        param->setValue (Param::fromEditor, undoManager, valueFor (on, inverted));

        // An empty on or off tooltip leaves the current tooltip in place.
        if (on && onTooltip.isNotEmpty())
            setTooltip (onTooltip);
        else if (! on && offTooltip.isNotEmpty())
            setTooltip (offTooltip);

        endHostGesture (param);
    }

    void Toggle::resized()
    {
        button->setBounds (getLocalBounds());
    }

    void Toggle::colourChanged()
    {
        // Colours set on the toggle are meant for its button; JUCE keeps them as "jcclr_<hex id>" properties.
        const auto& colourProperties = getProperties();

        for (int i = 0; i < colourProperties.size(); ++i)
        {
            const auto name = colourProperties.getName (i).toString();

            if (name.startsWith ("jcclr_"))
                button->setColour (name.substring (6).getHexValue32(), juce::Colour ((juce::uint32) (int) colourProperties.getValueAt (i)));
        }
    }
} // namespace skelda
