#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelProcessor.h"

// The plug-in's entry and its editor factory live here, so that the engine links without the interface.

juce::AudioProcessorEditor* CorvelProcessor::createEditorInstance()
{
    auto* editor = new CorvelEditor (*this);
    editor->finishOpening();
    return editor;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvelProcessor();
}
