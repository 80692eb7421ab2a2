/*
 * Keeps, for each parameter id in the processor's state list, whether that parameter is frozen,
 * and routes every change through setFrozen. setFrozen records the flag in frozenById, copies it
 * into a freezable parameter's own flag, tells this class's listeners (at once on the message
 * thread, otherwise through the message queue), then notifies preset-state listeners. Recall from
 * preferences and readState both apply their sets through setFrozen; save and writeState read the
 * map.
 */
#include "framework/processor/FrozenPresetStateManager.h"

#include "framework/processor/PluginProcessor.h"

namespace skelda
{
    FrozenPresetStateManager::FrozenPresetStateManager (PluginProcessor& owner)
        : PresetStateManager ("frozenParams", {}), processor (owner)
    {
    }

    juce::StringArray FrozenPresetStateManager::getParameterIds() const
    {
        return processor.getStateParameterIds();
    }

    bool FrozenPresetStateManager::isFrozen (const juce::String& id) const
    {
        // HashMap's subscript yields a default bool for a missing key, so ids never set read as
        // false.
        return frozenById[id];
    }

    // GCC 12 mistakes the list's stack-linked iterator, unlinked again on scope exit, for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    void FrozenPresetStateManager::setFrozen (const juce::String& id, bool shouldBeFrozen)
    {
        // Returning early on an unchanged flag means replaying a whole set (readState,
        // unfreezeAll) notifies only for ids that actually flip.
        if (isFrozen (id) == shouldBeFrozen)
            return;

        frozenById.set (id, shouldBeFrozen);

        // A non-freezable parameter keeps its flag, so restores still reach it.
        if (auto* param = processor.getParamSet().getParam (id))
            if (param->isFreezable() && param->isFrozen() != shouldBeFrozen)
                param->setFrozen (shouldBeFrozen);

        // Listeners are editors: a state a host restores on its own thread reaches them on the message thread.
        if (messageThread.isCurrent())
            listeners.call ([this, &id, shouldBeFrozen] (Listener& l) { l.frozenStateChanged (this, id, shouldBeFrozen); });
        else
            juce::MessageManager::callAsync ([weak = juce::WeakReference<FrozenPresetStateManager> (this), id, shouldBeFrozen] {
                // The weak reference turns the queued call into a no-op if the manager is
                // destroyed first. The id is captured by value because the caller's string may be
                // gone by then.
                if (auto* manager = weak.get())
                    manager->listeners.call ([manager, &id, shouldBeFrozen] (Listener& l) { l.frozenStateChanged (manager, id, shouldBeFrozen); });
            });

        notifyStateChanged();
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    void FrozenPresetStateManager::unfreezeAll()
    {
        for (const auto& id : getParameterIds())
            setFrozen (id, false);
    }

    void FrozenPresetStateManager::saveFrozenAsDefault (juce::PropertiesFile& preferences)
    {
        // An existing "frozen" value is reused, so any children other than STATES survive the
        // rewrite.
        auto value = preferences.getXmlValue ("frozen");

        if (value == nullptr)
            value = std::make_unique<juce::XmlElement> ("FROZEN");

        auto states = std::make_unique<juce::XmlElement> ("STATES");
        const auto ids = getParameterIds();

        for (int i = ids.size(); --i >= 0;)
            states->setAttribute (ids[i], isFrozen (ids[i]) ? "1" : "0");

        // Every earlier STATES child is dropped, duplicates included, so exactly one remains after
        // the add below.
        while (auto* old = value->getChildByName ("STATES"))
            value->removeChildElement (old, true);

        value->addChildElement (states.release());
        preferences.setValue ("frozen", value.get());
    }

    void FrozenPresetStateManager::recallDefaultFrozen (juce::PropertiesFile& preferences)
    {
        const auto value = preferences.getXmlValue ("frozen");
        const auto* states = value != nullptr ? value->getChildByName ("STATES") : nullptr;
        const auto ids = getParameterIds();

        // With no stored set, or no parameters to apply it to, everything is unfrozen instead of
        // keeping the running set.
        if (states == nullptr || ids.isEmpty())
        {
            unfreezeAll();
            return;
        }

        // Keys ignore case, so ids differing only in case collapse into one entry and the later
        // id's flag wins. An id absent from STATES is recorded as unfrozen.
        juce::StringPairArray collected (true);

        for (const auto& id : ids)
            collected.set (id, states->getBoolAttribute (id, false) ? "1" : "0");

        for (int i = 0; i < collected.size(); ++i)
            setFrozen (collected.getAllKeys()[i], collected.getAllValues()[i] == "1");
    }

    void FrozenPresetStateManager::writeState (juce::XmlElement& element)
    {
        for (const auto& id : getParameterIds())
            element.setAttribute (id, isFrozen (id) ? 1 : 0);
    }

    void FrozenPresetStateManager::readState (const juce::XmlElement& element)
    {
        // A missing attribute defaults to the current flag, so setFrozen sees no change and leaves
        // that parameter as it was.
        for (const auto& id : getParameterIds())
            setFrozen (id, element.getBoolAttribute (id, isFrozen (id)));

        notifyStateChanged();
    }

    void FrozenPresetStateManager::addListener (Listener* listener) { listeners.add (listener); }
    void FrozenPresetStateManager::removeListener (Listener* listener) { listeners.remove (listener); }
} // namespace skelda
