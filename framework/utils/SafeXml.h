#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace skelda
{
    /** Decodes bytes as UTF-8 (a leading byte-order mark skipped), or nothing when they are not valid UTF-8.
        JUCE's own decoding trusts its input and reads past the end of a character cut short. */
    std::optional<juce::String> utf8Text (const void* data, size_t size);

    /** True when the text is a well-formed XML document. JUCE's parser never returns on some malformed input,
        so everything read from a file, a host or the clipboard is checked by a strict parser first. */
    bool isWellFormedXml (const juce::String& text);

    /** Parses text as XML; nothing when it is not a well-formed document. */
    std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text);

    /** Parses a file as XML; nothing when it cannot be read, is not UTF-8 or is not a well-formed document. */
    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file);
}
