#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelProcessor.h"

// The plug-in's entry joins the engine to its editor, so that the engine links without the interface.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // On Linux JUCE lists the system's fonts (some 50 ms) before it can load the editor's embedded ones; do it once
    // the host has the instance, while it is busy elsewhere, rather than when the user opens the editor.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([] { juce::Font::findAllTypefaceNames(); });

    nv::corvel::CorvelProcessor::setEditorFactory (&nv::corvel::CorvelEditor::open);
    return new nv::corvel::CorvelProcessor();
}
