#include "framework/state/StateClipboard.h"
#include "framework/services/SafeXml.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    namespace
    {
        struct SystemClipboardAccess : StateClipboard::Access
        {
            void put (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
            juce::String get() override { return juce::SystemClipboard::getTextFromClipboard(); }
        };
    }

    StateClipboard::StateClipboard (PresetFileManager& p, const juce::String& tag, std::unique_ptr<Access> a)
        : presets (p), rootTag (tag), access (a != nullptr ? std::move (a) : std::make_unique<SystemClipboardAccess>())
    {
    }

    juce::String StateClipboard::createCopyText() const
    {
        juce::XmlElement root (rootTag);

        if (presets.getAuthor().isNotEmpty())
            root.setAttribute ("author", presets.getAuthor());

        if (presets.getDescription().isNotEmpty())
            root.setAttribute ("description", presets.getDescription());

        presets.saveStateToXml (root);

        while (auto* reference = root.getChildByName ("lastPreset"))
            root.removeChildElement (reference, true);

        return root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    void StateClipboard::copy()
    {
        access->put (createCopyText());
    }

    bool StateClipboard::paste()
    {
        return pasteText (access->get());
    }

    bool StateClipboard::pasteText (const juce::String& text)
    {
        const auto xml = parseXmlText (text);

        if (xml == nullptr)
            return false;

        presets.loadFromXml (*xml, {});
        return true;
    }
}
