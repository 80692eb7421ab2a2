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
    // On Linux JUCE lists the system's fonts (some 50 ms) before it can load the editor's embedded ones; do it once
    // the host has the instance, while it is busy elsewhere, rather than when the user opens the editor.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([] { juce::Font::findAllTypefaceNames(); });

    return new CorvelProcessor();
}
