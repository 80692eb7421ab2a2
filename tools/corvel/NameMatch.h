#pragma once

#include <juce_core/juce_core.h>

namespace nv::corvel::cli
{
    /** Levenshtein distance, ignoring case. */
    int editDistance (const juce::String& a, const juce::String& b);

    /** Up to three candidates close to a mistyped name, nearest first. */
    juce::StringArray nearestNames (const juce::String& typed, const juce::StringArray& candidates);

    /** " (did you mean a, b?)", or an empty string when nothing is close. */
    juce::String suggestionText (const juce::String& typed, const juce::StringArray& candidates);
}
