#pragma once

#include "framework/params/Param.h"

namespace skelda
{
    /** Owns a product's parameters in host index order and finds them by id or pointer. */
    class ParamSet
    {
    public:
        ParamSet() = default;
        ~ParamSet();

        /** Takes ownership; the parameter's position becomes its host index. */
        void addParam (Param* param);

        int size() const noexcept { return parameters.size(); }
        Param* getParam (int index) const noexcept { return parameters[index]; }
        Param* getParam (const juce::String& id) const noexcept { return parameters[ids.indexOf (id)]; }
        int indexOf (const Param* param) const noexcept { return parameters.indexOf (param); }
        int indexOf (const juce::String& id) const noexcept { return ids.indexOf (id); }

    private:
        juce::StringArray ids;
        juce::OwnedArray<Param> parameters;

        JUCE_DECLARE_NON_COPYABLE (ParamSet)
    };
}
