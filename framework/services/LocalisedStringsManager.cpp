/*
 * Chooses the interface language and installs JUCE's process-wide translation mappings from the
 * framework's tables. The starting language is the "language" value in the global preferences when
 * it is one of the four known codes, and otherwise the system language. Each installed table is
 * matched on exact capitals, with a copy that ignores case as its fallback.
 * mergeIntoCurrentMappings layers the product's strings over both tables. Entry lines with too few
 * quotes are dropped before parsing.
 */
#include "framework/services/LocalisedStringsManager.h"
#include "framework/state/GlobalPreferences.h"
#include "framework/utils/SafeXml.h"

#include "framework/utils/ProductIdentity.h"

namespace skelda
{
    namespace
    {
        // An unknown code yields an empty block, which parses to an empty table.
        std::unique_ptr<juce::LocalisedStrings> frameworkTable (const juce::String& code, bool ignoreCase)
        {
            const auto bytes = LocalisedStringsManager::getFrameworkTable (code);
            return LocalisedStringsManager::parseTable (bytes.getData(), bytes.getSize(), ignoreCase);
        }
    } // namespace

    LocalisedStringsManager::LocalisedStringsManager (GlobalPreferences* prefs)
        : preferences (prefs)
    {
        initLanguage();
    }

    LocalisedStringsManager::~LocalisedStringsManager() = default;

    void LocalisedStringsManager::loadProductTranslations (const juce::String&) {}

    bool LocalisedStringsManager::isKnownLanguage (const juce::String& code)
    {
        return code == "en" || code == "fr" || code == "es" || code == "pt";
    }

    void LocalisedStringsManager::initLanguage()
    {
        // Without preferences the stored value is empty, so it is not a known language and the
        // system language is tried.
        const auto stored = preferences != nullptr ? preferences->getFile().getValue ("language") : juce::String();

        if (isKnownLanguage (stored))
            install (stored);
        else
            setLanguage (GlobalPreferences::getSystemLanguage());
    }

    bool LocalisedStringsManager::setLanguage (const juce::String& code)
    {
        if (! isKnownLanguage (code))
        {
            // For an unknown code only the product's hook runs: the language, the mappings and the
            // stored preference stay as they were, and false is returned.
            loadProductTranslations (code);
            return false;
        }

        install (code);

        // The code is stored only after it is installed, so the preference only ever receives one
        // of the four known codes.
        if (preferences != nullptr)
            preferences->setLanguage (code);

        return true;
    }

    void LocalisedStringsManager::install (const juce::String& code)
    {
        // An unknown code installs English.
        language = isKnownLanguage (code) ? code : juce::String ("en");
        frameworkStrings = frameworkTable (language, false);
        // A lookup first tries exact capitals and then the case-ignoring copy, so "SAVE" still
        // finds an entry written as "Save".
        frameworkStrings->setFallback (frameworkTable (language, true).release());
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (*frameworkStrings));
        loadProductTranslations (language);
    }

    void LocalisedStringsManager::mergeIntoCurrentMappings (const juce::LocalisedStrings& productStrings)
    {
        // Before any table is installed there is nothing to merge onto.
        if (frameworkStrings == nullptr)
            return;

        // The merge works on a copy, so frameworkStrings stays free of product texts and a later
        // merge does not pile on top of an earlier one.
        auto merged = std::make_unique<juce::LocalisedStrings> (*frameworkStrings);
        merged->addStrings (productStrings);

        // The product's texts also answer to other capitals, as the framework's do.
        auto fallback = frameworkTable (language, true);
        fallback->addStrings (productStrings);
        merged->setFallback (fallback.release());

        // The merged table's ownership passes to JUCE's current mappings.
        juce::LocalisedStrings::setCurrentMappings (merged.release());
    }

    namespace
    {
        // JUCE's table parser reads past the end of an entry line that lacks one of its four quotes. Such a line can
        // never hold an entry: it is dropped before JUCE sees it. Quotes are counted as that parser counts them.
        juce::String withoutBrokenEntries (const juce::String& text)
        {
            juce::StringArray lines;
            lines.addLines (text);
            juce::StringArray kept;

            for (const auto& l : lines)
            {
                const auto line = l.trim();
                int quotes = 0;
                juce::juce_wchar last = 0;

                for (auto t = line.getCharPointer(); ! t.isEmpty();)
                {
                    const auto c = t.getAndAdvance();
                    // A quote right after a backslash is escaped and not counted: "a\"b" = "c"
                    // counts 4.
                    quotes += (c == '"' && last != '\\') ? 1 : 0;
                    last = c;
                }

                // Lines that do not start with a quote are kept as they are. An entry line with
                // fewer than four counted quotes, such as "Save" = "Enregistrer, is dropped.
                if (! line.startsWithChar ('"') || quotes >= 4)
                    kept.add (line);
            }

            return kept.joinIntoString ("\n");
        }
    }

    std::unique_ptr<juce::LocalisedStrings> LocalisedStringsManager::parseTable (const void* data, size_t size, bool ignoreCase)
    {
        // When data is null or utf8Text gives no value, the table is built from empty text.
        const auto text = data != nullptr ? utf8Text (data, size) : std::optional<juce::String>();
        return std::make_unique<juce::LocalisedStrings> (withoutBrokenEntries (text.value_or (juce::String())), ignoreCase);
    }

    juce::MemoryBlock LocalisedStringsManager::getFrameworkTable (const juce::String& code)
    {
        // Only the four known codes are passed on to the product identity.
        return isKnownLanguage (code) ? ProductIdentity::current().getFrameworkTable (code) : juce::MemoryBlock();
    }
} // namespace skelda
