#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace skelda
{
    class GlobalPreferences;

    /** Chooses the interface language and installs its translation table as JUCE's process-wide mappings, which
        every translated text looks up when a text is built. One per plug-in instance; the last language set wins for all. */
    class LocalisedStringsManager
    {
    public:
        /** Installs the stored language, else the system's; preferences may be null. */
        explicit LocalisedStringsManager (GlobalPreferences* preferences);
        virtual ~LocalisedStringsManager();

        /** Merges the product's own strings for that code into the current mappings; the framework has none. */
        virtual void loadProductTranslations (const juce::String& code);

        /** The stored "language" when it is a known code, else the system's preferred language, which is then stored. */
        void initLanguage();
        /** Installs "en", "fr", "es" or "pt" and stores it as the user's choice; false, and nothing changes, for any other code. */
        bool setLanguage (const juce::String& code);
        juce::String getLanguage() const { return language; }

        static bool isKnownLanguage (const juce::String& code);

        /** A table as the manager reads its embedded files: UTF-8 text in JUCE's translation format; an empty table
            when the bytes are not UTF-8. */
        static std::unique_ptr<juce::LocalisedStrings> parseTable (const void* data, size_t size, bool ignoreCase);

        /** The framework's table of a known language as UTF-8 bytes, embedded by the product; empty for other codes. */
        static juce::MemoryBlock getFrameworkTable (const juce::String& code);

    protected:
        /** Adds a product table to the current mappings, its entries replacing the framework's. */
        void mergeIntoCurrentMappings (const juce::LocalisedStrings& productStrings);

    private:
        void install (const juce::String& code);

        GlobalPreferences* preferences;
        juce::String language;
        // The framework's table as installed, kept so that product strings merge into a fresh copy: the current
        // mappings are replaced whole, under JUCE's lock, never edited in place while another thread reads them.
        std::unique_ptr<juce::LocalisedStrings> frameworkStrings;

        JUCE_DECLARE_NON_COPYABLE (LocalisedStringsManager)
    };
} // namespace skelda
