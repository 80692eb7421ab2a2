#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace skelda
{
    /** Where the plug-in's files live on this platform: the freedesktop (XDG) data, config and trash folders. */
    class PlatformPaths
    {
    public:
        /** Base of the user's data: $XDG_DATA_HOME, else ~/.local/share. */
        static juce::File getUserDataFolder();
        /** Base of the installed factory content: the first $XDG_DATA_DIRS entry holding the product's folder
            (ProductIdentity::folderName), else /usr/local/share. */
        static juce::File getSystemDataFolder();
        /** Base of the user's settings: $XDG_CONFIG_HOME, else ~/.config. */
        static juce::File getConfigFolder();

        /** The settings file shared by all instances: <config>/<maker>/<product>/<product>.settings. */
        static juce::File getGlobalPreferencesFile();
        /** Where a properties file with these options lives below the config base (JUCE's own default is ~/<folderName>). */
        static juce::File getPreferencesFile (const juce::PropertiesFile::Options& options);

        /** The user's freedesktop trash, <data>/Trash. */
        static juce::File getTrashFolder();
        /** Moves a file or folder into the user's trash with its .trashinfo record; false leaves it where it was. */
        static bool moveToTrash (const juce::File& fileToTrash);

        /** Makes data, config and system bases root/data, root/config and root/system; an empty file restores the real ones.
            Process-wide: set it only while no other thread asks for paths. */
        static void setRootsForTesting (const juce::File& root);

        /** Points the bases below a root for its lifetime, then restores the previous roots. */
        class ScopedTestRoots
        {
        public:
            explicit ScopedTestRoots (const juce::File& root);
            ~ScopedTestRoots();

        private:
            const juce::File previous;

            JUCE_DECLARE_NON_COPYABLE (ScopedTestRoots)
        };

    private:
        static juce::File& testRoot();
    };
} // namespace skelda
