/*
 * Parses text into doubles and integers with std::from_chars, which ignores the locale, after
 * trimming ASCII white space and one leading '+'. Integer parsing falls back to the double parser
 * for whole decimals. The fallback forms and the XML attribute readers wrap the optional results.
 */
#include "framework/utils/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace skelda::numbers
{
    namespace
    {
        bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

        // The text without surrounding white space and a leading '+'.
        std::string trimmed (const juce::String& text)
        {
            std::string s = text.toStdString();
            size_t begin = 0, end = s.size();

            while (begin < end && isSpace (s[begin]))
                ++begin;

            while (end > begin && isSpace (s[end - 1]))
                --end;

            // from_chars rejects a leading '+', so it is dropped here. "+-5" keeps it and then
            // fails to parse, and a lone "+" leaves an empty text, which is rejected.
            if (begin < end && s[begin] == '+' && (end - begin == 1 || s[begin + 1] != '-'))
                ++begin;

            return s.substr (begin, end - begin);
        }
    }

    std::optional<double> toDouble (const juce::String& text)
    {
        const auto s = trimmed (text);
        double value = 0.0;
        const auto* first = s.data();
        const auto* last = s.data() + s.size();
        const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);

        // end != last rejects trailing text such as "1.5x". isfinite rejects "inf" and "nan",
        // which from_chars accepts, and "1e999" fails with an out-of-range error.
        if (s.empty() || error != std::errc() || end != last || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<juce::int64> toInt64 (const juce::String& text)
    {
        const auto s = trimmed (text);
        juce::int64 value = 0;
        const auto [end, error] = std::from_chars (s.data(), s.data() + s.size(), value);

        if (! s.empty() && error == std::errc() && end == s.data() + s.size())
            return value;

        // A whole number written as a decimal.
        constexpr auto limit = 9.2e18;

        // Example: "1e3" stops the integer parse at 'e', reads as 1000.0 and returns 1000; "12.5"
        // is not whole and gives nothing. The limit stays below the int64 maximum of about
        // 9.22e18, so the cast is defined.
        if (const auto d = toDouble (text); d.has_value() && std::trunc (*d) == *d && std::abs (*d) < limit)
            return static_cast<juce::int64> (*d);

        return std::nullopt;
    }

    double toDouble (const juce::String& text, double fallback) { return toDouble (text).value_or (fallback); }

    int toInt (const juce::String& text, int fallback)
    {
        const auto v = toInt64 (text);
        // A value out of int range, such as "3000000000", gives the fallback rather than a
        // truncated value.
        const bool fits = v.has_value() && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max();
        return fits ? static_cast<int> (*v) : fallback;
    }

    juce::int64 toInt64 (const juce::String& text, juce::int64 fallback) { return toInt64 (text).value_or (fallback); }

    double doubleAttribute (const juce::XmlElement& element, juce::StringRef name, double fallback)
    {
        return element.hasAttribute (name) ? toDouble (element.getStringAttribute (name), fallback) : fallback;
    }

    int intAttribute (const juce::XmlElement& element, juce::StringRef name, int fallback)
    {
        return element.hasAttribute (name) ? toInt (element.getStringAttribute (name), fallback) : fallback;
    }
}
