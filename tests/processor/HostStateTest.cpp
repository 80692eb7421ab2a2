/*
 * Checks the state that a host saves and restores: its byte layout, full round trips into fresh
 * instances, byte-identical re-saves, rejection of damaged or foreign blocks, MIDI notifications,
 * and restores that name presets on disk. makeDistinct moves a processor away from its defaults by
 * a seed, so two instances given different seeds differ. stateOf and stateText read the saved
 * block as bytes or as XML text, and most checks compare whole state texts. Several tests write
 * preset files into the user and system data folders and delete those folders at the end.
 */
#include "framework/state/PresetFileManagerListener.h"
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    juce::MemoryBlock stateOf (CorvelProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    juce::String stateText (CorvelProcessor& p)
    {
        const auto block = stateOf (p);
        // The block is decoded and printed as XML text, so two states compare as strings and a
        // failure shows where they differ.
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()))->toString();
    }

    /** Moves everything a state carries away from the defaults. */
    void makeDistinct (CorvelProcessor& p, double seed)
    {
        const auto& params = p.getParams();
        // The seed shifts each value: seed 3 gives 303 modes and a width of 43, as the
        // deleted-preset test expects. The density curve gains a point, which makes three after a
        // restore, and the theme is "1" only for seeds above 0.
        params.numModes->setValue (Param::fromHost, nullptr, 300 + seed);
        params.masterDecay->setValue (Param::fromHost, nullptr, 2.5 + seed);
        params.width->setValue (Param::fromHost, nullptr, 40 + seed);
        params.dry->setValue (Param::fromHost, nullptr, -12 + seed);
        p.getSpectrumBuilder().getDensityFunction().addPoint (nullptr, 0.3f + float (seed) * 0.01f, 0.9f);
        p.getSpectrumBuilder().getDecayFunction().setPointY (0, 0.2f + float (seed) * 0.01f, nullptr);
        p.getInstancePreferences().setValue ("theme", seed > 0 ? "1" : "0");
        p.setMidiEnabled (true);
        // The channel is 3 plus the seed, so seed 0 gives the ccMidiChan of 3 that the layout test
        // reads.
        p.setMidiChannel (3 + int (seed));
        p.setEditorSize (800, 500);
    }

    // Each notification is logged as text in the order it arrives, so a test can compare the whole
    // sequence as one string.
    struct ListenerLog : skelda::PluginProcessor::Listener
    {
        void midiEnabledChanged (skelda::PluginProcessor*, bool on) override { log.add ("midi " + juce::String (int (on))); }
        void midiProgramChangeEnabledChanged (skelda::PluginProcessor*, bool on) override { log.add ("programs " + juce::String (int (on))); }
        void midiChannelChanged (skelda::PluginProcessor*, int channel) override { log.add ("channel " + juce::String (channel)); }
        juce::StringArray log;
    };
}

TEST (HostState, BlockIsTheWrappedDocumentInItsOrder)
{
    CorvelProcessor p;
    makeDistinct (p, 0);
    const auto block = stateOf (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    // The header is eight bytes: a four-character tag, then a little-endian length equal to the
    // block size minus 9. That leaves out the header and the final zero byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), int (block.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Corvel");

    juce::StringArray attributes, children;

    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i));

    for (auto* child : xml->getChildIterator())
        children.add (child->getTagName());

    // Attribute order and child order are compared as joined strings, so writing them in any other
    // order fails the test.
    EXPECT_EQ (attributes.joinIntoString (","), "pluginEditorWidth,pluginEditorHeight,isMidiEnabled,isMidiProgramChangeEnabled,ccMidiChan,isNoteTuningEnabled,noteTuningMode");
    EXPECT_EQ (children.joinIntoString (","), "instancePrefs,frozenParams,PARAMS,densityFunction,decayFunction,amplitudeFunction,MIDImapping")
        << "no lastPreset without a current preset";
    EXPECT_EQ (xml->getIntAttribute ("ccMidiChan"), 3);
}

TEST (HostState, RestoresEverythingIntoAFreshInstance)
{
    CorvelProcessor source;
    makeDistinct (source, 1);
    source.getFrozenState().setFrozen ("width", true);
    // The source uses seed 1 and also freezes width, so the restore must carry the freezer's state
    // as well.
    const auto block = stateOf (source);

    CorvelProcessor target;
    target.setStateInformation (block.getData(), int (block.getSize()));
    // The restored state text must equal the source's. The spot checks below cover a parameter, a
    // curve, the editor size, the freezer and the preferences.
    EXPECT_EQ (stateText (target), stateText (source));
    EXPECT_EQ (target.getParams().numModes->getValue(), 301.0);
    EXPECT_EQ (target.getSpectrumBuilder().getDensityFunction().getNumPoints(), 3);
    EXPECT_EQ (target.getEditorWidth(), 800);
    EXPECT_TRUE (target.getFrozenState().isFrozen ("width"));
    EXPECT_EQ (target.getInstancePreferences().getValue ("theme"), "1");
}

// Hosts compare saved states to tell whether a project changed: a value a host set at double precision must save the
// same bytes before and after a round trip.
TEST (HostState, SavingIsIdempotentForValuesSetAtDoublePrecision)
{
    CorvelProcessor source;
    makeDistinct (source, 1);
    // These values have more digits than a float can hold; restoring them and saving again must
    // give the same bytes.
    source.getParams().width->setValue (Param::fromHost, nullptr, 82.38459825515747);
    source.getParams().masterDecay->setValue (Param::fromHost, nullptr, 1.0 / 3.0);
    const auto first = stateOf (source);

    CorvelProcessor restored;
    restored.setStateInformation (first.getData(), int (first.getSize()));
    const auto second = stateOf (restored);
    // MemoryBlock equality compares content, so any drift in how a value is printed or parsed
    // fails here.
    EXPECT_EQ (second, first);
    EXPECT_EQ (stateText (restored), stateText (source));
}

TEST (HostState, DamagedOrForeignBlocksChangeNothing)
{
    CorvelProcessor source, target;
    makeDistinct (source, 1);
    makeDistinct (target, 2);
    // The target carries seed 2 and the source seed 1, so a restore that took effect even partly
    // would change this text.
    const auto before = stateText (target);
    const auto good = stateOf (source);

    // Builds a block with a chosen tag and length field around the text, plus a terminating zero;
    // MemoryOutputStream writes both ints little-endian.
    const auto wrap = [] (const juce::String& text, juce::uint32 magic, int length) {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (magic));
        out.writeInt (length);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    // Each case breaks one thing: no data at all, the header alone, the tag, a zero or negative
    // length, text that is not XML, or a root with another tag name.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrap ("<Corvel/>", 0x21324357, 9) },
        { "zero length", wrap ("<Corvel/>", 0x21324356, 0) },
        { "negative length", wrap ("<Corvel/>", 0x21324356, -5) },
        { "not xml", wrap ("Corvel but not xml", 0x21324356, 18) },
        { "foreign root", wrap ("<OtherPlugin pluginEditorWidth=\"10\" ccMidiChan=\"9\"/>", 0x21324356, 52) },
    };

    for (const auto& [name, block] : cases)
    {
        // Each block's real size is passed, so the processor has to reject the block by its
        // content alone.
        target.setStateInformation (block.getData(), int (block.getSize()));
        EXPECT_EQ (stateText (target), before) << name;
    }

    // Every truncation and a huge length field: the restore happens whole or not at all.
    const auto full = stateText (source);

    // Every shorter prefix of the good block is tried. Once a prefix restores, the target holds
    // the source's text, so later prefixes are compared against full.
    for (size_t size = 0; size < good.getSize(); ++size)
    {
        target.setStateInformation (good.getData(), int (size));
        const auto now = stateText (target);
        ASSERT_TRUE (now == before || now == full) << size;
    }

    // Instance preferences merge on restore: a damaged but readable state that renamed a key leaves that key behind,
    // beside the good state's own keys.
    const auto withoutStrayPreferences = [] (CorvelProcessor& p) {
        const auto block = stateOf (p);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), int (block.getSize()));

        // Drops every instancePrefs attribute except theme, walking backwards so a removal does
        // not shift the attributes still to visit.
        if (auto* prefs = xml->getChildByName ("instancePrefs"))
            for (int a = prefs->getNumAttributes(); --a >= 0;)
                if (prefs->getAttributeName (a) != "theme")
                    prefs->removeAttribute (prefs->getAttributeName (a));

        return xml->toString();
    };

    // A flipped byte anywhere neither crashes nor leaves the instance unable to take a good state afterwards.
    for (size_t i = 0; i < good.getSize(); i += 13)
    {
        // Every 13th byte is xored with a fixed mask. Whether or not the flipped block restores,
        // the good restore right after must bring back the full state, apart from stray preference
        // keys.
        juce::MemoryBlock flipped (good);
        flipped[i] = static_cast<char> (flipped[i] ^ 0x5a);
        target.setStateInformation (flipped.getData(), int (flipped.getSize()));
        target.setStateInformation (good.getData(), int (good.getSize()));

        ASSERT_EQ (withoutStrayPreferences (target), full) << i;
    }

    juce::MemoryBlock huge (good);
    // 0x7fffffff is written into bytes 4 to 7, the length field, and swapIfBigEndian keeps it
    // little-endian on any host.
    const juce::uint32 hugeLength = juce::ByteOrder::swapIfBigEndian (juce::uint32 (0x7fffffff));
    huge.copyFrom (&hugeLength, 4, 4);
    target.setStateInformation (huge.getData(), int (huge.getSize()));
    EXPECT_EQ (withoutStrayPreferences (target), full) << "the length is clamped to the block";
}

TEST (HostState, MidiSettingsNotifyOnlyWhenTheyChange)
{
    CorvelProcessor source, target;
    // The source is never changed, so its block carries the default MIDI settings.
    auto block = stateOf (source);
    ListenerLog listener;
    target.addListener (&listener);

    // Restoring a default state into a default instance changes no MIDI setting, so nothing is
    // logged.
    target.setStateInformation (block.getData(), int (block.getSize()));
    EXPECT_TRUE (listener.log.isEmpty());

    target.setMidiChannel (5);
    listener.log.clear();
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), int (block.getSize()));
    // Without ccMidiChan the channel goes from 5 to 0, and program changes are switched on. MIDI
    // enabled keeps its value, so it logs nothing.
    xml->removeAttribute ("ccMidiChan");
    xml->setAttribute ("isMidiProgramChangeEnabled", 1);
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    target.setStateInformation (block.getData(), int (block.getSize()));
    EXPECT_EQ (listener.log.joinIntoString (","), "programs 1,channel 0");
    target.removeListener (&listener);
}

TEST (HostState, AStateNamingADeletedPresetStillRestoresItsValues)
{
    // createTempFile gives an unused name, which createDirectory then turns into a folder.
    const auto folder = juce::File::createTempFile ("corvel-state");
    folder.createDirectory();
    const auto presetFile = folder.getChildFile ("Gone.nvpreset");

    CorvelProcessor source;
    ASSERT_TRUE (source.getPresetManager().loadPresetFile (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/init.nvpreset"), nullptr));
    // The init preset is copied to Gone.nvpreset and loaded from there, so the state names a file
    // that is deleted before the restore.
    ASSERT_TRUE (presetFile.replaceWithText (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/init.nvpreset").loadFileAsString()));
    ASSERT_TRUE (source.getPresetManager().loadPresetFile (presetFile, nullptr));
    makeDistinct (source, 3);
    const auto block = stateOf (source);
    presetFile.deleteFile();

    CorvelProcessor target;
    target.setStateInformation (block.getData(), int (block.getSize()));
    // Seed 3 gives 300 + 3 modes, a width of 40 + 3 and the third density point, all taken from
    // the block even though the preset file is gone.
    EXPECT_EQ (target.getParams().numModes->getValue(), 303.0);
    EXPECT_EQ (target.getParams().width->getValue(), 43.0);
    EXPECT_EQ (target.getSpectrumBuilder().getDensityFunction().getNumPoints(), 3);
    folder.deleteRecursively();
}

TEST (HostState, AProjectReopensWithItsPresetAndItsMidiPreset)
{
    const auto source = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources");
    const auto user = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel");
    const auto preset = user.getChildFile ("presets/Mine/Bell.nvpreset");
    const auto midiPreset = user.getChildFile ("midi/Knobs.nvpreset");
    // A factory preset and a MIDI preset are copied into the user data folder, so the saved state
    // refers to user files.
    ASSERT_TRUE (preset.getParentDirectory().createDirectory() && midiPreset.getParentDirectory().createDirectory());
    ASSERT_TRUE (source.getChildFile ("presets/Metals and Bells/Church Bell.nvpreset").copyFileTo (preset));
    ASSERT_TRUE (source.getChildFile ("midi/Filter Sweeps.nvpreset").copyFileTo (midiPreset));

    juce::MemoryBlock block;
    {
        // The source processor lives only in this scope, so the restore below cannot draw on a
        // live instance.
        CorvelProcessor p;
        ASSERT_TRUE (p.getPresetManager().loadPresetFile (preset, nullptr));
        ASSERT_TRUE (p.getMidiPresetManager().loadPresetFile (midiPreset, nullptr));
        p.getStateInformation (block);
    }

    CorvelProcessor reopened;
    reopened.setStateInformation (block.getData(), int (block.getSize()));
    EXPECT_EQ (reopened.getPresetManager().getCurrentPreset(), preset.getFullPathName());
    EXPECT_EQ (reopened.getMidiPresetManager().getCurrentPreset(), midiPreset.getFullPathName());
    EXPECT_EQ (reopened.getMidiMapper().getMappedController ("lowpassFreq"), 74);
    // This removes the whole Nuvara/Corvel user folder, including anything that was there before
    // the test ran.
    user.deleteRecursively();
}

// The default preset loads whole, curves included, as if the user had loaded it: before, a new instance took only its
// parameters and kept the flat curves of the init state.
TEST (HostState, ANewInstanceWithADefaultPresetEqualsOneThatLoadedThePresetByHand)
{
    const auto user = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel");
    const auto preset = user.getChildFile ("presets/Mine/Church Bell.nvpreset");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/Metals and Bells/Church Bell.nvpreset").copyFileTo (preset));

    CorvelProcessor byHand;
    ASSERT_TRUE (byHand.getPresetManager().loadPresetFile (preset, nullptr));
    // Once set as the default, the preset is what the instance constructed below starts with.
    byHand.getPresetManager().setDefaultPreset (preset);

    CorvelProcessor byDefault;
    EXPECT_EQ (byDefault.getPresetManager().getCurrentPreset(), preset.getFullPathName());
    // The default preset loads clean: it is not marked dirty, and its state text equals that of
    // the instance that loaded it by hand.
    EXPECT_FALSE (byDefault.getPresetManager().isDirty());
    EXPECT_EQ (stateText (byDefault), stateText (byHand));
    EXPECT_NE (byDefault.getSpectrumBuilder().getDensityFunction().getNumPoints(), 2) << "the preset's curve, not the init state's";

    // The default is cleared so that later instances in the run do not start with a preset whose
    // file is deleted next.
    byHand.getPresetManager().setDefaultPreset ({});
    user.deleteRecursively();
}

// In the LV2 wrapper a program is a host preset of the bundle, which lists the factory library alone: with a preset of
// the user's in the library, the host's "Hollow Log" still loads "Hollow Log", at once.
TEST (HostState, AnLv2HostPresetLoadsTheFactoryPresetOfThatPlaceWhateverTheUserHolds)
{
    const auto source = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets");
    const auto user = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel");
    const auto factoryBank = skelda::PlatformPaths::getSystemDataFolder().getChildFile ("Nuvara/Corvel/presets/Woods and Membranes");
    ASSERT_TRUE (user.getChildFile ("presets/Mine").createDirectory() && factoryBank.createDirectory());
    ASSERT_TRUE (source.getChildFile ("Metals and Bells/Church Bell.nvpreset").copyFileTo (user.getChildFile ("presets/Mine/A Mine.nvpreset")));

    for (const auto* name : { "Cardboard Box.nvpreset", "Hollow Log.nvpreset" })
        ASSERT_TRUE (source.getChildFile ("Woods and Membranes").getChildFile (name).copyFileTo (factoryBank.getChildFile (name)));

    // Only the next constructed processor takes the LV2 wrapper type; resetting it right after
    // keeps later instances off the LV2 path.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    CorvelProcessor lv2;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    auto& presets = lv2.getPresetManager();
    const auto factory = presets.getFactoryPresets();
    int index = -1;

    // The index is looked up in the factory list, while the host-visible list starts with the
    // user's A Mine. Passing that index to setCurrentProgram must therefore still load the factory
    // preset.
    for (int i = 0; i < factory.size(); ++i)
        if (juce::File (factory[i]).getFileNameWithoutExtension() == "Hollow Log")
            index = i;

    ASSERT_GE (index, 0) << "the factory library holds Hollow Log";
    ASSERT_EQ (presets.getProgramName (0), "A Mine") << "the user's preset comes first in the host-visible list";

    lv2.setCurrentProgram (index);
    EXPECT_EQ (juce::File (presets.getCurrentPreset()).getFileNameWithoutExtension(), "Hollow Log");
    user.deleteRecursively();
    // Deletes the system presets folder that holds the copied bank.
    factoryBank.getParentDirectory().deleteRecursively();
}

namespace
{
    /** Counts the calls the preset managers' and the freezer's listeners get, and those off the message thread. */
    struct ListenerThreads : skelda::PresetFileManagerListener,
                             skelda::FrozenPresetStateManager::Listener
    {
        void note (std::atomic<int>& heard)
        {
            // Each call is counted, and also counted in offMessageThread when it runs outside the
            // message thread; the counters are atomics because calls may arrive on the host's
            // thread.
            ++heard;
            offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        }

        // Preset loads and freezer changes have their own counters, which the test waits on; every
        // other notification only adds to other.
        void presetSaved (skelda::PresetFileManager*, const juce::File&, const juce::String&) override { note (other); }
        void presetLoaded (skelda::PresetFileManager*, const juce::File&, const juce::String&) override { note (loaded); }
        void factoryRootChanged (skelda::PresetFileManager*, const juce::File&) override { note (other); }
        void designerRootChanged (skelda::PresetFileManager*, const juce::File&) override { note (other); }
        void userRootChanged (skelda::PresetFileManager*, const juce::File&) override { note (other); }
        void factoryPresetsChanged (skelda::PresetFileManager*) override { note (other); }
        void designerPresetsChanged (skelda::PresetFileManager*) override { note (other); }
        void userPresetsChanged (skelda::PresetFileManager*) override { note (other); }
        void presetRenamed (skelda::PresetFileManager*, const juce::File&, const juce::File&) override { note (other); }
        void presetDeleted (skelda::PresetFileManager*, const juce::File&, const juce::String&) override { note (other); }
        void recentPresetsChanged (skelda::PresetFileManager*, const juce::StringArray&) override { note (other); }
        void bankCreated (skelda::PresetFileManager*, const juce::File&) override { note (other); }
        void dirtyChanged (skelda::PresetFileManager*, const juce::File&, bool) override { note (other); }
        void frozenStateChanged (skelda::FrozenPresetStateManager*, const juce::String&, bool) override { note (frozen); }

        std::atomic<int> loaded { 0 }, frozen { 0 }, other { 0 }, offMessageThread { 0 };
    };
} // namespace

// Hosts may restore a state on a thread of their own; the listeners are editors, which rebuild menus and texts, so they
// hear it on the message thread all the same (before, six calls came on the host's thread).
TEST (HostState, ARestoreOnAHostThreadIsHeardOnTheMessageThread)
{
    // Creates the message manager, which makes this thread the message thread the listeners must
    // hear on.
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto source = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources");
    const auto user = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel");
    const auto preset = user.getChildFile ("presets/Mine/Bell.nvpreset");
    const auto midiPreset = user.getChildFile ("midi/Knobs.nvpreset");
    ASSERT_TRUE (preset.getParentDirectory().createDirectory() && midiPreset.getParentDirectory().createDirectory());
    ASSERT_TRUE (source.getChildFile ("presets/Metals and Bells/Church Bell.nvpreset").copyFileTo (preset));
    ASSERT_TRUE (source.getChildFile ("midi/Filter Sweeps.nvpreset").copyFileTo (midiPreset));

    juce::MemoryBlock block;
    {
        CorvelProcessor source;
        ASSERT_TRUE (source.getPresetManager().loadPresetFile (preset, nullptr));
        ASSERT_TRUE (source.getMidiPresetManager().loadPresetFile (midiPreset, nullptr));
        source.getFrozenState().setFrozen ("width", true);
        source.getStateInformation (block);
    }

    CorvelProcessor target;
    ListenerThreads heard;
    target.getPresetManager().addListener (&heard);
    target.getMidiPresetManager().addListener (&heard);
    target.getFrozenState().addListener (&heard);

    // The restore runs on a thread of its own and finishes before the wait, so any notifications
    // still pending must be delivered by the dispatch loop below.
    std::thread host ([&] { target.setStateInformation (block.getData(), int (block.getSize())); });
    host.join();

    const auto limit = juce::Time::getMillisecondCounter() + 30000;

    // Pumps the message loop in 10 ms slices until both preset loads and the freeze have been
    // heard, or 30 s pass.
    while ((heard.loaded < 2 || heard.frozen < 1) && juce::Time::getMillisecondCounter() < limit)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_GE (heard.loaded, 2) << "both presets named by the state";
    EXPECT_GE (heard.frozen, 1);
    // The count covers all three kinds of call, and it must be zero.
    EXPECT_EQ (heard.offMessageThread, 0) << "of " << heard.loaded + heard.frozen + heard.other << " calls";
    EXPECT_TRUE (target.getFrozenState().isFrozen ("width"));
    EXPECT_EQ (juce::File (target.getPresetManager().getCurrentPreset()), preset);
    target.getPresetManager().removeListener (&heard);
    target.getMidiPresetManager().removeListener (&heard);
    target.getFrozenState().removeListener (&heard);
    user.deleteRecursively();
}
