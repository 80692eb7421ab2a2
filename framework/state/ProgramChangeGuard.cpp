/*
 * Refuses host program changes during the first second after construction, and repeats of the
 * index set last, using atomics for the latch and the index.
 */
#include "framework/state/ProgramChangeGuard.h"

namespace skelda
{
    ProgramChangeGuard::ProgramChangeGuard (std::function<juce::uint32()> counter)
        : millisecondCounter (std::move (counter)), constructionTime (millisecondCounter())
    {
    }

    bool ProgramChangeGuard::isStartupOver()
    {
        if (! startupOver.load())
        {
            // Unsigned subtraction stays right across a counter wrap: built at 0xFFFFFF00 and read
            // at 0x100, it gives 512.
            if (millisecondCounter() - constructionTime < 1000)
                return false;

            startupOver.store (true);
        }

        return true;
    }

    bool ProgramChangeGuard::takeIndex (int index) noexcept
    {
        if (index == lastIndex.load())
            return false;

        lastIndex.store (index);
        return true;
    }
} // namespace skelda
