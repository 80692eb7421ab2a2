/*
 * Base for controls bound to one or two parameters. It listens to them and turns change, lock and
 * freeze notices into a flag that the editor's refresh reads. It sends gestures to the host by
 * parameter index. It also runs MIDI learn: a click while highlighted and learnable opens a
 * call-out panel and starts learning the first parameter. The learn ends when the box is deleted
 * or is closed here first.
 */
#include "framework/gui/widgets/PluginWidget.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/midi/MidiCCLearnComponent.h"

// Gestures go through the index-based host interface, as the processor's value relays do.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace skelda
{
    PluginWidget::PluginWidget (PluginProcessor& p, const juce::String& paramId)
        : processor (p),
          midiMapper (&p.getMidiMapper())
    {
        addParam (paramId);
        // Learnability and the name come from the first, lower, parameter.
        midiLearnable = params[0]->midiLearnable;
        setName (paramId + "Widget");
    }

    PluginWidget::PluginWidget (PluginProcessor& p, const juce::String& lowerId, const juce::String& upperId)
        : processor (p),
          midiMapper (&p.getMidiMapper())
    {
        addParam (lowerId);
        addParam (upperId);
        midiLearnable = params[0]->midiLearnable;
        setName (lowerId + "Widget");
    }

    PluginWidget::~PluginWidget()
    {
        closeMidiLearnPopup();

        for (auto* param : params)
            param->removeListener (this);
    }

    void PluginWidget::addParam (const juce::String& id)
    {
        auto* param = processor.getParamSet().getParam (id);
        jassert (param != nullptr); // every widget names an existing parameter
        params.add (param);
        param->addListener (this);
    }

    void PluginWidget::paramChanged (Param* param, int notificationType, double value, double)
    {
        if (notificationType != Param::fromEditor)
            needsUpdate.exchange (1);

        paramChangeHook (param, notificationType, value);
    }

    void PluginWidget::paramLockChanged (Param*, bool locked)
    {
        // May come from any thread: the editor's refresh turns this into enablement.
        pendingLock.exchange (locked ? 1 : 0);
        // -1 means no pending lock change. applyLockState swaps -1 back in, so each change applies
        // once: locked stores 1, which disables the widget.
        needsUpdate.exchange (1);
    }

    void PluginWidget::paramFrozenChanged (Param*, bool)
    {
        // The refresh repaints: the look-and-feel draws frozen parameters in their own colour.
        needsUpdate.exchange (1);
    }

    void PluginWidget::applyLockState()
    {
        const auto lock = pendingLock.exchange (-1);

        if (lock >= 0)
            setEnabled (lock == 0);
    }

    void PluginWidget::setLearnHighlight (bool shouldHighlight)
    {
        if (learnHighlight != shouldHighlight)
        {
            learnHighlight = shouldHighlight;
            repaint();
        }
    }

    void PluginWidget::repaintIfHighlighted()
    {
        if (learnHighlight && midiLearnable)
            repaint();
    }

    int PluginWidget::getHostIndex (const Param* param) const
    {
        const auto index = processor.getParamSet().indexOf (param);
        // Parameters at or past the processor's count get -1, so no gesture is sent for them.
        return index < processor.getNumParameters() ? index : -1;
    }

    void PluginWidget::beginHostGesture (const Param* param)
    {
        if (const auto index = getHostIndex (param); index >= 0)
            processor.beginParameterChangeGesture (index);
    }

    void PluginWidget::endHostGesture (const Param* param)
    {
        if (const auto index = getHostIndex (param); index >= 0)
            processor.endParameterChangeGesture (index);
    }

    void PluginWidget::paint (juce::Graphics& g)
    {
        // Draws only while highlighted for learn, and only through a look-and-feel that implements
        // the hooks.
        if (! (learnHighlight && midiLearnable))
            return;

        if (auto* hooks = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            hooks->drawMidiLearnHighlight (g, *this, isMouseOver (true), learnPopupOpen);
    }

    void PluginWidget::mouseDown (const juce::MouseEvent&)
    {
        if (learnHighlight && midiLearnable)
            openMidiLearnPopup();
    }

    void PluginWidget::openMidiLearnPopup()
    {
        // Only one learn popup at a time.
        if (callOutBox != nullptr)
            return;

        auto panel = std::make_unique<MidiCCLearnComponent> (*midiMapper, params[0]->id);
        // Kept so closeMidiLearnPopup can reach the panel after the box owns it.
        learnPanel = panel.get();

        if (auto* hooks = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel()))
            panel->setSize (hooks->getMidiLearnPanelWidth (*this), hooks->getMidiLearnPanelHeight (*this));
        else
            panel->setSize (defaultLearnPanelWidth (getWidth()), defaultLearnPanelHeight (getWidth()));

        // Anchored to the editor, or to the top-level component outside one, with the widget's
        // bounds converted into that component's coordinates.
        juce::Component* host = findParentComponentOfClass<PluginEditor>();

        if (host == nullptr)
            host = getTopLevelComponent();

        auto& box = juce::CallOutBox::launchAsynchronously (std::move (panel), host->getLocalArea (this, getLocalBounds()), host);
        box.setArrowSize (14.0f);
        // Deletion of the box is how a close by the user is noticed; componentBeingDeleted then
        // ends the learn.
        box.addComponentListener (this);
        callOutBox = &box;
        learnPopupOpen = true;

        // Learning needs MIDI input, so MIDI is switched on if it is off.
        if (! processor.isMidiEnabled())
            processor.setMidiEnabled (true);

        // A learn already running for this parameter is not restarted.
        if (processor.getLearningParam() != params[0])
            processor.startMidiLearn (params[0]);

        repaint();
    }

    void PluginWidget::componentBeingDeleted (juce::Component& component)
    {
        // The pointer is cleared before the learn ends, so it ends once.
        if (&component == callOutBox.get())
        {
            component.removeComponentListener (this);
            callOutBox = nullptr;
            midiLearnPopupClosed();
        }
    }

    void PluginWidget::midiLearnPopupClosed()
    {
        processor.endMidiLearn();
        learnPopupOpen = false;
        repaint();
    }

    void PluginWidget::closeMidiLearnPopup()
    {
        auto* box = callOutBox.get();

        if (box == nullptr)
            return;

        // JUCE's modal manager owns the box and deletes it later, when a host may have deleted the processor in this
        // same turn of the message loop: its panel lets go of the mapper now. End the learn now, as the deletion would.
        box->removeComponentListener (this);
        // Cleared before hiding, so the later deletion no longer matches and the learn is not
        // ended a second time.
        callOutBox = nullptr;

        if (auto* panel = learnPanel.getComponent())
            panel->detach();

        // Leaving the modal state hands the box to JUCE for deletion.
        box->exitModalState (0);
        box->setVisible (false);
        midiLearnPopupClosed();
    }
} // namespace skelda

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
