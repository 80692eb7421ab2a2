// Every test runs with the file roots in a private temporary folder, never the real home folder, and with Corvel's
// identity installed before any test builds a processor of its own.
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelIdentity.h"

#include <gtest/gtest.h>

namespace
{
    class PrivateRoots : public testing::Environment
    {
    public:
        void SetUp() override
        {
            skelda::ProductIdentity::install (nv::corvel::productIdentity());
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
