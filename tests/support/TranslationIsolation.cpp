// The translation table is process-wide: a test that chooses a language would otherwise leave it to every later
// test, which expects the English its own processor installed when built.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    struct RemoveTranslationsAfterEachTest : testing::EmptyTestEventListener
    {
        void OnTestEnd (const testing::TestInfo&) override { juce::LocalisedStrings::setCurrentMappings (nullptr); }
    };

    [[maybe_unused]] const bool registered = [] {
        testing::UnitTest::GetInstance()->listeners().Append (new RemoveTranslationsAfterEachTest());
        return true;
    }();
}
