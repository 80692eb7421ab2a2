#include "FuzzTargets.h"
#include "FuzzWorld.h"

namespace corvel_fuzz
{
    int hostState (const std::uint8_t* data, std::size_t size)
    {
        auto& processor = FuzzWorld::get().processor();
        processor.setStateInformation (data, static_cast<int> (juce::jmin<std::size_t> (size, 1 << 24)));

        // Whatever was restored must save again and come back as a block this instance accepts.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        if (skelda::PluginProcessor::parseStateBlock (saved.getData(), static_cast<int> (saved.getSize())) == nullptr)
            __builtin_trap();

        return 0;
    }
}
