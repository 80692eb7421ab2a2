/*
 * Keeps per-instance string pairs that are saved into and restored from the host state under the
 * element name given to the base class. setValue notifies the state listeners, and readState marks
 * the instance as restored.
 */
#include "framework/state/PreferencesStateManager.h"

namespace skelda
{
    PreferencesStateManager::PreferencesStateManager()
        : PresetStateManager ("instancePrefs", {})
    {
    }

    juce::String PreferencesStateManager::getValue (const juce::String& key, const juce::String& defaultValue) const
    {
        return pairs.getValue (key, defaultValue);
    }

    void PreferencesStateManager::setValue (const juce::String& key, const juce::String& value)
    {
        pairs.set (key, value);
        notifyStateChanged();
    }

    void PreferencesStateManager::writeState (juce::XmlElement& element)
    {
        for (int i = 0; i < pairs.size(); ++i)
        {
            // Keys and values are read by the same index from the pair array's two parallel lists.
            const auto& key = pairs.getAllKeys()[i];

            // Such a key cannot be an attribute; it lives on in memory only.
            if (juce::XmlElement::isValidXmlName (key))
                element.setAttribute (key, pairs.getAllValues()[i]);
        }
    }

    void PreferencesStateManager::readState (const juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
            pairs.set (element.getAttributeName (i), element.getAttributeValue (i));

        // This is set even when the element has no attributes: any restore counts.
        isFresh = false;
    }
} // namespace skelda
