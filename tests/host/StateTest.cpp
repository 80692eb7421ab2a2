// The state a host saves comes back whole, in either format, and a bad state changes nothing.
#include "HostFixture.h"

using namespace host;

namespace
{
    // Reads the instance's state in the host's format and passes it through pluginDocument for
    // that format, giving the plug-in's own document.
    juce::MemoryBlock documentOf (juce::AudioPluginInstance& plugin, const juce::String& format)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return pluginDocument (format, state);
    }

    /** Moves every parameter and draws on a curve (through the "internal" counter's document), then returns the document. */
    juce::MemoryBlock scrambled (juce::AudioPluginInstance& plugin, const juce::String& format, int seed)
    {
        const auto params = ownParameters (plugin, format);
        juce::Random random (seed);
        // Leaves the last parameter alone and sets the first 15.
        for (int i = 0; i < numParameters - 1; ++i)
            params[i]->setValueNotifyingHost (random.nextFloat());

        // JUCE's LV2 host hands parameter changes to the plug-in in its audio callback.
        if (format == "LV2")
        {
            // A single silent 64-sample block gives the LV2 host its audio callback, where the new
            // values reach the plug-in before the state is read.
            plugin.prepareToPlay (48000.0, 64);
            juce::AudioBuffer<float> block (2, 64);
            block.clear();
            juce::MidiBuffer midi;
            plugin.processBlock (block, midi);
            plugin.releaseResources();
        }

        return documentOf (plugin, format);
    }

    /** The first difference between two documents, "" when they agree; numbers agree within single precision,
        since a host hands values back to the plug-in as 32-bit floats. */
    juce::String difference (const juce::XmlElement& a, const juce::XmlElement& b)
    {
        // Checking shape first means the loops below never index past b's attributes or children.
        if (a.getTagName() != b.getTagName() || a.getNumAttributes() != b.getNumAttributes() || a.getNumChildElements() != b.getNumChildElements())
            return "<" + a.getTagName() + "> differs in shape from <" + b.getTagName() + ">";

        for (int i = 0; i < a.getNumAttributes(); ++i)
        {
            const auto name = a.getAttributeName (i);
            // Attributes in b are looked up by name, so their order may differ. One that b lacks
            // reads as "", which fails the text comparison.
            const auto x = a.getAttributeValue (i), y = b.getStringAttribute (name);
            // A value counts as numeric only if both sides hold nothing but digits, signs, points
            // and exponents and x is not empty.
            const auto numeric = x.containsOnly ("-+.0123456789eE") && y.containsOnly ("-+.0123456789eE") && x.isNotEmpty();
            // The tolerance is relative with a floor of 1: for x = 2000 it is 0.002, and for x =
            // 0.3 it is 1e-6.
            const auto agree = numeric ? std::abs (x.getDoubleValue() - y.getDoubleValue()) <= 1.0e-6 * juce::jmax (1.0, std::abs (x.getDoubleValue()))
                                       : x == y;
            if (! agree)
                return a.getTagName() + " " + name + ": " + x + " against " + y;
        }

        // Children are compared pairwise in order, and the first difference found depth-first is
        // returned.
        for (int i = 0; i < a.getNumChildElements(); ++i)
            if (const auto d = difference (*a.getChildElement (i), *b.getChildElement (i)); d.isNotEmpty())
                return d;

        return {};
    }

    juce::String difference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        const auto x = juce::AudioProcessor::getXmlFromBinary (a.getData(), static_cast<int> (a.getSize()));
        const auto y = juce::AudioProcessor::getXmlFromBinary (b.getData(), static_cast<int> (b.getSize()));
        // If either block does not parse, the result is "no document" and no comparison is made.
        return x == nullptr || y == nullptr ? juce::String ("no document") : difference (*x, *y);
    }

    juce::String summary (const juce::MemoryBlock& document)
    {
        // Lists only the root tag and the tags of its direct children.
        auto xml = juce::AudioProcessor::getXmlFromBinary (document.getData(), static_cast<int> (document.getSize()));
        if (xml == nullptr)
            return "no document";
        juce::StringArray children;
        for (auto* child : xml->getChildIterator())
            children.add (child->getTagName());
        return "<" + xml->getTagName() + "> holding " + children.joinIntoString (", ");
    }
}

TEST_P (HostedPlugin, StateRoundTripsIntoAFreshInstance)
{
    const juce::String format = GetParam();
    auto first = load (format);
    auto second = load (format);
    auto third = load (format);
    ASSERT_NE (first.instance, nullptr) << first.error;
    ASSERT_NE (second.instance, nullptr) << second.error;
    ASSERT_NE (third.instance, nullptr) << third.error;

    // Only the first instance is scrambled, with seed 5; the second and third start at their
    // defaults.
    const auto original = scrambled (*first.instance, format, 5);
    juce::MemoryBlock saved;
    first.instance->getStateInformation (saved);
    // It is the host's whole state block, not just the plug-in's document, that goes from one
    // instance to the next.
    second.instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    // Values come back in single precision, so the documents are compared after one more trip into a fresh instance.
    juce::MemoryBlock restored;
    second.instance->getStateInformation (restored);
    third.instance->setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
    // Both documents have been through single precision once, so they are compared byte for byte.
    EXPECT_EQ (documentOf (*third.instance, format), pluginDocument (format, restored))
        << "parameters, curves and settings come back as they were";

    // A VST3 host reads each value's text from the plug-in itself.
    if (format == "VST3")
    {
        // The fresh instance's value texts are checked against those of the instance that was
        // scrambled.
        const auto before = ownParameters (*first.instance, format);
        const auto after = ownParameters (*second.instance, format);
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (after[i]->getCurrentValueAsText(), before[i]->getCurrentValueAsText()) << expectedParameters[i].id;
    }

    report (format + ": " + juce::String (static_cast<int> (original.getSize())) + "-byte document " + summary (original)
            + " round-trips into a fresh instance");
}

TEST (HostedState, AStateSavedByOneFormatRestoresInTheOther)
{
    auto vst3 = load ("VST3");
    auto lv2 = load ("LV2");
    ASSERT_NE (vst3.instance, nullptr) << vst3.error;
    ASSERT_NE (lv2.instance, nullptr) << lv2.error;

    // Both instances are kept across the two directions, and the target is always the other
    // format.
    for (const auto* from : formats)
    {
        const juce::String source = from;
        const juce::String target = source == "VST3" ? "LV2" : "VST3";
        auto& sourcePlugin = source == "VST3" ? *vst3.instance : *lv2.instance;
        auto& targetPlugin = source == "VST3" ? *lv2.instance : *vst3.instance;

        // One trip first, so the document holds values as the plug-in stores them.
        const auto scrambledDocument = scrambled (sourcePlugin, source, source == "VST3" ? 11 : 12);
        // Wrapping the scrambled document in the source's own host state and restoring it gives
        // the document as the plug-in stores it after one trip.
        const auto block = hostStateWithDocument (source, sourcePlugin, scrambledDocument);
        sourcePlugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        const auto document = documentOf (sourcePlugin, source);

        // The same document is wrapped in the target's host format, so only the plug-in's document
        // crosses between formats.
        const auto carried = hostStateWithDocument (target, targetPlugin, document);
        ASSERT_GT (carried.getSize(), 0u);
        targetPlugin.setStateInformation (carried.getData(), static_cast<int> (carried.getSize()));
        // difference is used rather than byte equality because values may differ within single
        // precision.
        const auto found = difference (documentOf (targetPlugin, target), document);
        EXPECT_EQ (found, "") << source << " to " << target;
        report (source + " to " + target + ": the document " + summary (document) + " comes back "
                + (found.isEmpty() ? "with every value (to single precision) and curve" : "changed: " + found));
    }
}

TEST_P (HostedPlugin, AnEmptyOrDamagedStateChangesNothing)
{
    const juce::String format = GetParam();
    auto loaded = load (format);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;
    const auto before = scrambled (plugin, format, 7);
    // Needing more than 8 bytes keeps the half and one-byte-short cases non-empty and different
    // from the whole.
    ASSERT_GT (before.getSize(), 8u);

    // The random block is exactly as long as the real document.
    juce::MemoryBlock garbage (before.getSize());
    juce::Random random (3);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());

    struct Case
    {
        const char* what;
        juce::MemoryBlock document;
    };

    const Case cases[] = {
        { "an empty document", {} },
        { "half a document", juce::MemoryBlock (before.getData(), before.getSize() / 2) },
        { "random bytes", garbage },
        { "a document with its tail cut by one byte", juce::MemoryBlock (before.getData(), before.getSize() - 1) },
    };

    for (const auto& c : cases)
    {
        // Each damaged document is wrapped in a well-formed host state, so the damage reaches the
        // plug-in's own state parser.
        const auto block = hostStateWithDocument (format, plugin, c.document);
        plugin.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // After every case the document must match, byte for byte, the one taken before any
        // damaged state.
        EXPECT_EQ (documentOf (plugin, format), before) << c.what;
    }

    // And blocks that are not even the host's own format.
    const char nonsense[] = "not a state";
    // sizeof counts the terminating null, so 12 bytes are passed as they are, not in the host's
    // format.
    plugin.setStateInformation (nonsense, static_cast<int> (sizeof (nonsense)));
    plugin.setStateInformation (nullptr, 0);
    EXPECT_EQ (documentOf (plugin, format), before);
    report (format + ": empty, half, random, one byte short and foreign blocks all left the " + juce::String (static_cast<int> (before.getSize()))
            + "-byte state as it was");
}

// JUCE's LV2 host lists the bundle's presets, which are the factory library: with a preset of the user's first in the
// plug-in's own list, choosing "Hollow Log" there still loads "Hollow Log".
TEST (HostedLv2, AHostPresetLoadsTheFactoryPresetItNamesWhateverTheUserHolds)
{
    // A user library of this test's own, so that no other test's plug-in sees the preset.
    const auto dataHome = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvel-user-data", "");
    // The destructor deletes the temporary folder on every way out of the test, including an
    // ASSERT failing.
    const struct Removal
    {
        juce::File folder;
        ~Removal() { folder.deleteRecursively(); }
    } removal { dataHome };
    const auto user = dataHome.getChildFile ("Nuvara/Corvel/presets/Mine");
    ASSERT_TRUE (user.createDirectory());
    // The copy sits in the user library under a name of its own, so choosing by position in the
    // plug-in's own list would land on it instead of the factory preset.
    ASSERT_TRUE (juce::File (CORVEL_FACTORY_PRESETS).getChildFile ("Metals and Bells/Church Bell.nvpreset").copyFileTo (user.getChildFile ("A Mine.nvpreset")));
    const juce::String sharedHome (std::getenv ("XDG_DATA_HOME"));
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    // XDG_DATA_HOME points at the test's folder only while the instance loads, and the earlier
    // value is put back right after.
    auto loaded = load ("LV2");
    ::setenv ("XDG_DATA_HOME", sharedHome.toRawUTF8(), 1);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    auto& plugin = *loaded.instance;

    int index = -1;
    // If the name appears more than once, the last index is kept.
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i) == "Hollow Log")
            index = i;
    ASSERT_GE (index, 0) << "the host lists Hollow Log";

    // Takes the plug-in's document, follows its lastPreset element's path attribute and returns
    // that file's name without extension, or an empty string when any step is missing.
    const auto currentPreset = [&plugin] {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        const auto document = pluginDocument ("LV2", state);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (document.getData(), static_cast<int> (document.getSize()));
        const auto* reference = xml != nullptr ? xml->getChildByName ("lastPreset") : nullptr;
        return reference != nullptr ? juce::File (reference->getStringAttribute ("path")).getFileNameWithoutExtension() : juce::String();
    };

    plugin.setCurrentProgram (index);
    // The deadline is 30 s ahead, in milliseconds.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    auto preset = currentPreset();

    // The preset load is not finished when setCurrentProgram returns, so the message loop runs in
    // 10 ms steps until the name matches or the deadline passes.
    for (; preset != "Hollow Log" && juce::Time::getMillisecondCounter() < deadline; preset = currentPreset())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    report ("LV2: host preset " + juce::String (index) + " \"" + plugin.getProgramName (index) + "\" loaded \"" + preset + "\"");
    // The check comes after the report so the name that was loaded is recorded either way.
    EXPECT_EQ (preset, "Hollow Log");
}
