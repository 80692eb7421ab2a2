#pragma once

#include "framework/params/Param.h"
#include "framework/state/PresetStateManager.h"

namespace skelda
{
    /** Owns a product's parameters in host index order, finds them by id or pointer, and saves them as "PARAMS". */
    class ParamSet : public PresetStateManager,
                     public Param::Listener
    {
    public:
        ParamSet();
        ~ParamSet() override;

        /** Takes ownership; the parameter's position becomes its host index. */
        void addParam (Param* param);

        int size() const noexcept { return parameters.size(); }
        Param* getParam (int index) const noexcept { return parameters[index]; }
        Param* getParam (const juce::String& id) const noexcept { return parameters[ids.indexOf (id)]; }
        int indexOf (const Param* param) const noexcept { return parameters.indexOf (param); }
        int indexOf (const juce::String& id) const noexcept { return ids.indexOf (id); }

        void writeState (juce::XmlElement& element) override;
        /** Meta parameters first, so that parameters they move arrive afterwards; frozen ones are left alone. */
        void readState (const juce::XmlElement& element) override;

        void paramChanged (Param* param, int notificationType, double value, double normalisedValue) override;

    private:
        juce::StringArray ids;
        juce::OwnedArray<Param> parameters;

        JUCE_DECLARE_NON_COPYABLE (ParamSet)
    };
}
