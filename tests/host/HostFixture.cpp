/*
 * Holds the helpers the host tests share. Before any test runs, a global test environment points
 * HOME and the XDG folders at a test home, writes a settings file there and starts JUCE's GUI
 * runtime. load finds a format by name, finds the bundle and creates an instance. pluginDocument
 * and hostStateWithDocument read and replace the plug-in's base64 document inside a host state
 * block. For VST3 that block is XML with an IComponent element; for LV2 it is Turtle text, located
 * through lv2DocumentRange. burst, process and rms make test input, run it in blocks and measure
 * the output.
 */
#include "HostFixture.h"

namespace host
{
    namespace
    {
        // The bundles the build made, unless the environment names others (those a package installed).
        juce::String bundlePath (const char* variable, const char* built)
        {
            // An empty variable counts as unset, so the built path is used.
            const auto* given = std::getenv (variable);
            return given != nullptr && *given != 0 ? juce::String (given) : juce::String (built);
        }

        class HostEnvironment : public testing::Environment
        {
        public:
            void SetUp() override
            {
                // In the process itself: CTest cannot be trusted with a list of variables through test discovery.
                const juce::String home (CORVEL_HOST_TEST_HOME);
                ::setenv ("HOME", home.toRawUTF8(), 1);
                ::setenv ("XDG_CONFIG_HOME", (home + "/.config").toRawUTF8(), 1);
                ::setenv ("XDG_DATA_HOME", (home + "/.local/share").toRawUTF8(), 1);
                ::setenv ("XDG_DATA_DIRS", (home + "/share").toRawUTF8(), 1);
                // The hosted editors never ask the real site for updates: their module is out of reach of any seam.
                const auto settings = juce::File (home).getChildFile (".config/Nuvara/Corvel/Corvel.settings");
                // The folder is made first so the settings file can be written into it.
                settings.getParentDirectory().createDirectory();
                settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<PROPERTIES><VALUE name=\"checkVersionOnStartup\" val=\"0\"/></PROPERTIES>\n");
                // Started last, once the environment already names the test home.
                initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            }

            void TearDown() override { initialiser.reset(); }

        private:
            std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
        };

        // Runs at static initialisation, before main. Google Test takes ownership of the
        // environment; the returned pointer is not used.
        [[maybe_unused]] const auto* environment = testing::AddGlobalTestEnvironment (new HostEnvironment());

        // The LV2 wrapper's "StateString" property: the only place the LV2 block holds the document (parameters travel in it, not in ports).
        const juce::String lv2StateKey = juce::String (CORVEL_LV2_URI) + ":StateString";

        juce::Range<int> lv2DocumentRange (const juce::String& turtle)
        {
            // Uses the first occurrence of the key. The range lies between the next two double
            // quotes and excludes them: for `StateString "QUJD"` it covers QUJD. Base64 text holds
            // no quotes, so the closing quote ends the document.
            const auto key = turtle.indexOf (lv2StateKey);
            if (key < 0)
                return {};
            const auto open = turtle.indexOfChar (key, '"');
            const auto close = turtle.indexOfChar (open + 1, '"');
            return open < 0 || close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
        }
    }

    juce::File lv2Bundle() { return bundlePath ("CORVEL_TEST_LV2_BUNDLE", CORVEL_LV2_BUNDLE); }

    LoadedPlugin load (const juce::String& formatName, double sampleRate, int blockSize)
    {
        juce::AudioPluginFormatManager manager;
        manager.addDefaultFormats();
        juce::OwnedArray<juce::PluginDescription> found;
        juce::AudioPluginFormat* format = nullptr;

        // If several formats share the name, the last one wins.
        for (int i = 0; i < manager.getNumFormats(); ++i)
            if (manager.getFormat (i)->getName() == formatName)
                format = manager.getFormat (i);

        if (format == nullptr)
            return { nullptr, "no " + formatName + " hosting", {} };

        if (formatName == "VST3")
        {
            // VST3 describes the plug-in from its bundle file. LV2 must scan the bundle's parent
            // folder before the URI can be resolved.
            format->findAllTypesForFile (found, bundlePath ("CORVEL_TEST_VST3_BUNDLE", CORVEL_VST3_BUNDLE));
        }
        else
        {
            format->searchPathsForPlugins (juce::FileSearchPath (lv2Bundle().getParentDirectory().getFullPathName()), false, false);
            format->findAllTypesForFile (found, CORVEL_LV2_URI);
        }

        if (found.isEmpty())
            return { nullptr, "plug-in not found", {} };

        LoadedPlugin loaded;
        // Only the first description found is used.
        loaded.description = *found[0];
        // The instance can be null, with the reason left in loaded.error.
        loaded.instance = manager.createPluginInstance (*found[0], sampleRate, blockSize, loaded.error);
        return loaded;
    }

    juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin, const juce::String& formatName)
    {
        juce::Array<juce::AudioProcessorParameter*> result;

        // Names are compared at up to 64 characters.
        for (auto* p : plugin.getParameters())
            if (p->getName (64) != "Bypass" && p->getName (64) != "Program" && ! p->getName (64).startsWith ("MIDI CC "))
                result.add (p);

        if (formatName == "LV2")
        {
            // A parameter's rank is its index in expectedParameters. Unknown names get
            // numParameters, so they sort last, and the stable sort keeps their order.
            const auto rank = [] (juce::AudioProcessorParameter* p) {
                for (int i = 0; i < numParameters; ++i)
                    if (p->getName (64) == expectedParameters[i].name)
                        return i;
                return numParameters;
            };
            std::stable_sort (result.begin(), result.end(), [&] (auto* a, auto* b) { return rank (a) < rank (b); });
        }

        return result;
    }

    juce::MemoryBlock pluginDocument (const juce::String& formatName, const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock document;

        if (formatName == "VST3")
        {
            // If the XML or its IComponent element is missing, the result is an empty block.
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
                if (auto* component = xml->getChildByName ("IComponent"))
                    document.fromBase64Encoding (component->getAllSubText());
        }
        else
        {
            const auto turtle = hostState.toString();
            const auto range = lv2DocumentRange (turtle);
            // If the key or its quotes are missing, the range is empty and so is the document.
            if (! range.isEmpty())
                document.fromBase64Encoding (turtle.substring (range.getStart(), range.getEnd()));
        }

        return document;
    }

    juce::MemoryBlock hostStateWithDocument (const juce::String& formatName, juce::AudioPluginInstance& plugin, const juce::MemoryBlock& document)
    {
        juce::MemoryBlock current;
        // The instance's current block serves as a template, so the host data around the document
        // is kept.
        plugin.getStateInformation (current);

        if (formatName == "VST3")
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary (current.getData(), static_cast<int> (current.getSize()));
            if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
                return {};
            // Old text is removed first, so the new base64 does not sit beside the old.
            xml->getChildByName ("IComponent")->deleteAllTextElements();
            xml->getChildByName ("IComponent")->addTextElement (document.toBase64Encoding());
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }

        auto turtle = current.toString();
        const auto range = lv2DocumentRange (turtle);
        if (range.isEmpty())
            return {};
        const auto text = turtle.replaceSection (range.getStart(), range.getLength(), document.toBase64Encoding());
        // Copies the UTF-8 bytes without a terminating null.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    void report (const juce::String& line)
    {
        std::cout << "  saw: " << line << std::endl;
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // Outside a running test, the line is labelled "host".
        const auto name = test != nullptr ? juce::String (test->test_suite_name()) + "." + test->name() : juce::String ("host");
        juce::File (CORVEL_HOST_REPORT).appendText (name + ": " + line + "\n");
    }

    juce::AudioBuffer<float> burst (int totalSamples, int burstSamples, double amplitude)
    {
        juce::AudioBuffer<float> buffer (2, totalSamples);
        buffer.clear();
        // The fixed seed gives the same burst on every call. Channel 1 carries on the sequence
        // after channel 0, so the two channels differ.
        juce::Random random (1234);

        // The burst is capped at the buffer length. The rest of the buffer stays silent from the
        // clear above.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < juce::jmin (burstSamples, totalSamples); ++i)
                buffer.setSample (ch, i, static_cast<float> (amplitude * (2.0 * random.nextDouble() - 1.0)));

        return buffer;
    }

    juce::AudioBuffer<float> process (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, int blockSize,
                                      std::function<void (int position)> beforeBlock)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int position = 0; position < input.getNumSamples(); position += blockSize)
        {
            // The last block can be shorter. For 48000 samples in blocks of 256, there are 187
            // full blocks (47872 samples), then one of 128.
            const auto n = juce::jmin (blockSize, input.getNumSamples() - position);
            // Shrinking keeps the allocation (avoidReallocating), and the contents are overwritten
            // just below.
            block.setSize (2, n, false, false, true);

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, position, n);

            // Runs before processBlock, so a caller can change parameters at that exact position.
            if (beforeBlock)
                beforeBlock (position);

            // Cleared on every block, so events the plug-in leaves in it do not carry over.
            midi.clear();
            plugin.processBlock (block, midi);

            // The plug-in processes in place, so the block now holds its output.
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, position, block, ch, 0, n);
        }

        return output;
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;
        return true;
    }

    long residentKiB()
    {
        juce::StringArray fields;
        fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
        // The second field of statm counts resident pages. It is scaled by the page size in KiB:
        // with 4096-byte pages, 1000 pages give 4000 KiB.
        return static_cast<long> (fields[1].getLargeIntValue()) * (getpagesize() / 1024);
    }

    double rms (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double sum = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = start; i < start + length; ++i)
                sum += juce::square (static_cast<double> (buffer.getSample (ch, i)));
        // The mean is over every channel and sample in the window. For stereo with length 4800,
        // the sum is divided by 9600.
        return std::sqrt (sum / (length * buffer.getNumChannels()));
    }
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
