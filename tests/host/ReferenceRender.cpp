// The in-process reference for the hosted plug-in: the same processor, driven directly.
// usage: corvel_host_reference DOCUMENT INPUT.raw OUTPUT.raw SAMPLE_RATE BLOCK_SIZE WARM_UP
// WARM_UP 1 restores, prepares, runs one silent block and prepares again, as a host that keeps its instance does;
// 0 prepares and then restores, as a host that builds a new instance at every prepare does.
// Raw files hold two channels of 32-bit floats, one channel after the other.
#include "processor/CorvelProcessor.h"

#include <iostream>

using namespace nv::corvel;

int main (int argc, char* argv[])
{
    if (argc != 7)
    {
        std::cerr << "usage: corvel_host_reference DOCUMENT INPUT.raw OUTPUT.raw SAMPLE_RATE BLOCK_SIZE WARM_UP\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MemoryBlock document, raw;

    if (! juce::File (argv[1]).loadFileAsData (document) || ! juce::File (argv[2]).loadFileAsData (raw))
    {
        std::cerr << "corvel_host_reference: cannot read the inputs\n";
        return 1;
    }

    const auto rate = std::atof (argv[4]);
    const auto blockSize = std::atoi (argv[5]);
    const auto length = static_cast<int> (raw.getSize() / (2 * sizeof (float)));
    juce::AudioBuffer<float> audio (2, length);
    for (int ch = 0; ch < 2; ++ch)
        audio.copyFrom (ch, 0, static_cast<const float*> (raw.getData()) + ch * length, length);

    CorvelProcessor processor;
    const bool warmUp = std::atoi (argv[6]) != 0;
    if (warmUp)
        processor.setStateInformation (document.getData(), static_cast<int> (document.getSize()));
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    processor.prepareToPlay (rate, blockSize);
    if (! warmUp)
        processor.setStateInformation (document.getData(), static_cast<int> (document.getSize()));
    else
    {
        block.clear();
        processor.processBlock (block, midi);
        processor.releaseResources();
        processor.prepareToPlay (rate, blockSize);
    }

    for (int position = 0; position < length; position += blockSize)
    {
        const auto n = juce::jmin (blockSize, length - position);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, audio, ch, position, n);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            audio.copyFrom (ch, position, block, ch, 0, n);
    }

    juce::FileOutputStream out { juce::File (argv[3]) };
    out.setPosition (0);
    out.truncate();
    for (int ch = 0; ch < 2; ++ch)
        out.write (audio.getReadPointer (ch), static_cast<size_t> (length) * sizeof (float));
    return out.getStatus().wasOk() ? 0 : 1;
}
