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
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && c->getPeer() != nullptr && ! c->getPeer()->isMinimised())
                return true;
#endif

        return false;
    }
}
