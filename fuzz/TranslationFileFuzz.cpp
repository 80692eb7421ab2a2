#include "FuzzTargets.h"

#include "framework/services/LocalisedStringsManager.h"

namespace corvel_fuzz
{
    int translationFile (const std::uint8_t* data, std::size_t size)
    {
        // Parsed twice as the manager installs a table: exact keys with a case-insensitive fallback, then a product
        // table merged on top.
        auto table = skelda::LocalisedStringsManager::parseTable (data, size, false);
        table->setFallback (skelda::LocalisedStringsManager::parseTable (data, size, true).release());
        table->addStrings (*skelda::LocalisedStringsManager::parseTable (data, size, false));

        const auto keys = table->getMappings().getAllKeys();
        std::size_t length = 0;

        for (int i = 0; i < juce::jmin (8, keys.size()); ++i)
            length += (size_t) table->translate (keys[i]).length() + (size_t) table->translate (keys[i].toUpperCase()).length();

        for (const auto* text : { "Presets", "PRESETS", "Copy to clipboard", "", "\"" })
            length += (size_t) table->translate (text).length();

        // Kept, so the lookups are not optimised away.
        static volatile std::size_t sink = 0;
        sink = sink + length;
        return 0;
    }
}
