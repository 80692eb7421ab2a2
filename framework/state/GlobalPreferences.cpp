#include "framework/state/GlobalPreferences.h"
#include "framework/utils/Numbers.h"
#include "framework/utils/SafeXml.h"

#include "framework/utils/PlatformPaths.h"
#include "framework/utils/ProductIdentity.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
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
            // Regions come as "pt_BR" from the system and as "pt-BR" from users and some desktops.
            const auto end = first.indexOfAnyOf ("_-.@");
            return (end >= 0 ? first.substring (0, end) : first).toLowerCase();
        }

        // Far above any real settings file; a larger file, or one that inflates past this, is not read.
        constexpr size_t maxPreferencesBytes = 16 * 1024 * 1024;

        // JUCE's property files: XML, or a magic number followed by a pair count and null-terminated UTF-8 keys and
        // values, either plain or zlib-compressed.
        constexpr int binaryMagic = (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P');
        constexpr int compressedMagic = (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P');

        // Every pair complete and valid UTF-8, and nothing after the last one: what JUCE's reader then reads is all there is.
        bool isReadablePairs (const char* data, size_t size)
        {
            if (size < 4)
                return false;

            const auto count = (int) juce::ByteOrder::littleEndianInt (data);
            size_t pos = 4;

            for (int i = 0; i < 2 * juce::jmax (0, count); ++i)
            {
                const auto* start = data + pos;
                const auto* end = static_cast<const char*> (std::memchr (start, 0, size - pos));

                if (end == nullptr || ! utf8Text (start, (size_t) (end - start)).has_value())
                    return false;

                pos += (size_t) (end - start) + 1;
            }

            return count >= 0 && pos == size;
        }

        bool isReadableCompressedPairs (const char* data, size_t size)
        {
            juce::MemoryInputStream compressed (data, size, false);
            juce::GZIPDecompressorInputStream inflating (compressed);
            // Grows geometrically, so that a large inflation costs no copy per chunk.
            juce::MemoryOutputStream inflated;
            char chunk[8192];

            // Read bounded: a small file can inflate to gigabytes.
            for (;;)
            {
                const auto n = inflating.read (chunk, (int) sizeof (chunk));

                if (n <= 0)
                    break;

                if (inflated.getDataSize() + (size_t) n > maxPreferencesBytes)
                    return false;

                inflated.write (chunk, (size_t) n);
            }

            return isReadablePairs (static_cast<const char*> (inflated.getData()), inflated.getDataSize());
        }

        bool isReadablePropertiesXml (const char* data, size_t size)
        {
            // JUCE's parser accepts a document cut inside its closing tag, and never returns on some damaged text: only
            // a file that is well-formed UTF-8 XML reaches it.
            const auto text = utf8Text (data, size);

            if (! text.has_value())
                return false;

            const auto xml = parseXmlText (*text);
            return xml != nullptr && xml->hasTagName ("PROPERTIES");
        }

        enum class FileState
        {
            absentOrEmpty,
            readable,
            damaged
        };

        // Read through the one open handle until it ends: JUCE's whole-file reads size themselves by the path, which
        // another process may have renamed a new file onto since, and a good file read short looks damaged.
        std::optional<juce::MemoryBlock> readBounded (const juce::File& f)
        {
            juce::FileInputStream in (f);

            if (! in.openedOk())
                return std::nullopt;

            juce::MemoryOutputStream out;
            char chunk[8192];

            for (int n; (n = in.read (chunk, (int) sizeof (chunk))) > 0;)
            {
                if (out.getDataSize() + (size_t) n > maxPreferencesBytes)
                    return std::nullopt;

                out.write (chunk, (size_t) n);
            }

            return out.getMemoryBlock();
        }

        FileState inspect (const juce::File& f)
        {
            if (! f.existsAsFile())
                return FileState::absentOrEmpty;

            const auto read = readBounded (f);

            if (! read.has_value())
                return f.existsAsFile() ? FileState::damaged : FileState::absentOrEmpty;

            const auto& block = *read;

            if (block.getSize() == 0)
                return FileState::absentOrEmpty;

            const auto* data = static_cast<const char*> (block.getData());
            const auto size = block.getSize();
            const auto magic = size >= 4 ? (int) juce::ByteOrder::littleEndianInt (data) : 0;

            if (magic == binaryMagic)
                return isReadablePairs (data + 4, size - 4) ? FileState::readable : FileState::damaged;

            if (magic == compressedMagic)
                return isReadableCompressedPairs (data + 4, size - 4) ? FileState::readable : FileState::damaged;

            return isReadablePropertiesXml (data, size) ? FileState::readable : FileState::damaged;
        }

        // Beside the original, under a name no earlier damaged file holds, so the user can still recover each one.
        bool setAside (const juce::File& damaged)
        {
            const auto stem = damaged.getFileName() + ".damaged-" + juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
            auto target = damaged.getSiblingFile (stem);

            for (int n = 2; target.exists(); ++n)
                target = damaged.getSiblingFile (stem + "-" + juce::String (n));

            return damaged.moveFileTo (target);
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
        options.folderName = ProductIdentity::current().maker + "/" + pluginName;
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.millisecondsBeforeSaving = 10;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.processLock = nullptr;
        return options;
    }

    namespace
    {
        // Another process's change reaches the others within this; a stat of the file each time costs next to nothing.
        constexpr int pollIntervalMs = 1000;
        // Writers hold the lock for one read and one write of a small file.
        constexpr int lockTimeoutMs = 5000;

        bool hasMessageLoop() { return juce::MessageManager::getInstanceWithoutCreating() != nullptr; }

        // What the file holds now, as another holder would open it; a file damaged meanwhile is set aside as at opening.
        std::optional<juce::StringPairArray> readValues (const juce::File& path, juce::PropertiesFile::Options options)
        {
            const auto state = inspect (path);

            if (state == FileState::damaged && ! setAside (path))
                return std::nullopt;

            options.doNotSave = true;
            options.millisecondsBeforeSaving = -1;
            options.processLock = nullptr;
            juce::PropertiesFile onDisk (state == FileState::readable ? path : juce::File(), options);
            return onDisk.getAllProperties();
        }
    } // namespace

    GlobalPreferences::GlobalPreferences (const juce::PropertiesFile::Options& options)
    {
        adopt (options);
    }

    GlobalPreferences::~GlobalPreferences()
    {
        stopTimer();
        file->removeChangeListener (this);
        sync();
        // Whatever sync could not write stays unwritten rather than overwrite others' keys with a whole old copy.
        file->setNeedsToBeSaved (false);
    }

    std::shared_ptr<GlobalPreferences> GlobalPreferences::shared (const juce::PropertiesFile::Options& options)
    {
        static std::mutex mutex;
        static std::map<juce::String, std::weak_ptr<GlobalPreferences>> holders;

        const std::scoped_lock sl (mutex);
        auto& holder = holders[PlatformPaths::getPreferencesFile (options).getFullPathName()];

        if (auto existing = holder.lock())
            return existing;

        auto made = std::make_shared<GlobalPreferences> (options);
        holder = made;
        return made;
    }

    void GlobalPreferences::adopt (const juce::PropertiesFile::Options& options)
    {
        // The holder writes through sync alone: JUCE's own saving would write its whole copy over others' changes.
        auto own = options;
        own.millisecondsBeforeSaving = -1;
        own.processLock = nullptr;
        saveDelayMs = juce::jmax (0, options.millisecondsBeforeSaving);

        path = PlatformPaths::getPreferencesFile (options);
        // In the system's temporary folder, so that the settings folder holds the settings alone.
        fileLock = std::make_unique<juce::InterProcessLock> ("skelda-preferences-" + juce::String::toHexString (path.getFullPathName().hashCode64()) + ".lock");

        {
            // Opened while no other process writes: a file caught mid-replacement must not be taken for damaged.
            // Without the lock (a writer stuck past the timeout) the file is opened all the same.
            const auto locked = fileLock->enter (lockTimeoutMs);
            file = open (own);
            fileOptions = own;
            synced = file->getAllProperties();
            stamp = stampOnDisk();

            if (locked)
                fileLock->exit();
        }

        syncPending = false;
        file->addChangeListener (this);

        if (hasMessageLoop())
            startTimer (pollIntervalMs);
    }

    std::unique_ptr<juce::PropertiesFile> GlobalPreferences::open (const juce::PropertiesFile::Options& options)
    {
        const auto path = PlatformPaths::getPreferencesFile (options);

        if (inspect (path) == FileState::damaged && ! setAside (path))
        {
            // The damaged file stays where it is, and nothing may be saved over it: this session's settings live in memory only.
            auto inMemory = options;
            inMemory.doNotSave = true;
            return std::make_unique<juce::PropertiesFile> (juce::File(), inMemory);
        }

        return std::make_unique<juce::PropertiesFile> (path, options);
    }

    void GlobalPreferences::replaceFile (const juce::PropertiesFile::Options& options)
    {
        // Saved before the new object reads, in case both name the same file.
        stopTimer();
        file->removeChangeListener (this);
        sync();
        file->setNeedsToBeSaved (false);
        adopt (options);
    }

    GlobalPreferences::DiskStamp GlobalPreferences::stampOnDisk() const
    {
        // Every write renames a new file into place, so the file's identity changes even within one clock tick.
        if (! path.existsAsFile())
            return {};

        return { (juce::int64) path.getFileIdentifier(), path.getLastModificationTime().toMilliseconds(), path.getSize() };
    }

    bool GlobalPreferences::sync()
    {
        syncPending = false;
        auto& current = file->getAllProperties();

        if (file->getFile() == juce::File() || fileOptions.doNotSave)
        {
            synced = current;
            return true;
        }

        if (! fileLock->enter (lockTimeoutMs))
            return false;

        const auto onDisk = readValues (path, fileOptions);

        // A damaged file that could not be set aside is neither merged nor overwritten; this holder keeps its values.
        if (! onDisk.has_value())
        {
            fileLock->exit();
            return false;
        }

        auto merged = *onDisk;

        for (int i = 0; i < current.size(); ++i)
        {
            const auto key = current.getAllKeys()[i];

            if (! synced.containsKey (key) || synced[key] != current.getAllValues()[i])
                merged.set (key, current.getAllValues()[i]);
        }

        for (const auto& key : synced.getAllKeys())
            if (! current.containsKey (key))
                merged.remove (juce::StringRef (key));

        const auto othersChanged = ! (merged == current);
        const auto mustWrite = ! (merged == *onDisk);

        if (othersChanged)
            current = merged;

        bool written = true;

        if (mustWrite)
            written = file->save();

        file->setNeedsToBeSaved (false);

        if (written)
        {
            synced = merged;
            stamp = stampOnDisk();
        }

        fileLock->exit();

        if (othersChanged)
            file->sendChangeMessage();

        return written;
    }

    void GlobalPreferences::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // A change this holder made (or the merge it announced, which finds nothing to write) is saved after the delay.
        if (! syncPending)
        {
            syncPending = true;
            startTimer (juce::jmax (1, saveDelayMs));
        }
    }

    void GlobalPreferences::timerCallback()
    {
        if (syncPending || ! (stampOnDisk() == stamp))
            sync();

        startTimer (pollIntervalMs);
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

    bool GlobalPreferences::getAllowHiResUI() const { return file->getValue ("allowHiResUI", "1") == "1"; }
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
