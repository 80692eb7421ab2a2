/*
 * Keeps a product's parameters in an owned list with a parallel list of ids. It listens to every
 * added parameter and turns each change into a state-changed notice for the preset system. Saving
 * writes one attribute per saved parameter, and reading restores them in two passes, meta
 * parameters before the rest.
 */
#include "framework/params/ParamSet.h"
#include "framework/utils/Numbers.h"

namespace skelda
{
    ParamSet::ParamSet() : PresetStateManager ("PARAMS", {})
    {
    }

    ParamSet::~ParamSet()
    {
        for (auto* p : parameters)
            p->removeListener (this);

        // Every listener is detached before the owned parameters are deleted, so no parameter
        // reports into a half-destroyed set.
        for (int i = parameters.size(); --i >= 0;)
            parameters.remove (i);
    }

    void ParamSet::addParam (Param* param)
    {
        jassert (param != nullptr);
        ids.add (param->id);
        parameters.add (param);
        param->addListener (this);
    }

    void ParamSet::writeState (juce::XmlElement& element)
    {
        for (auto* p : parameters)
            if (p->savedInState)
                element.setAttribute (p->id, p->getValue());
    }

    void ParamSet::readState (const juce::XmlElement& element)
    {
        const auto restore = [&element] (Param& p, double missing) {
            const auto stored = numbers::doubleAttribute (element, p.id, missing);
            p.setValue (Param::fromState, nullptr, static_cast<double> (static_cast<float> (stored)));
        };

        for (auto* p : parameters)
            if (p->meta && p->savedInState && ! p->isFrozen())
                restore (*p, -999.0);

        for (auto* p : parameters)
            if (! p->meta && p->savedInState && ! p->isFrozen())
                restore (*p, p->defaultValue);
    }

    void ParamSet::paramChanged (Param*, int, double, double)
    {
        notifyStateChanged();
    }
}
