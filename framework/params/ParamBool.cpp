/*
 * The range is fixed at 0..1 with step 1, no unit and the boolean kind; only the default and
 * initial values vary.
 */
#include "framework/params/ParamBool.h"

namespace skelda
{
    ParamBool::ParamBool (const juce::String& idToUse, const juce::String& nameToUse, double defaultToUse, double initialValue)
        : Param (idToUse, nameToUse, {}, 0.0, 1.0, 1.0, defaultToUse, initialValue, boolean)
    {
    }
}
