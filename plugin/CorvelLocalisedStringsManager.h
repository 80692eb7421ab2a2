#pragma once

#include "framework/services/LocalisedStringsManager.h"

/** The framework's language choice with Corvel's own texts merged on top. */
class CorvelLocalisedStringsManager : public skelda::LocalisedStringsManager
{
public:
    explicit CorvelLocalisedStringsManager (skelda::GlobalPreferences* preferences);

    void loadProductTranslations (const juce::String& code) override;

    /** The plug-in's embedded table of a known language as UTF-8 bytes; empty for other codes. */
    static juce::MemoryBlock getProductTable (const juce::String& code);
};

/** What the processor builds: Corvel's manager, installing the chosen language with Corvel's texts. */
std::unique_ptr<skelda::LocalisedStringsManager> makeCorvelLocalisedStringsManager (skelda::GlobalPreferences* preferences);
