/*
 * A timer-driven poll compares the host's activity, the top-level window's position and the
 * display's scale with the last values seen, and tells listeners only of changes. Activity is
 * checked first, and while the host is inactive, position and scale are not read. The starting
 * values make the first active poll report a move.
 */
#include "framework/gui/editor/PluginMoveDetector.h"
#include "framework/gui/editor/HostActivity.h"

namespace skelda
{
    PluginMoveDetector::PluginMoveDetector (juce::Component& e) : editor (&e) {}

    PluginMoveDetector::~PluginMoveDetector() { stopTimer(); }

    template <typename Callback>
    void PluginMoveDetector::callListeners (Callback&& callback)
    {
        // Walks backwards and clamps the index after each call, so a listener that removes itself
        // or others during its callback cannot make the loop read past the end.
        for (int i = listeners.size(); --i >= 0;)
        {
            callback (*listeners.getUnchecked (i));
            i = juce::jmin (i, listeners.size());
        }
    }

    void PluginMoveDetector::poll()
    {
        if (editor == nullptr)
            return;

        const bool active = isApplicationActive ? isApplicationActive() : isHostApplicationActive();

        if (active != lastActive)
        {
            lastActive = active;
            callListeners ([active] (Listener& l) { l.hostActiveStateChanged (! active); });
        }

        if (! active)
            return;

        auto* top = editor->getTopLevelComponent();
        const auto* peer = top->getPeer();
        const auto position = (peer != nullptr ? peer->getBounds().getPosition() : top->getScreenPosition()).toFloat();

        if (position == lastPosition)
            return;

        lastPosition = position;
        callListeners ([] (Listener& l) { l.pluginMoved(); });

        // The display under the editor's own top-left corner decides the scale. It is looked up
        // only on polls where the window moved.
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (editor->getScreenPosition());
        const bool retina = display != nullptr && isRetinaScale (display->scale);

        if (retina != lastRetina)
        {
            lastRetina = retina;
            callListeners ([retina] (Listener& l) { l.retinaStateChanged (retina); });
        }
    }
}
