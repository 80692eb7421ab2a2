#include "framework/utils/Numbers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace skelda;

TEST (Numbers, ReadsWhatJuceWritesAndRefusesTheRest)
{
    const std::pair<const char*, std::optional<double>> doubles[] {
        { "0.5", 0.5 },
        { " 12 ", 12.0 },
        { "+3", 3.0 },
        { "-2.5e-3", -0.0025 },
        { "1E3", 1000.0 },
        { "82.38459777832031", 82.38459777832031 },
        { "", std::nullopt },
        { "abc", std::nullopt },
        { "1.5x", std::nullopt },
        { "+-1", std::nullopt },
        { "1,5", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "1e400", std::nullopt },
        // The exponent that overflows JUCE's reader.
        { "0.867e000000000000000000000000000080000000000000000000000000000004", std::nullopt },
    };

    for (const auto& [text, expected] : doubles)
        EXPECT_EQ (numbers::toDouble (juce::String (text)), expected) << text;

    // Whole values written with a fraction or an exponent are accepted. A fractional value, one
    // past 64 bits or hexadecimal text is refused.
    const std::pair<const char*, std::optional<juce::int64>> integers[] {
        { "12", 12 },
        { "-7", -7 },
        { "12.0", 12 },
        { "1e3", 1000 },
        { "1700000000123", 1700000000123 },
        { "12.5", std::nullopt },
        { "99999999999999999999", std::nullopt },
        { "0x10", std::nullopt },
        { "", std::nullopt },
    };

    for (const auto& [text, expected] : integers)
        EXPECT_EQ (numbers::toInt64 (juce::String (text)), expected) << text;

    // 3000000000 lies past the int range, while 2147483647 is exactly its top.
    EXPECT_EQ (numbers::toInt ("3000000000", -1), -1) << "beyond an int";
    EXPECT_EQ (numbers::toInt ("2147483647", -1), 2147483647);
}

TEST (Numbers, AttributesFallBackWhenMissingOrNotANumber)
{
    juce::XmlElement e ("E");
    e.setAttribute ("good", 0.25);
    // This exponent is far past the range of a double, so "bad" must give the fallback just as a
    // missing attribute does.
    e.setAttribute ("bad", "0.2e99999999999999999999999");
    e.setAttribute ("count", 42);

    EXPECT_EQ (numbers::doubleAttribute (e, "good", -1.0), 0.25);
    EXPECT_EQ (numbers::doubleAttribute (e, "bad", -1.0), -1.0);
    EXPECT_EQ (numbers::doubleAttribute (e, "missing", -1.0), -1.0);
    EXPECT_EQ (numbers::intAttribute (e, "count", -1), 42);
    // 0.25 is a valid number but not a whole one, so the integer reader falls back.
    EXPECT_EQ (numbers::intAttribute (e, "good", -1), -1);
}
