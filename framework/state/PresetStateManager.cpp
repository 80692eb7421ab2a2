#include "framework/state/PresetStateManager.h"

namespace skelda
{
    PresetStateManager::PresetStateManager (const juce::String& stateName, const juce::String& stateType)
        : name (stateName), type (stateType)
    {
        jassert (juce::XmlElement::isValidXmlName (name));
    }

    PresetStateManager::~PresetStateManager()
    {
        masterReference.clear();
    }

    bool PresetStateManager::canLoadFrom (const juce::XmlElement& parent) const
    {
        return parent.getChildByName (name) != nullptr
               || (type.isNotEmpty() && parent.getStringAttribute ("type") == type);
    }

    void PresetStateManager::saveToXml (juce::XmlElement& parent)
    {
        auto element = std::make_unique<juce::XmlElement> (name);
        writeState (*element);

        // Set after writeState so that it is the element's last attribute.
        if (type.isNotEmpty())
            element->setAttribute ("type", type);

        parent.addChildElement (element.release());
    }

    bool PresetStateManager::loadFromXml (const juce::XmlElement& parent)
    {
        if (canLoadFrom (parent))
        {
            if (auto* own = parent.getChildByName (name))
            {
                readState (*own);
                notifyStateChanged();
                return true;
            }

            if (type.isNotEmpty() && parent.getStringAttribute ("type") == type)
            {
                // A typed container, such as a curve file, holds the state as its first child whatever its tag.
                if (auto* first = parent.getFirstChildElement())
                {
                    readState (*first);
                    notifyStateChanged();
                }

                return true;
            }
        }

        if (acceptsMissingState())
        {
            notifyStateChanged();
            return true;
        }

        return false;
    }

    void PresetStateManager::addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void PresetStateManager::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    void PresetStateManager::notifyStateChanged()
    {
        // Last added first; an index walk stays valid if a listener removes itself.
        for (auto i = listeners.size(); --i >= 0;)
            if (auto* l = listeners[i])
                l->presetStateChanged (this);
    }
} // namespace skelda
