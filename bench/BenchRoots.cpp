/*
 * Builds throwaway folder trees for the benchmarks and points skelda::PlatformPaths at them.
 * makeRoots copies the source tree's presets and MIDI resources into a system part and a user part
 * of a new temp folder. It then spreads the requested number of copied factory presets over up to
 * 20 user banks. Every root made is recorded in a function-local static whose destructor, at exit,
 * clears the test roots and deletes the folders. A root without generated presets is installed
 * during static initialisation, so benchmarks use it unless they install their own.
 */
#include "BenchRoots.h"

#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelIdentity.h"

#include <unistd.h>

namespace corvel_bench
{
    namespace
    {
        // Defined above defaultRoots, so it is initialised before makeRoots reads it during static
        // initialisation.
        const juce::File sources (CORVEL_SOURCE_DIR "/resources");

        struct Created
        {
            ~Created()
            {
                skelda::PlatformPaths::setRootsForTesting ({});

                for (auto& root : roots)
                    root.deleteRecursively();
            }

            juce::Array<juce::File> roots;
        };

        Created& created()
        {
            static Created c;
            return c;
        }

        // Every benchmark, the processing ones included, runs under private roots: never the real user folders.
        const bool defaultRoots = [] {
            skelda::PlatformPaths::setRootsForTesting (makeRoots (0));
            return true;
        }();
    }

    juce::Array<juce::File> factoryPresetSources()
    {
        auto found = sources.getChildFile ("presets").findChildFiles (juce::File::findFiles, true, "*.nvpreset");
        found.sort();
        return found;
    }

    juce::File makeRoots (int userPresets)
    {
        auto root = juce::File::createTempFile ("corvel-bench");
        root.createDirectory();
        created().roots.add (root);

        const auto system = root.getChildFile ("system").getChildFile (nv::corvel::productIdentity().folderName());
        const auto user = root.getChildFile ("data").getChildFile (nv::corvel::productIdentity().folderName()).getChildFile ("presets");
        sources.getChildFile ("presets").copyDirectoryTo (system.getChildFile ("presets"));
        system.getChildFile ("presets/README.md").deleteFile();
        sources.getChildFile ("midi").copyDirectoryTo (system.getChildFile ("midi"));
        sources.getChildFile ("midi-programs").copyDirectoryTo (user.getChildFile ("MIDI Programs"));

        // Real preset texts, round robin over the factory library.
        const auto factory = factoryPresetSources();

        for (int i = 0; i < userPresets; ++i)
        {
            // Preset 23 goes to Bank 04 as Preset 0023, with the text of factory[23 %
            // factory.size()].
            const auto bank = user.getChildFile ("Bank " + juce::String (i % 20 + 1).paddedLeft ('0', 2));
            bank.createDirectory();
            factory[i % factory.size()].copyFileTo (bank.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + ".nvpreset"));
        }

        return root;
    }

    double residentBytes()
    {
        long pages = 0, resident = 0;

        if (auto* f = std::fopen ("/proc/self/statm", "r"))
        {
            if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;

            std::fclose (f);
        }

        // Resident pages times page size: 25000 pages of 4096 bytes give 102,400,000 bytes, and a
        // failed read gives 0.
        return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE));
    }
}
