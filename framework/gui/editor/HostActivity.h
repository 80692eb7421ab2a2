#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** Whether the host application is in front. On Linux JUCE only knows when one of its own top-level windows has
        the focus, which an editor embedded in a host's window never has; there a visible editor window counts. */
    inline bool isHostApplicationActive()
    {
        if (juce::Process::isForegroundProcess())
            return true;

#if JUCE_LINUX || JUCE_BSD
        // Whether a window is minimised is a round trip to the X server, and the tooltips, the floating windows and the
        // move detector ask many times a second: the answer holds for a fifth of a second (message thread only).
        static double checkedAt = -1.0e9;
        static bool active = false;
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (now - checkedAt < 200.0)
            return active;

        checkedAt = now;
        active = false;
        auto& desktop = juce::Desktop::getInstance();

        // A top-level window shows when it is visible and its peer is not minimised.
        for (int i = desktop.getNumComponents(); --i >= 0 && ! active;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getPeer() != nullptr)
                active = c->isShowing();

        return active;
#else
        return false;
#endif
    }
}
