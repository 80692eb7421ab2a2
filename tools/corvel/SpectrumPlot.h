#pragma once

#include "processor/CorvelProcessor.h"

#include <juce_graphics/juce_graphics.h>

namespace nv::corvel::cli
{
    struct PlottedSound
    {
        const juce::AudioBuffer<float>& audio;
        double sampleRate;
        juce::String name;
    };

    /** Two sounds' spectra on one logarithmic axis, each in quarter-tone bands and in dB below its own peak:
        a recording against the sound fitted to it. */
    juce::Image drawSpectraCompared (const PlottedSound& first, const PlottedSound& second, int width, int height, const juce::String& title);

    /** A picture of the resonators: bars at their frequencies on a logarithmic axis, as tall as their gains and as
        bright as their decay times are long, under the density, decay and amplitude curves. */
    juce::Image drawSpectrum (CorvelProcessor& processor, const nv::corvel::Spectrum& spectrum, int width, int height, const juce::String& title);
}
