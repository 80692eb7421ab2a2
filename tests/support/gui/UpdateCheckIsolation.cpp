// No editor opened by a test asks the real site for updates: an empty release-notes address checks nothing. The
// update tests point it at their own local server and put it back.
#include "framework/gui/editor/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
    class NoUpdateServer : public testing::Environment
    {
    public:
        void SetUp() override { skelda::PluginEditor::releaseNotesURLForTests = [] { return juce::String(); }; }
        void TearDown() override { skelda::PluginEditor::releaseNotesURLForTests = nullptr; }
    };

    [[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new NoUpdateServer());
}
