// No editor opened by a test asks the real site for updates: an empty release-notes address checks nothing. The
// update tests point it at their own local server and put it back. Corvel's identity (fonts, tables, folders) and
// editor are installed before any test, as the plug-in's entry does.
#include "framework/gui/editor/PluginEditor.h"
#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelIdentity.h"
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

namespace
{
    class NoUpdateServer : public testing::Environment
    {
    public:
        void SetUp() override
        {
            skelda::ProductIdentity::install (nv::corvel::productIdentity());
            nv::corvel::CorvelProcessor::setEditorFactory (&nv::corvel::CorvelEditor::open);
            skelda::PluginEditor::releaseNotesURLForTests = [] { return juce::String(); };
        }

        void TearDown() override { skelda::PluginEditor::releaseNotesURLForTests = nullptr; }
    };

    [[maybe_unused]] const auto* const environment = testing::AddGlobalTestEnvironment (new NoUpdateServer());
}
