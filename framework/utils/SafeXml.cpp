/*
 * Turns raw bytes into XML in stages: utf8Text decodes them, isWellFormedXml has expat parse the
 * text strictly, and only text it accepts reaches juce::parseXML. parseXmlFile feeds a loaded file
 * through the same path, and any stage that fails yields nothing.
 */
#include "framework/utils/SafeXml.h"

#include <expat.h>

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

        // Checked after the mark is skipped, so a lone mark or zero bytes give an empty string,
        // even when data is null.
        if (size == 0)
            return juce::String();

        if (data == nullptr || size > static_cast<size_t> (std::numeric_limits<int>::max())
            || ! juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (size)))
            return std::nullopt;

        return juce::String::fromUTF8 (bytes, static_cast<int> (size));
    }

    bool isWellFormedXml (const juce::String& text)
    {
        // Owned with XML_ParserFree as its deleter, so the parser is freed on every return path.
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);

        if (parser == nullptr)
            return false;

        const auto* utf8 = text.toRawUTF8();
        const auto length = text.getNumBytesAsUTF8();
        // The final flag makes an unfinished document, such as one with an unclosed element, fail
        // instead of waiting for more input.
        return length <= static_cast<size_t> (std::numeric_limits<int>::max())
               && XML_Parse (parser.get(), utf8, static_cast<int> (length), XML_TRUE) == XML_STATUS_OK;
    }

    std::unique_ptr<juce::XmlElement> parseXmlText (const juce::String& text)
    {
        return isWellFormedXml (text) ? juce::parseXML (text) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
    {
        juce::MemoryBlock block;

        if (! file.loadFileAsData (block))
            return {};

        const auto text = utf8Text (block.getData(), block.getSize());
        return text.has_value() ? parseXmlText (*text) : nullptr;
    }
}
