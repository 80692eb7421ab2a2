/*
 * Extends the framework's language manager with the product's own translation tables, taken from
 * embedded binary data and merged on top of the current mappings for a known language code.
 */
#include "plugin/CorvelLocalisedStringsManager.h"

#include "CorvelBinaryData.h"

CorvelLocalisedStringsManager::CorvelLocalisedStringsManager (skelda::GlobalPreferences* preferences)
    : skelda::LocalisedStringsManager (preferences)
{
    // The base chose the language before this part existed: choose again so the product's texts join in.
    initLanguage();
}

void CorvelLocalisedStringsManager::loadProductTranslations (const juce::String& code)
{
    // Unknown codes are ignored, leaving the current mappings untouched.
    if (! isKnownLanguage (code))
        return;

    const auto bytes = getProductTable (code);
    mergeIntoCurrentMappings (*parseTable (bytes.getData(), bytes.getSize(), false));
}

juce::MemoryBlock CorvelLocalisedStringsManager::getProductTable (const juce::String& code)
{
    using namespace CorvelBinaryData;

    // Only en, fr, es and pt have tables; any other code yields a null pointer and so an empty
    // block.
    const auto table = [&]() -> std::pair<const char*, int>
    {
        if (code == "en") return { plugin_en_txt, plugin_en_txtSize };
        if (code == "fr") return { plugin_fr_txt, plugin_fr_txtSize };
        if (code == "es") return { plugin_es_txt, plugin_es_txtSize };
        if (code == "pt") return { plugin_pt_txt, plugin_pt_txtSize };
        return { nullptr, 0 };
    }();

    return table.first != nullptr ? juce::MemoryBlock (table.first, (size_t) table.second) : juce::MemoryBlock();
}

// Returns it as the base type, so callers hold it without knowing the subclass.
std::unique_ptr<skelda::LocalisedStringsManager> makeCorvelLocalisedStringsManager (skelda::GlobalPreferences* preferences)
{
    return std::make_unique<CorvelLocalisedStringsManager> (preferences);
}
