/*
 * Turns a command's words into positional words, repeatable valued options and flags, then reads
 * the stored values back as text or as bounded whole numbers. parse fills an Arguments from the
 * words and from the option lists the command passes in. get and getWholeNumber read the last
 * value stored for an option, and getAll reads every one.
 */
#include "corvel/Arguments.h"

#include "corvel/NameMatch.h"
#include "framework/utils/Numbers.h"

#include <cmath>

namespace nv::corvel::cli
{
    juce::String Arguments::get (const juce::String& option, const juce::String& fallback) const
    {
        const auto it = values.find (option);
        // An option that is present but holds no values also yields the fallback; otherwise the
        // last entry wins, so "--name a --name b" gives "b".
        return it == values.end() || it->second.isEmpty() ? fallback : it->second[it->second.size() - 1];
    }

    juce::StringArray Arguments::getAll (const juce::String& option) const
    {
        const auto it = values.find (option);
        return it == values.end() ? juce::StringArray() : it->second;
    }

    juce::Result Arguments::getWholeNumber (const juce::String& option, const juce::String& units, int lowest, int highest, int& value) const
    {
        if (! has (option))
            return juce::Result::ok();

        double number = 0.0;

        // The range is checked on the double before the cast, so "2.5" and "1e12" are refused
        // rather than truncated or overflowed, while "12.0" passes and becomes 12.
        if (! parseNumber (get (option), number) || number != std::floor (number) || number < lowest || number > highest)
            return juce::Result::fail (option + " takes a whole number of " + units + " from " + juce::String (lowest) + " to " + juce::String (highest)
                                       + ", not " + get (option));

        value = (int) number;
        return juce::Result::ok();
    }

    juce::Result Arguments::parse (const juce::StringArray& words, const juce::StringArray& valueOptions,
                                   const juce::StringArray& flagOptions, Arguments& result)
    {
        for (int i = 0; i < words.size(); ++i)
        {
            const auto& word = words[i];

            if (! word.startsWith ("--"))
            {
                result.positional.add (word);
                continue;
            }

            const auto name = word.upToFirstOccurrenceOf ("=", false, false);
            // A flag written with "=", such as "--json=1", is not taken as a flag; it goes on to
            // the valued check and is refused as unknown unless it is also a valued option.
            const bool inlineValue = word.containsChar ('=');

            if (flagOptions.contains (name) && ! inlineValue)
            {
                result.flags.addIfNotAlreadyThere (name);
            }
            else if (valueOptions.contains (name))
            {
                // Only a value given as a separate word can be missing; "--name=" stores an empty
                // value.
                if (! inlineValue && i + 1 >= words.size())
                    return juce::Result::fail ("option " + name + " needs a value");

                // words[++i] consumes the next word as the value even when it starts with "--".
                result.values[name].add (inlineValue ? word.fromFirstOccurrenceOf ("=", false, false) : words[++i]);
            }
            else
            {
                juce::StringArray known (valueOptions);
                known.addArray (flagOptions);
                return juce::Result::fail ("unknown option " + word + suggestionText (name, known));
            }
        }

        return juce::Result::ok();
    }

    bool parseNumber (const juce::String& text, double& value)
    {
        const auto number = skelda::numbers::toDouble (text);
        // On failure value_or writes back the caller's own value, which leaves it unchanged.
        value = number.value_or (value);
        return number.has_value();
    }
}
