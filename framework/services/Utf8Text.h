#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace skelda
{
    /** Decodes bytes as UTF-8 (a leading byte-order mark skipped), or nothing when they are not valid UTF-8.
        JUCE's own decoding trusts its input and reads past the end of a character cut short. */
    std::optional<juce::String> utf8Text (const void* data, size_t size);

    /** Parses a file as an XML document; nothing when it cannot be read, is not UTF-8 or is not XML. */
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);
}
