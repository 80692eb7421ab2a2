// Every test runs with the file roots in a private temporary folder, never the real home folder.
#include "framework/services/PlatformPaths.h"

#include <gtest/gtest.h>

namespace
{
    class PrivateRoots : public testing::Environment
    {
    public:
        void SetUp() override
        {
            root = juce::File::createTempFile ("corvel-tests");
            root.createDirectory();
            skelda::PlatformPaths::setRootsForTesting (root);
        }

        void TearDown() override
        {
            skelda::PlatformPaths::setRootsForTesting ({});
            root.deleteRecursively();
        }

    private:
        juce::File root;
    };

    [[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new PrivateRoots());
}
