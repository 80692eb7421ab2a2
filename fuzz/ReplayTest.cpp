// Replays every seed and every crash reproducer the fuzzers found through the same entry points, in the normal
// build, so that a mended fault stays mended.
#include "FuzzTargets.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    class FuzzReplay : public testing::TestWithParam<corvel_fuzz::Target>
    {
    };

    TEST_P (FuzzReplay, SeedsAndReproducersRunCleanly)
    {
        const auto& target = GetParam();
        int replayed = 0;

        for (const auto* folder : { "corpus", "regressions" })
        {
            const auto dir = juce::File (CORVEL_FUZZ_DIR).getChildFile (folder).getChildFile (target.name);

            for (const auto& file : dir.findChildFiles (juce::File::findFiles, false))
            {
                SCOPED_TRACE (file.getFullPathName().toStdString());
                juce::MemoryBlock bytes;
                ASSERT_TRUE (file.loadFileAsData (bytes));
                EXPECT_EQ (target.entry (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize()), 0);
                ++replayed;
            }
        }

        EXPECT_GT (replayed, 0) << "no seeds for " << target.name;
    }

    INSTANTIATE_TEST_SUITE_P (Targets, FuzzReplay, testing::ValuesIn (corvel_fuzz::targets),
                              [] (const auto& info) { return std::string (info.param.name); });
}
