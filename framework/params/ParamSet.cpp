#include "framework/params/ParamSet.h"

namespace skelda
{
    ParamSet::~ParamSet()
    {
        for (int i = parameters.size(); --i >= 0;)
            parameters.remove (i);
    }

    void ParamSet::addParam (Param* param)
    {
        jassert (param != nullptr);
        ids.add (param->id);
        parameters.add (param);
    }
}
