#pragma once

#include "framework/params/ParamSet.h"

namespace nv::corvel
{
    inline constexpr int maxResonatorCount = 1000;

    /** The processor's own pointers to its sixteen parameters, in host index order. */
    struct CorvelParameters
    {
        skelda::Param* numModes = nullptr;
        skelda::Param* constraintActive = nullptr;
        skelda::Param* relaxation = nullptr;
        skelda::Param* baseFreq = nullptr;
        skelda::Param* inharmonicity = nullptr;
        skelda::Param* masterDecay = nullptr;
        skelda::Param* hipassFreq = nullptr;
        skelda::Param* lowpassFreq = nullptr;
        skelda::Param* bypassFilter = nullptr;
        skelda::Param* width = nullptr;
        skelda::Param* dry = nullptr;
        skelda::Param* wet = nullptr;
        skelda::Param* bypassDrySignal = nullptr;
        skelda::Param* bypassWetSignal = nullptr;
        skelda::Param* dryWetLink = nullptr;
        skelda::Param* internal = nullptr;

        /** Creates the parameters in host index order and adds each to the set, which owns them. */
        static CorvelParameters createIn (skelda::ParamSet& set);

        /** The help text the editor shows for a parameter id or a curve ("densityFunction", …). */
        static juce::String helpText (const juce::String& subject);
    };
}
