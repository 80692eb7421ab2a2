#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace nv::corvel
{
    /** The names of the notes that tuned, as many as a room holds: from the lowest up, then "+" and how many were left
        out ("C3 E3 +4"). */
    struct ChordNamesFit
    {
        /** names: lowest first; widthOf: the drawn width of a text, in the room's units. The lowest name is always
            given, whatever the room. */
        static juce::String fit (const juce::StringArray& names, float room, const std::function<float (const juce::String&)>& widthOf);
    };
}
