#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace skelda
{
    /** The options the plug-in's global settings file is opened with. */
    juce::PropertiesFile::Options defaultPreferencesOptions (const juce::String& pluginName);

    /** Holds the settings file shared by every instance and project of the current user; message thread only.
        Keys are case-sensitive; changes are saved 10 ms after the last one and when the holder dies. */
    class GlobalPreferences
    {
    public:
        /** Opens the file where PlatformPaths puts files with these options, in any form JUCE's property files take
            (XML, binary or compressed binary). A missing or empty file reads as empty; a damaged or unreadable one is
            renamed "<name>.damaged-<date>-<time>" beside it, never replaced or deleted, and the holder starts empty. */
        explicit GlobalPreferences (const juce::PropertiesFile::Options& options);
        ~GlobalPreferences();

        juce::PropertiesFile& getFile() noexcept { return *file; }
        /** Saves the current file if it has unsaved changes, then opens the one these options name. */
        void replaceFile (const juce::PropertiesFile::Options& options);

        /** "en", "fr", "es" or "pt": the stored code when it is one of them, else the system's language. */
        juce::String getLanguage() const;
        void setLanguage (const juce::String& code);
        /** "0" dark or "1" light. */
        juce::String getDefaultTheme() const;
        void setDefaultTheme (const juce::String& theme);
        /** Editor size in pixels; -1 means the editor's built-in size. */
        int getDefaultWidth() const;
        int getDefaultHeight() const;
        void setDefaultSize (int width, int height);
        bool getCheckVersionOnStartup() const;
        void setCheckVersionOnStartup (bool shouldCheck);
        bool getAllowHiResUI() const;
        void setAllowHiResUI (bool shouldAllow);
        /** Whether the resonator bars brighten with how strongly each resonator rings. */
        bool getShowRinging() const;
        void setShowRinging (bool shouldShow);
        /** Milliseconds since 1970; 0 when never. */
        juce::int64 getLastVersionCheck() const;
        void setLastVersionCheck (juce::int64 millisecondsSince1970);
        /** Milliseconds since 1970; 0 when never. */
        juce::int64 getLastChangeLogTime() const;
        void setLastChangeLogTime (juce::int64 millisecondsSince1970);

        static bool isSupportedLanguage (const juce::String& code);
        /** The user's preferred language from LANGUAGE, LC_ALL, LC_MESSAGES or LANG, mapped to a supported code; "en" otherwise. */
        static juce::String getSystemLanguage();

    private:
        static std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options);

        std::unique_ptr<juce::PropertiesFile> file;

        JUCE_DECLARE_NON_COPYABLE (GlobalPreferences)
    };
} // namespace skelda
