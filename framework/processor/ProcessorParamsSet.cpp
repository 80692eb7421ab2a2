/*
 * Keeps the processor's own host parameter objects in presets under the "PARAMS" tag. writeState
 * stores each ranged parameter's real (not normalised) value under its parameter id, and readState
 * sets those values back. The constructor registers the set as a listener on the processor and the
 * destructor removes it, so parameter changes reach the set while it exists.
 */
#include "framework/processor/ProcessorParamsSet.h"
#include "framework/utils/Numbers.h"

#include "framework/processor/PluginProcessor.h"

namespace skelda
{
    ProcessorParamsSet::ProcessorParamsSet (PluginProcessor& owner)
        : PresetStateManager ("PARAMS", {}), processor (owner)
    {
        processor.addListener (this);
    }

    ProcessorParamsSet::~ProcessorParamsSet()
    {
        processor.removeListener (this);
    }

    void ProcessorParamsSet::writeState (juce::XmlElement& element)
    {
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (p))
                element.setAttribute (withId->getParameterID(), static_cast<double> (withId->convertFrom0to1 (withId->getValue())));
    }

    void ProcessorParamsSet::readState (const juce::XmlElement& element)
    {
        auto& frozen = processor.getFrozenState();

        // Meta parameters are set in the first pass and all others in the second, so the values
        // stored for plain parameters are applied last and are the ones left in place.
        for (const bool metaPass : { true, false })
        {
            for (auto* p : processor.getParameters())
            {
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

                // Parameters without an id are skipped, and so are frozen ones, which keep their
                // current value whatever the preset holds.
                if (ranged == nullptr || ranged->isMetaParameter() != metaPass || frozen.isFrozen (ranged->getParameterID()))
                    continue;

                const auto fallback = static_cast<double> (ranged->convertFrom0to1 (ranged->getDefaultValue()));
                // An attribute missing from the element reads as the parameter's default, so a
                // parameter absent from an older preset returns to its default.
                const auto stored = numbers::doubleAttribute (element, ranged->getParameterID(), fallback);
                const auto normalised = ranged->convertTo0to1 (static_cast<float> (stored));

                // Only values that actually differ are sent, which spares the host and the
                // listeners notifications that change nothing.
                if (normalised != ranged->getValue())
                    ranged->setValueNotifyingHost (normalised);
            }
        }
    }
}
