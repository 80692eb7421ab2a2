/*
 * Resolves the freedesktop data, config and trash folders from XDG environment variables, falling
 * back to home-relative defaults, and moves files into the user's trash. A process-wide test root,
 * held in a function-local static, replaces the three base folders whenever it is not empty, and
 * each getter checks it before reading the environment. Preferences and trash paths are built on
 * those bases, so redirecting the root redirects them too. ScopedTestRoots swaps a root in and
 * puts the earlier one back, which lets such scopes nest.
 */
#include "framework/utils/PlatformPaths.h"
#include "framework/utils/ProductIdentity.h"

namespace skelda
{
    namespace
    {
        juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

        // Unset, empty and relative values all mean "use the default", as the freedesktop rules ask.
        juce::File xdgFolder (const char* variable, const char* defaultBelowHome)
        {
            const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

            // A relative value such as "share" is ignored rather than resolved against the working
            // directory.
            if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
                return juce::File (value);

            return homeFolder().getChildFile (defaultBelowHome);
        }

        juce::String percentEncodedPath (const juce::String& path)
        {
            const juce::String unreserved ("-._~/");
            juce::String encoded;

            // Walks UTF-8 bytes rather than characters, so each byte of a multi-byte character is
            // encoded on its own: a space becomes %20, and a two-byte letter becomes two %XX
            // groups.
            for (auto* c = path.toRawUTF8(); *c != 0; ++c)
            {
                const auto byte = static_cast<juce::uint8> (*c);

                if (byte < 0x80 && (juce::CharacterFunctions::isLetterOrDigit (*c) || unreserved.containsChar (*c)))
                    encoded << juce::String::charToString (static_cast<juce::juce_wchar> (byte));
                else
                    encoded << "%" << juce::String::toHexString (byte).paddedLeft ('0', 2).toUpperCase();
            }

            return encoded;
        }

        juce::String freeTrashName (const juce::File& files, const juce::File& info, const juce::File& original)
        {
            auto name = original.getFileName();

            // Starts at the plain name and tries suffixes from 2 upward until neither the file nor
            // its record exists: with song.wav taken, it tries song.2.wav, then song.3.wav.
            for (int n = 2; files.getChildFile (name).exists() || info.getChildFile (name + ".trashinfo").exists(); ++n)
                name = original.getFileNameWithoutExtension() + "." + juce::String (n) + original.getFileExtension();

            return name;
        }
    } // namespace

    juce::File& PlatformPaths::testRoot()
    {
        // Empty until a test sets it, and an empty file is what every getter treats as no
        // override.
        static juce::File root;
        return root;
    }

    juce::File PlatformPaths::getUserDataFolder()
    {
        if (testRoot() != juce::File())
            return testRoot().getChildFile ("data");

        return xdgFolder ("XDG_DATA_HOME", ".local/share");
    }

    juce::File PlatformPaths::getSystemDataFolder()
    {
        if (testRoot() != juce::File())
            return testRoot().getChildFile ("system");

        auto dirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});

        if (dirs.isEmpty())
            dirs = "/usr/local/share:/usr/share";

        const auto productFolder = ProductIdentity::current().folderName();

        // Entries are tried in order and relative ones are skipped: with
        // "share:/opt/share:/usr/share", /opt/share is chosen only if it holds the product's
        // folder.
        for (const auto& dir : juce::StringArray::fromTokens (dirs, ":", {}))
            if (juce::File::isAbsolutePath (dir) && juce::File (dir).getChildFile (productFolder).isDirectory())
                return juce::File (dir);

        // Returned even when nothing is installed there, so callers always get a usable base
        // rather than an empty file.
        return juce::File ("/usr/local/share");
    }

    juce::File PlatformPaths::getConfigFolder()
    {
        if (testRoot() != juce::File())
            return testRoot().getChildFile ("config");

        return xdgFolder ("XDG_CONFIG_HOME", ".config");
    }

    juce::File PlatformPaths::getGlobalPreferencesFile()
    {
        const auto& identity = ProductIdentity::current();
        return getConfigFolder().getChildFile (identity.folderName()).getChildFile (identity.product + ".settings");
    }

    juce::File PlatformPaths::getPreferencesFile (const juce::PropertiesFile::Options& options)
    {
        // For an applicationName of "Name", both branches give Name.settings, whether the suffix
        // is ".settings" or "settings".
        const auto folder = getConfigFolder().getChildFile (options.folderName);

        // The same suffix rule as JUCE's own default file.
        if (options.filenameSuffix.startsWithChar ('.'))
            return folder.getChildFile (options.applicationName).withFileExtension (options.filenameSuffix);

        return folder.getChildFile (options.applicationName + "." + options.filenameSuffix);
    }

    juce::File PlatformPaths::getTrashFolder()
    {
        return getUserDataFolder().getChildFile ("Trash");
    }

    bool PlatformPaths::moveToTrash (const juce::File& fileToTrash)
    {
        if (! fileToTrash.exists())
            return false;

        const auto trash = getTrashFolder();
        const auto files = trash.getChildFile ("files");
        const auto info = trash.getChildFile ("info");

        // createDirectory also succeeds when the folder already exists, so this fails only when a
        // folder cannot be made.
        if (! files.createDirectory().wasOk() || ! info.createDirectory().wasOk())
            return false;

        // One name serves both the moved item and its record, pairing files/<name> with
        // info/<name>.trashinfo.
        const auto name = freeTrashName (files, info, fileToTrash);
        const auto record = info.getChildFile (name + ".trashinfo");

        // The record is written first so that a trashed file never lacks its origin.
        const auto text = "[Trash Info]\nPath=" + percentEncodedPath (fileToTrash.getFullPathName())
                          + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

        if (! record.replaceWithText (text, false, false, "\n"))
            return false;

        if (fileToTrash.moveFileTo (files.getChildFile (name)))
            return true;

        // Removes the record again when the move fails, so no record points at a file that never
        // arrived.
        record.deleteFile();
        return false;
    }

    void PlatformPaths::setRootsForTesting (const juce::File& root)
    {
        testRoot() = root;
    }

    // Captures the current root before replacing it, so nested scopes each restore what was there
    // before them.
    PlatformPaths::ScopedTestRoots::ScopedTestRoots (const juce::File& root)
        : previous (testRoot())
    {
        setRootsForTesting (root);
    }

    PlatformPaths::ScopedTestRoots::~ScopedTestRoots()
    {
        setRootsForTesting (previous);
    }
} // namespace skelda
