#include "processor/CorvelLocalisedStringsManager.h"

#include "processor/CorvelIdentity.h"

namespace nv::corvel
{
    CorvelLocalisedStringsManager::CorvelLocalisedStringsManager (skelda::GlobalPreferences* preferences)
        : skelda::LocalisedStringsManager (preferences)
    {
        // The base chose the language before this part existed: choose again so the product's texts join in.
        initLanguage();
    }

    void CorvelLocalisedStringsManager::loadProductTranslations (const juce::String& code)
    {
        if (! isKnownLanguage (code))
            return;

        const auto bytes = getProductTable (code);
        mergeIntoCurrentMappings (*parseTable (bytes.getData(), bytes.getSize(), false));
    }

    juce::MemoryBlock CorvelLocalisedStringsManager::getProductTable (const juce::String& code)
    {
        return isKnownLanguage (code) ? nv::corvel::productIdentity().getResource ("plugin_" + code + "_txt") : juce::MemoryBlock();
    }
} // namespace nv::corvel
