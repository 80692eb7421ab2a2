#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace nv::corvel::cli
{
    /** A command's words after the command name: positional words, options with values, and flags. */
    struct Arguments
    {
        juce::StringArray positional;
        std::map<juce::String, juce::StringArray> values;
        juce::StringArray flags;

        bool has (const juce::String& option) const { return values.count (option) > 0 || flags.contains (option); }
        /** The last value given for an option, or the fallback. */
        juce::String get (const juce::String& option, const juce::String& fallback = {}) const;
        /** Every value of a repeatable option, in the order given. */
        juce::StringArray getAll (const juce::String& option) const;
        /** An option's value as a whole number from lowest to highest, left alone when the option is absent; the
            refusal reads "OPTION takes a whole number of UNITS from LOWEST to HIGHEST, not VALUE". */
        juce::Result getWholeNumber (const juce::String& option, const juce::String& units, int lowest, int highest, int& value) const;

        /** Splits words by the options a command knows; "--name value" and "--name=value" both work,
            and "-" is a positional word (standard output). */
        static juce::Result parse (const juce::StringArray& words, const juce::StringArray& valueOptions,
                                   const juce::StringArray& flagOptions, Arguments& result);
    };

    /** Reads a number as every file reader does (skelda::numbers: locale-independent, finite, nothing after it);
        false, and value unchanged, otherwise. */
    bool parseNumber (const juce::String& text, double& value);
}
