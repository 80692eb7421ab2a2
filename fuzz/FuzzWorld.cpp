/*
 * Builds one processor inside a temporary folder that stands in for the user's data and config
 * bases, seeds it with the example MIDI program presets, and tears everything down in reverse
 * order.
 */
#include "FuzzWorld.h"

#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelIdentity.h"

using namespace nv::corvel;

namespace corvel_fuzz
{
    namespace
    {
        juce::File makeRoot()
        {
            // createTempFile only picks an unused name, so the folder is made here, and the roots
            // point at it before the processor exists.
            auto root = juce::File::createTempFile ("corvel-fuzz");
            root.createDirectory();
            skelda::PlatformPaths::setRootsForTesting (root);
            return root;
        }
    }

    FuzzWorld& FuzzWorld::get()
    {
        static FuzzWorld world;
        return world;
    }

    FuzzWorld::FuzzWorld()
        : root (makeRoot())
    {
        const auto bank = skelda::PlatformPaths::getUserDataFolder().getChildFile (nv::corvel::productIdentity().folderName()).getChildFile ("presets/MIDI Programs");
        bank.createDirectory();

        // CORVEL_SOURCE_DIR must expand to a string literal, since it is joined to the path by
        // literal concatenation.
        for (const auto& f : juce::File (CORVEL_SOURCE_DIR "/resources/midi-programs").findChildFiles (juce::File::findFiles, false, "*.nvpreset"))
            f.copyFileTo (bank.getChildFile (f.getFileName()));

        instance = std::make_unique<CorvelProcessor>();
        instance->setPlayConfigDetails (2, 2, 48000.0, 64);
        instance->prepareToPlay (48000.0, 64);
        scratch().createDirectory();
    }

    FuzzWorld::~FuzzWorld()
    {
        // The processor goes first, while its folders and roots still exist; only then are the
        // roots reset and the folder deleted.
        instance.reset();
        skelda::PlatformPaths::setRootsForTesting ({});
        root.deleteRecursively();
    }

    juce::File FuzzWorld::scratch() const
    {
        return instance->getPresetManager().getUserRoot().getChildFile ("fuzz");
    }
}
