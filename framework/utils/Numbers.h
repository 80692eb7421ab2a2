#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace skelda
{
    /** Every number read from a file, a host state or the preferences goes through here: locale-independent and
        checked. JUCE's own readers overflow a signed integer on a long exponent. Leading and trailing white space and
        a leading '+' are accepted; anything else after the number, a non-finite value or one out of range is not. */
    namespace numbers
    {
        std::optional<double> toDouble (const juce::String& text);
        /** Whole numbers; a decimal text ("12.0", "1e3") is taken when it names one within range. */
        std::optional<juce::int64> toInt64 (const juce::String& text);

        double toDouble (const juce::String& text, double fallback);
        int toInt (const juce::String& text, int fallback);
        juce::int64 toInt64 (const juce::String& text, juce::int64 fallback);

        /** An attribute's number, or the fallback when the attribute is missing or not a number. */
        double doubleAttribute (const juce::XmlElement&, juce::StringRef name, double fallback = 0.0);
        int intAttribute (const juce::XmlElement&, juce::StringRef name, int fallback);
    }
}
