/*
 * Wraps JUCE's UTF-8 decoding in a validity check, and reads XML files through it.
 */
#include "framework/services/Utf8Text.h"

namespace skelda
{
    std::optional<juce::String> utf8Text (const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
        {
            bytes += 3;
            size -= 3;
        }

        // Empty input, or a bare byte-order mark, decodes to an empty string, before the null
        // check, so null with size 0 also gives one.
        if (size == 0)
            return juce::String();

        // JUCE takes lengths as int, so a larger buffer is refused rather than cut.
        if (data == nullptr || size > static_cast<size_t> (std::numeric_limits<int>::max())
            || ! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
            return std::nullopt;

        return juce::String::fromUTF8 (bytes, static_cast<int> (size));
    }

    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
    {
        juce::MemoryBlock block;

        if (! file.loadFileAsData (block))
            return {};

        const auto text = utf8Text (block.getData(), block.getSize());
        return text.has_value() ? juce::parseXML (*text) : nullptr;
    }
}
