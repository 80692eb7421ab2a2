/*
 * Writes each input to one scratch preset file and loads it through both preset managers of the
 * shared processor.
 */
#include "FuzzTargets.h"
#include "FuzzWorld.h"

namespace corvel_fuzz
{
    int presetFile (const std::uint8_t* data, std::size_t size)
    {
        auto& world = FuzzWorld::get();
        auto& processor = world.processor();
        const auto file = world.scratch().getChildFile ("input.nvpreset");

        // An input that cannot be written is skipped, not reported.
        if (! file.replaceWithData (data, size))
            return 0;

        for (auto* manager : { &processor.getPresetManager(), &processor.getMidiPresetManager() })
        {
            manager->loadPresetFile (file, nullptr);
            // Dirty, so that the next input under the same name loads again.
            manager->presetStateChanged (nullptr);
        }

        return 0;
    }
}
