#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace skelda
{
    /** The options the plug-in's global settings file is opened with. */
    juce::PropertiesFile::Options defaultPreferencesOptions (const juce::String& pluginName);

    /** Holds the settings file shared by every instance and project of the current user; message thread only.
        Keys are case-sensitive. The instances of a process share one holder (shared); holders in other processes
        lose nothing to it: a save writes only the keys this holder changed, over what the file holds then, and the
        other holders' changes found in the file are taken in. Changes are saved 10 ms (the options' delay) after the
        last one and when the holder dies; the file is looked at for other processes' changes every second. */
    class GlobalPreferences : private juce::ChangeListener,
                              private juce::Timer
    {
    public:
        /** Opens the file where PlatformPaths puts files with these options, in any form JUCE's property files take
            (XML, binary or compressed binary). A missing or empty file reads as empty; a damaged or unreadable one is
            renamed "<name>.damaged-<date>-<time>" beside it, never replaced or deleted, and the holder starts empty. */
        explicit GlobalPreferences (const juce::PropertiesFile::Options& options);
        ~GlobalPreferences() override;

        /** The holder of the file these options name that every caller in this process shares; made by the first. */
        static std::shared_ptr<GlobalPreferences> shared (const juce::PropertiesFile::Options& options);

        juce::PropertiesFile& getFile() noexcept { return *file; }
        /** Saves the current file if it has unsaved changes, then opens the one these options name. */
        void replaceFile (const juce::PropertiesFile::Options& options);

        /** Brings holder and file together now: under an inter-process lock on the file, reads it again, applies the
            keys this holder set or removed since the last sync and writes the result if it differs (JUCE writes a
            temporary file, then renames it); the holder then holds that result, and its listeners hear of the
            values others changed. False, and nothing lost, when the lock or the write failed: the next sync tries
            again. */
        bool sync();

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
        /** On when absent; a stored value turns it on only when it reads exactly "1", so a damaged or foreign value
            keeps the plain drawing. */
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
        struct DiskStamp
        {
            juce::int64 identity = 0, modified = 0, size = -1;
            bool operator== (const DiskStamp&) const = default;
        };

        static std::unique_ptr<juce::PropertiesFile> open (const juce::PropertiesFile::Options& options);
        void adopt (const juce::PropertiesFile::Options& options);
        DiskStamp stampOnDisk() const;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void timerCallback() override;

        std::unique_ptr<juce::PropertiesFile> file;
        juce::PropertiesFile::Options fileOptions;
        juce::File path;
        std::unique_ptr<juce::InterProcessLock> fileLock;
        int saveDelayMs = 10;
        // The values as this holder last found them in the file or wrote them: what it changed since is the difference.
        juce::StringPairArray synced;
        DiskStamp stamp;
        bool syncPending = false;

        JUCE_DECLARE_NON_COPYABLE (GlobalPreferences)
    };
} // namespace skelda
