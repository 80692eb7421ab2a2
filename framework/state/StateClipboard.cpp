/*
 * Turns the file manager's whole state into one line of XML under the given root tag, with author,
 * description and name as root attributes. It reads such text back through the same manager. The
 * clipboard itself is reached only through the Access object.
 */
#include "framework/state/StateClipboard.h"
#include "framework/utils/SafeXml.h"

namespace skelda
{
    StateClipboard::StateClipboard (PresetFileManager& p, const juce::String& tag, std::unique_ptr<Access> a)
        : presets (p), rootTag (tag), access (std::move (a))
    {
    }

    juce::String StateClipboard::createCopyText() const
    {
        juce::XmlElement root (rootTag);

        if (presets.getAuthor().isNotEmpty())
            root.setAttribute ("author", presets.getAuthor());

        if (presets.getDescription().isNotEmpty())
            root.setAttribute ("description", presets.getDescription());

        if (const auto name = presets.getCurrentName(); name.isNotEmpty())
            root.setAttribute (nameAttribute, name);

        presets.saveStateToXml (root);

        // Every preset reference is removed, since each file manager may write one, so a paste
        // loads the copied settings rather than a preset file.
        while (auto* reference = root.getChildByName ("lastPreset"))
            root.removeChildElement (reference, true);

        return root.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    void StateClipboard::copy()
    {
        if (access != nullptr)
            access->put (createCopyText());
    }

    bool StateClipboard::paste()
    {
        return access != nullptr && pasteText (access->get());
    }

    bool StateClipboard::pasteText (const juce::String& text)
    {
        const auto xml = parseXmlText (text);

        if (xml == nullptr)
            return false;

        // The load's result is ignored: once the text parses, paste reports success.
        presets.loadFromXml (*xml, {});

        // No file here holds what was pasted: it goes by the name it was copied under. Texts that name nothing leave
        // the current preset's name, marked as modified.
        if (const auto name = xml->getStringAttribute (nameAttribute); name.isNotEmpty())
            presets.nameUnsavedSettings (name);

        return true;
    }
}
