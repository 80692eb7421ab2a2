#pragma once

#include "framework/services/LocalisedStringsManager.h"

namespace nv::corvel
{
    /** The framework's language choice with Corvel's own texts merged on top. */
    class CorvelLocalisedStringsManager : public skelda::LocalisedStringsManager
    {
    public:
        explicit CorvelLocalisedStringsManager (skelda::GlobalPreferences* preferences);

        void loadProductTranslations (const juce::String& code) override;

        /** The plug-in's embedded table of a known language as UTF-8 bytes; empty for other codes. */
        static juce::MemoryBlock getProductTable (const juce::String& code);
    };
} // namespace nv::corvel
