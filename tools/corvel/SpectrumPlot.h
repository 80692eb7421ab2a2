#pragma once

#include "processor/CorvelProcessor.h"

#include <juce_graphics/juce_graphics.h>

namespace nv::corvel::cli
{
    /** A picture of the resonators: bars at their frequencies on a logarithmic axis, as tall as their gains and as
        bright as their decay times are long, under the density, decay and amplitude curves. */
    juce::Image drawSpectrum (CorvelProcessor& processor, const nv::corvel::Spectrum& spectrum, int width, int height, const juce::String& title);
}
