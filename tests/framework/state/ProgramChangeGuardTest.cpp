#include "framework/state/ProgramChangeGuard.h"

#include <gtest/gtest.h>

// Hosts keep a plug-in open for weeks: the 32-bit millisecond counter wraps after some 49 days, and the first second
// must neither be cut short by a start just before the wrap nor come back once the counter passes it again.
TEST (ProgramChangeGuard, TheFirstSecondEndsOnceWhereverTheCounterStartsAndStaysOver)
{
    for (const juce::uint32 start : { 0u, 0xffffff00u, 0xffffffffu })
    {
        SCOPED_TRACE (start);
        juce::uint32 now = start;
        skelda::ProgramChangeGuard guard ([&now] { return now; });

        now = start + 999;
        EXPECT_FALSE (guard.isStartupOver());

        now = start + 1000;
        EXPECT_TRUE (guard.isStartupOver());

        now = start + 500;
        EXPECT_TRUE (guard.isStartupOver()) << "the counter came round to the first second again";
    }
}
