// The hosted plug-in sounds exactly like the processor run in-process: the wrappers add nothing and lose nothing.
#include "HostFixture.h"

using namespace host;

namespace
{
    juce::AudioBuffer<float> renderInProcess (const juce::MemoryBlock& document, const juce::AudioBuffer<float>& input,
                                              double rate, int blockSize, bool warmUp, juce::String& error)
    {
        const juce::TemporaryFile documentFile (".xml"), inputFile (".raw"), outputFile (".raw");
        documentFile.getFile().replaceWithData (document.getData(), document.getSize());
        {
            juce::FileOutputStream out (inputFile.getFile());
            for (int ch = 0; ch < 2; ++ch)
                out.write (input.getReadPointer (ch), static_cast<size_t> (input.getNumSamples()) * sizeof (float));
        }

        juce::ChildProcess child;
        const juce::StringArray command { CORVEL_HOST_REFERENCE, documentFile.getFile().getFullPathName(),
                                          inputFile.getFile().getFullPathName(), outputFile.getFile().getFullPathName(),
                                          juce::String (rate), juce::String (blockSize), warmUp ? "1" : "0" };
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        output.clear();

        if (! child.start (command) || ! child.waitForProcessToFinish (60000) || child.getExitCode() != 0)
        {
            error = "reference render failed: " + child.readAllProcessOutput();
            return output;
        }

        juce::MemoryBlock raw;
        outputFile.getFile().loadFileAsData (raw);
        if (raw.getSize() != 2 * sizeof (float) * static_cast<size_t> (input.getNumSamples()))
        {
            error = "reference output has the wrong length";
            return output;
        }

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, 0, static_cast<const float*> (raw.getData()) + ch * input.getNumSamples(), input.getNumSamples());
        return output;
    }
}

TEST_P (HostedPlugin, OutputEqualsTheInProcessProcessorSampleForSample)
{
    const juce::String format = GetParam();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    auto loaded = load (format, rate, blockSize);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    // A factory preset with the stereo width opened, so both channels and the whole path are exercised: a state
    // made once in the VST3 (the plug-in ignores program changes in its first second, as hosts send one while
    // restoring a project) and restored in each format.
    static const auto presetDocument = [] {
        auto maker = load ("VST3");
        const auto currentPreset = [&maker] {
            juce::MemoryBlock state;
            maker.instance->getStateInformation (state);
            const auto document = pluginDocument ("VST3", state);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (document.getData(), static_cast<int> (document.getSize()));
            const auto* reference = xml != nullptr ? xml->getChildByName ("lastPreset") : nullptr;
            return reference != nullptr ? reference->getStringAttribute ("path") : juce::String();
        };
        const auto presetBefore = currentPreset();
        // The plug-in's own rule counts a second on the clock: there is no event to wait for.
        juce::Thread::sleep (1100);
        maker.instance->setCurrentProgram (3);
        // The host hands the change over in its next audio callback; the plug-in then loads it on the message thread.
        maker.instance->prepareToPlay (48000.0, 64);
        process (*maker.instance, burst (64, 0), 64);
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        for (auto preset = currentPreset(); (preset.isEmpty() || preset == presetBefore) && juce::Time::getMillisecondCounter() < deadline; preset = currentPreset())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ownParameters (*maker.instance, "VST3")[9]->setValueNotifyingHost (0.8f);
        juce::MemoryBlock state;
        maker.instance->getStateInformation (state);
        return pluginDocument ("VST3", state);
    }();
    const auto block = hostStateWithDocument (format, plugin, presetDocument);
    plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // A silent block first takes the resonators past their start-up fade-in.
    plugin.prepareToPlay (rate, blockSize);
    process (plugin, burst (blockSize, 0), blockSize);
    plugin.releaseResources();
    plugin.prepareToPlay (rate, blockSize);
    const auto input = burst (static_cast<int> (rate), 2400);
    const auto hosted = process (plugin, input, blockSize);
    plugin.releaseResources();

    // Taken after the run: JUCE's LV2 host hands parameter changes over in its audio callback.
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto document = pluginDocument (format, hostState);
    ASSERT_GT (document.getSize(), 0u);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (document.getData(), static_cast<int> (document.getSize()));
    ASSERT_NE (xml, nullptr);
    const auto* lastPreset = xml->getChildByName ("lastPreset");
    ASSERT_NE (lastPreset, nullptr) << "the program change loaded a preset";
    const auto presetName = lastPreset->getStringAttribute ("path");

    juce::String error;
    // JUCE's LV2 host builds a new instance at every prepareToPlay and restores the state into it after preparing;
    // its VST3 host keeps the instance, which has been through the silent block.
    const auto reference = renderInProcess (document, input, rate, blockSize, format == "VST3", error);
    ASSERT_TRUE (error.isEmpty()) << error;

    int differing = 0, firstDifference = -1, lastDifference = -1;
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const auto difference = std::abs (hosted.getSample (ch, i) - reference.getSample (ch, i));
            differing += difference != 0.0f ? 1 : 0;
            if (difference != 0.0f && (firstDifference < 0 || i < firstDifference))
                firstDifference = i;
            if (difference != 0.0f && i > lastDifference)
                lastDifference = i;
            largest = juce::jmax (largest, difference);
        }

    EXPECT_EQ (differing, 0) << "largest difference " << largest << ", first at sample " << firstDifference << ", last at " << lastDifference;
    EXPECT_GT (rms (reference, 4800, 4800), 1.0e-4) << "the comparison is of a ringing output";
    report (format + ": preset \"" + presetName + "\", width 80 %, 1 s at 48 kHz in blocks of 256: "
            + juce::String (differing) + " of " + juce::String (2 * input.getNumSamples()) + " samples differ from the in-process processor");
}
