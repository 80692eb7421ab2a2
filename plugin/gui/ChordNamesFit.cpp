/*
 * Returns the whole space-joined list when it fits or has at most one name; otherwise it drops
 * names from the top one at a time, adding "+N" for those left out, until the text fits. Once only
 * two names remain it falls back to the lowest name plus a count, whether or not that fits.
 */
#include "plugin/gui/ChordNamesFit.h"

namespace nv::corvel
{
    juce::String ChordNamesFit::fit (const juce::StringArray& names, float room, const std::function<float (const juce::String&)>& widthOf)
    {
        const auto whole = names.joinIntoString (" ");

        if (names.size() <= 1 || widthOf (whole) <= room)
            return whole;

        const auto withCount = [&names] (int shown) { return names.joinIntoString (" ", 0, shown) + " +" + juce::String (names.size() - shown); };

        for (int shown = names.size() - 1; shown > 1; --shown)
            if (const auto text = withCount (shown); widthOf (text) <= room)
                return text;

        return withCount (1);
    }
}
