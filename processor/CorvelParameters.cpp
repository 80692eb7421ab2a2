/*
 * Creates Corvel's parameters in a framework ParamSet, in the order the set receives them, and
 * keeps a pointer to each in a CorvelParameters value. A single helper constructs each parameter
 * and hands it to the set with addParam. Display texts, skews and flags are set right after each
 * one is created. A separate table maps ids to English help texts, including three curve function
 * ids that no parameter here creates.
 */
#include "processor/CorvelParameters.h"

#include "framework/params/InternalParam.h"
#include "framework/params/ParamBool.h"
#include "framework/params/ParamFloat.h"
#include "framework/params/ParamInt.h"

namespace nv::corvel
{
    namespace
    {
        template <typename ParamType, typename... Args>
        skelda::Param* add (skelda::ParamSet& set, Args&&... args)
        {
            // The arguments reach ParamType's constructor unchanged, and the set receives the
            // parameter before its pointer is returned.
            auto* p = new ParamType (std::forward<Args> (args)...);
            set.addParam (p);
            return p;
        }
    }

    CorvelParameters CorvelParameters::createIn (skelda::ParamSet& set)
    {
        using namespace skelda;
        CorvelParameters p;

        // maxResonatorCount supplies one of the numeric bounds, so this parameter follows the
        // engine's resonator limit.
        p.numModes = add<ParamInt> (set, "numModes", "Num Modes", "", 10.0, double (maxResonatorCount), 1.0, 200.0, 200.0);

        p.constraintActive = add<ParamBool> (set, "constraintActive", "Constraint Active");
        // Values 0 and 1 are shown as "off" and "on".
        p.constraintActive->setValueText (0, "off");
        p.constraintActive->setValueText (1, "on");

        p.relaxation = add<ParamFloat> (set, "relaxation", "Relaxation", "%", 0.0, 100.0, 0.1, 0.0, 0.0);

        p.baseFreq = add<ParamFloat> (set, "baseFreq", "Base Freq", "Hz", 20.0, 1000.0, 0.1, 50.0, 50.0);
        // Only the top value, 1000, gets fixed text.
        p.baseFreq->setValueText (1000, "1000 Hz");

        p.inharmonicity = add<ParamFloat> (set, "inharmonicity", "Inharmonicity", "", 0.0, 1.0, 0.001, 0.0, 0.0);

        p.masterDecay = add<ParamFloat> (set, "masterDecay", "Master Decay", "sec", 0.1, 10.0, 0.01, 1.0, 1.0);
        // The skew centres the control's travel on 2 s instead of the middle of 0.1 to 10, giving
        // short decays more of it.
        p.masterDecay->setSkewForCentre (2.0);

        p.hipassFreq = add<ParamFloat> (set, "hipassFreq", "Hipass Freq", "Hz", 20.0, 20000.0, 1.0, 20.0, 20.0);
        // Both filter frequencies skew around 5000 Hz over 20 to 20000 Hz; the low-cut defaults to
        // the bottom edge and the high-cut to the top.
        p.hipassFreq->setSkewForCentre (5000.0);

        p.lowpassFreq = add<ParamFloat> (set, "lowpassFreq", "Lowpass Freq", "Hz", 20.0, 20000.0, 1.0, 20000.0, 20000.0);
        p.lowpassFreq->setSkewForCentre (5000.0);

        p.bypassFilter = add<ParamBool> (set, "bypassFilter", "Bypass Filter");
        p.width = add<ParamFloat> (set, "width", "Width", "%", 0.0, 100.0, 0.1, 0.0, 0.0);

        p.dry = add<ParamFloat> (set, "dry", "Dry", "dB", -61.0, 18.0, 0.1, 0.0, 0.0);
        // -61 dB, the bottom of the range, is shown as "-inf"; the wet gain below does the same.
        p.dry->setValueText (-61, "-inf");

        p.wet = add<ParamFloat> (set, "wet", "Wet", "dB", -61.0, 18.0, 0.1, 0.0, 0.0);
        p.wet->setValueText (-61, "-inf");

        p.bypassDrySignal = add<ParamBool> (set, "bypassDrySignal", "Bypass Dry Signal");
        p.bypassWetSignal = add<ParamBool> (set, "bypassWetSignal", "Bypass Wet Signal");

        p.dryWetLink = add<ParamBool> (set, "dryWetLink", "Dry/Wet Link");
        p.dryWetLink->setValueText (0, "unlinked");
        p.dryWetLink->setValueText (1, "linked");
        // Restored first, so that "dry" and "wet" arrive with the link already set.
        p.dryWetLink->meta = true;

        // Kept out of automation, saved state and freezing, by the three settings that follow.
        p.internal = add<InternalParam> (set, "internal", "--", "", 0.0, 100.0, 0.0, 0.0, 0.0);
        p.internal->automatable = false;
        p.internal->savedInState = false;
        p.internal->setFreezable (false);

        return p;
    }

    juce::String CorvelParameters::helpText (const juce::String& subject)
    {
        // NEEDS_TRANS leaves each English text as written while marking it for the translation
        // tables.
        static const std::pair<const char*, const char*> texts[] = {
            { "constraintActive", NEEDS_TRANS ("Enable or disable the spectral constraint applied to the frequencies of the resonators") },
            { "baseFreq", NEEDS_TRANS ("Fundamental frequency of the spectrum used to restrict the frequencies that the resonators can take") },
            { "inharmonicity", NEEDS_TRANS ("Inharmonicity of the spectrum used to restrict the frequencies the resonators can take") },
            { "relaxation", NEEDS_TRANS ("Relax the frequential restriction imposed on the resonators, by increasing the frequencies ranges that the resonators can take around the sprectrum's harmonics imposed by the constraint") },
            { "densityFunction", NEEDS_TRANS ("Controls the distribution of the resonators' frequencies : the higher is the curve at a given frequency, the higher is the probability that one of the resonator will be tune to that frequency") },
            { "decayFunction", NEEDS_TRANS ("Controls the decay times of the resonators according to their frequencies, as a percentage of the master decay time") },
            { "amplitudeFunction", NEEDS_TRANS ("Controls the gains of the resonators according to their frequencies") },
            { "numModes", NEEDS_TRANS ("Number of resonators") },
            { "masterDecay", NEEDS_TRANS ("Adjusts the master decay time") },
            { "width", NEEDS_TRANS ("Stereo width") },
            { "hipassFreq", NEEDS_TRANS ("Low-cut frequency") },
            { "lowpassFreq", NEEDS_TRANS ("Hi-cut frequency") },
            { "dry", NEEDS_TRANS ("Amount of dry signal in the output mix") },
            { "wet", NEEDS_TRANS ("Amount of wet signal in the output mix") },
            { "bypassFilter", NEEDS_TRANS ("Enable or disable the output filter") },
            { "bypassDrySignal", NEEDS_TRANS ("Enable or disable the dry signal") },
            { "bypassWetSignal", NEEDS_TRANS ("Enable or disable the wet signal") },
            { "dryWetLink", NEEDS_TRANS ("Link dry and wet gains") },
        };

        // Linear search by exact id; an id not in the table, such as "internal", gets an empty
        // string.
        for (const auto& [key, text] : texts)
            if (subject == key)
                return text;

        return {};
    }
}
