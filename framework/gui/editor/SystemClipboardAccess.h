#pragma once

#include "framework/state/StateClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** The system clipboard for the state clipboard; it needs a display, so only the interface creates it. */
    struct SystemClipboardAccess : StateClipboard::Access
    {
        void put (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
        juce::String get() override { return juce::SystemClipboard::getTextFromClipboard(); }
    };
}
