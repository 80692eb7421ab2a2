#pragma once

#include <juce_core/juce_core.h>

namespace skelda
{
    /** Layouts are proportions of the component's size, placed on the nearest pixel. */
    inline int nearest (double v) { return juce::roundToInt (v); }
} // namespace skelda
