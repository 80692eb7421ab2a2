#include "framework/state/GlobalPreferences.h"
#include "framework/services/Numbers.h"
#include "framework/services/SafeXml.h"

#include "framework/services/PlatformPaths.h"

#include <utility>

namespace skelda
{
    namespace
    {
        juce::String flag (bool b) { return b ? "1" : "0"; }

        // As JUCE's property sets read a switch (a number, non-zero for on), without their overflowing integer reader.
        bool flagOf (const juce::PropertiesFile& file, juce::StringRef key, bool fallback)
        {
            const auto text = file.getValue (key);
            return text.isEmpty() ? fallback : numbers::toDouble (text, 0.0) != 0.0;
        }

        // A locale such as "pt_BR.UTF-8@euro" or a LANGUAGE list such as "fr:en" names its language first.
        juce::String languageOfLocale (const juce::String& locale)
        {
            const auto first = locale.upToFirstOccurrenceOf (":", false, false);
            const auto end = first.indexOfAnyOf ("_.@");
            return (end >= 0 ? first.substring (0, end) : first).toLowerCase();
        }

        // JUCE's parser accepts a document cut inside its closing tag, and never returns on some damaged text: only
        // a file that is well-formed UTF-8 XML reaches it.
        bool isDamagedXml (const juce::File& f)
        {
            juce::MemoryBlock block;

            if (! f.existsAsFile() || ! f.loadFileAsData (block))
                return false;

            const auto text = utf8Text (block.getData(), block.getSize());
            return ! text.has_value() || ! isWellFormedXml (*text);
        }

        juce::String toSupportedLanguage (const juce::String& code)
        {
            static const std::pair<const char*, const char*> threeLetterCodes[] = {
                { "eng", "en" }, { "fre", "fr" }, { "spa", "es" }, { "por", "pt" }
            };

            for (const auto& [threeLetters, twoLetters] : threeLetterCodes)
                if (code == threeLetters)
                    return twoLetters;

            return GlobalPreferences::isSupportedLanguage (code) ? code : "en";
        }
    } // namespace

    juce::PropertiesFile::Options defaultPreferencesOptions (const juce::String& pluginName)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = pluginName;
        options.filenameSuffix = "settings";
        options.folderName = "Nuvara/" + pluginName;
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.millisecondsBeforeSaving = 10;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    GlobalPreferences::GlobalPreferences (const juce::PropertiesFile::Options& options)
        : file (open (options))
    {
    }

    GlobalPreferences::~GlobalPreferences() = default;

    std::unique_ptr<juce::PropertiesFile> GlobalPreferences::open (const juce::PropertiesFile::Options& options)
    {
        // A damaged file loads as empty; the next save replaces it with what is set from then on.
        const auto path = PlatformPaths::getPreferencesFile (options);

        if (isDamagedXml (path))
            path.deleteFile();

        return std::make_unique<juce::PropertiesFile> (path, options);
    }

    void GlobalPreferences::replaceFile (const juce::PropertiesFile::Options& options)
    {
        // Saved before the new object reads, in case both name the same file.
        file->saveIfNeeded();
        file = open (options);
    }

    juce::String GlobalPreferences::getLanguage() const
    {
        const auto stored = file->getValue ("language");
        return isSupportedLanguage (stored) ? stored : getSystemLanguage();
    }

    void GlobalPreferences::setLanguage (const juce::String& code) { file->setValue ("language", code); }

    juce::String GlobalPreferences::getDefaultTheme() const { return file->getValue ("defaultTheme", "0"); }
    void GlobalPreferences::setDefaultTheme (const juce::String& theme) { file->setValue ("defaultTheme", theme); }

    int GlobalPreferences::getDefaultWidth() const { return numbers::toInt (file->getValue ("defaultWidth"), -1); }
    int GlobalPreferences::getDefaultHeight() const { return numbers::toInt (file->getValue ("defaultHeight"), -1); }

    void GlobalPreferences::setDefaultSize (int width, int height)
    {
        file->setValue ("defaultWidth", juce::String (width));
        file->setValue ("defaultHeight", juce::String (height));
    }

    bool GlobalPreferences::getCheckVersionOnStartup() const { return flagOf (*file, "checkVersionOnStartup", true); }
    void GlobalPreferences::setCheckVersionOnStartup (bool shouldCheck) { file->setValue ("checkVersionOnStartup", flag (shouldCheck)); }

    bool GlobalPreferences::getAllowHiResUI() const { return flagOf (*file, "allowHiResUI", true); }
    void GlobalPreferences::setAllowHiResUI (bool shouldAllow) { file->setValue ("allowHiResUI", flag (shouldAllow)); }

    bool GlobalPreferences::getShowRinging() const { return flagOf (*file, "showRinging", true); }
    void GlobalPreferences::setShowRinging (bool shouldShow) { file->setValue ("showRinging", flag (shouldShow)); }

    juce::int64 GlobalPreferences::getLastVersionCheck() const { return numbers::toInt64 (file->getValue ("lastVersionCheck"), 0); }
    void GlobalPreferences::setLastVersionCheck (juce::int64 ms) { file->setValue ("lastVersionCheck", juce::String (ms)); }

    juce::int64 GlobalPreferences::getLastChangeLogTime() const { return numbers::toInt64 (file->getValue ("lastChangeLogTime"), 0); }
    void GlobalPreferences::setLastChangeLogTime (juce::int64 ms) { file->setValue ("lastChangeLogTime", juce::String (ms)); }

    bool GlobalPreferences::isSupportedLanguage (const juce::String& code)
    {
        return code == "en" || code == "fr" || code == "es" || code == "pt";
    }

    juce::String GlobalPreferences::getSystemLanguage()
    {
        for (const auto* variable : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            const auto locale = juce::SystemStats::getEnvironmentVariable (variable, {});

            if (locale.isNotEmpty())
                return toSupportedLanguage (languageOfLocale (locale));
        }

        return "en";
    }
} // namespace skelda
