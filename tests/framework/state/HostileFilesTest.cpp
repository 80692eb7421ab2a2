// Names, folders and files that a user, a full disk or another program may throw at the preset managers.
#include "framework/state/PresetFileManagerFixture.h"
#include "processor/CorvelProcessor.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace nv::corvel;

using namespace presets_test;

namespace
{
    /** Every path below a folder, for checking that nothing outside a root was touched. */
    juce::StringArray tree (const juce::File& folder, const juce::File& skip = {})
    {
        juce::StringArray all;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (skip == juce::File() || ! (f == skip || f.isAChildOf (skip)))
                all.add (f.getFullPathName());

        all.sort (false);
        return all;
    }

    /** Makes the calling thread obey file permissions even as root (tests run as root here), so that a read-only
        folder or an unreadable file behaves as it does for a user. */
    struct ScopedFilePermissionsObeyed
    {
        ScopedFilePermissionsObeyed()
        {
            syscall (SYS_capget, &header, saved);
            __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
            reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
            syscall (SYS_capset, &header, reduced);
        }

        ~ScopedFilePermissionsObeyed() { syscall (SYS_capset, &header, saved); }

        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct saved[2] {};
    };
}

TEST_F (PresetFiles, HostileNamesAreRefusedWithAMessageOrSavedInsideTheUserFolder)
{
    auto& m = open();
    const auto bank = user ("Bank");
    const auto outsideBefore = tree (machine.root, machine.options.userRoot);

    struct Case
    {
        std::string name;
        bool saved;
    };

    const Case cases[] = {
        { "a/b", false },
        { "a\\b", false },
        { "..", false },
        { "../../../../../../tmp/escape", false },
        { "x/../../y", false },
        { "/etc/corvel", false },
        { std::string ("nul\0after", 9), true }, // a name cannot carry a NUL: it ends there
        { "tab\there", false },
        { "escape\x1b[31m", false },
        { "del\x7f", false },
        { "\n", false },
        { ".hidden", false },
        { "...", false },
        { std::string (300, 'x'), false },
        { std::string (200, 'y'), true },
        { "Глокеншпиль", true },
        { "鐘の音 ベル", true },
        { "🔔 Bell – “quoted”", true },
        { "trailing dot.", true },
    };

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.name);
        SCOPED_TRACE (c.name);
        const auto saved = m.savePresetAs (bank, name);
        EXPECT_EQ (saved.wasOk(), c.saved) << saved.getErrorMessage();

        if (saved.failed())
        {
            EXPECT_TRUE (saved.getErrorMessage().isNotEmpty());
            continue;
        }

        const juce::File current (m.getCurrentPreset());
        EXPECT_TRUE (current.isAChildOf (machine.options.userRoot));
        EXPECT_EQ (current.getParentDirectory(), bank);
        EXPECT_TRUE (m.getUserPresets().contains (current.getFullPathName()));
        EXPECT_TRUE (m.isValidPresetFile (current));
    }

    // Renames take the same names through the same check.
    const auto keep = bank.getChildFile (juce::String (std::string (200, 'y')) + ".nvpreset");
    ASSERT_TRUE (keep.existsAsFile());

    for (const auto* name : { "../out", "a/b", ".dot", "ctl\x01" })
        EXPECT_TRUE (m.renamePreset (keep, name).failed()) << name;

    EXPECT_TRUE (m.renamePreset (keep, juce::String (std::string (300, 'z'))).failed());
    EXPECT_TRUE (keep.existsAsFile());
    EXPECT_EQ (tree (machine.root, machine.options.userRoot), outsideBefore);
}

TEST_F (PresetFiles, FailedSavesKeepTheOldPresetAndReportTheFailure)
{
    auto& m = open();
    const auto file = user ("Bank/A.nvpreset");
    machine.setGain (10.0);
    ASSERT_TRUE (m.savePreset (file).wasOk());
    const auto oldText = file.loadFileAsString();
    machine.setGain (20.0);

    // A bank whose path is taken by a file, and a preset name taken by a non-empty folder.
    ASSERT_TRUE (user ("NotAFolder").replaceWithText ("x"));
    ASSERT_TRUE (user ("Bank/Taken.nvpreset/inside.txt").create().wasOk());

    const auto folderTaken = m.savePreset (user ("Bank/Taken.nvpreset"));
    EXPECT_TRUE (folderTaken.failed());
    EXPECT_TRUE (user ("Bank/Taken.nvpreset/inside.txt").existsAsFile());

    const auto parentIsFile = m.savePresetAs (user ("NotAFolder"), "B");
    EXPECT_TRUE (parentIsFile.failed());
    EXPECT_TRUE (parentIsFile.getErrorMessage().isNotEmpty());
    EXPECT_EQ (user ("NotAFolder").loadFileAsString(), "x");

    // A read-only bank: overwriting its preset fails, the old one stays whole.
    juce::Result readOnly = juce::Result::ok();
    ASSERT_EQ (chmod (user ("Bank").getFullPathName().toRawUTF8(), 0555), 0);
    {
        const ScopedFilePermissionsObeyed obeyed;
        readOnly = m.savePreset (file);
    }
    chmod (user ("Bank").getFullPathName().toRawUTF8(), 0755);

    EXPECT_TRUE (readOnly.failed());
    EXPECT_TRUE (readOnly.getErrorMessage().contains (file.getFullPathName()));

    EXPECT_EQ (file.loadFileAsString(), oldText);
    EXPECT_EQ (m.getCurrentPreset(), file.getFullPathName());
    EXPECT_TRUE (m.isDirty());
    EXPECT_EQ (user ("Bank").getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file left";
}

namespace
{
    /** Fills a folder with what a messy or hostile disk holds besides the valid presets; returns the valid ones. */
    juce::StringArray fillWithHostileFiles (const juce::File& folder, const char* content, int validCount)
    {
        juce::StringArray valid;

        for (int i = 0; i < validCount; ++i)
        {
            const auto f = folder.getChildFile ("Many/P" + juce::String (i) + ".nvpreset");
            f.getParentDirectory().createDirectory();
            f.replaceWithText (content);
            valid.add (f.getFullPathName());
        }

        folder.getChildFile ("Junk").createDirectory();
        const auto junk = [&] (const char* name) { return folder.getChildFile ("Junk").getChildFile (name); };
        junk ("empty.nvpreset").create();
        junk ("text.nvpreset").replaceWithText ("not xml at all");
        junk ("cut.nvpreset").replaceWithText (juce::String (content).substring (0, 30));
        junk ("other.nvpreset").replaceWithText ("<OtherPlugin><PARAMS/></OtherPlugin>");
        const unsigned char binary[] = { 0x00, 0xff, 0xfe, 0x3c, 0x00, 0x80, 0x1b, 0x3c, 0x3c };
        junk ("binary.nvpreset").replaceWithData (binary, sizeof (binary));
        junk ("unreadable.nvpreset").replaceWithText (content);
        chmod (junk ("unreadable.nvpreset").getFullPathName().toRawUTF8(), 0);
        junk ("folder.nvpreset").createDirectory();
        mkfifo (junk ("fifo.nvpreset").getFullPathName().toRawUTF8(), 0644);
        junk ("zero.nvpreset").createSymbolicLink (juce::File ("/dev/zero"), true);
        junk ("self.nvpreset").createSymbolicLink (junk ("self.nvpreset"), true);
        junk ("ping.nvpreset").createSymbolicLink (junk ("pong.nvpreset"), true);
        junk ("pong.nvpreset").createSymbolicLink (junk ("ping.nvpreset"), true);
        junk ("up").createSymbolicLink (folder, true);
        junk ("dangling.nvpreset").createSymbolicLink (junk ("missing.nvpreset"), true);
        junk (".hidden.nvpreset").replaceWithText (content);
        return valid;
    }
}

// Presets and MIDI presets of a real instance, and the MIDI Programs bank its program changes read.
TEST (HostileFolders, ScansFinishAndListOnlyValidPresets)
{
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const auto base = skelda::PlatformPaths::getUserDataFolder().getChildFile ("Nuvara/Corvel");
    base.deleteRecursively(); // what earlier tests of this process saved there would count as listed but not valid
    const auto presetText = "<Corvel company=\"Nuvara\"><PARAMS width=\"30.0\"/></Corvel>";
    const auto midiText = "<Corvel company=\"Nuvara\"><MIDImapping width=\"7\"/></Corvel>";

    auto validPresets = fillWithHostileFiles (base.getChildFile ("presets"), presetText, 2000);
    const auto validMidi = fillWithHostileFiles (base.getChildFile ("midi"), midiText, 300);
    const auto programs = fillWithHostileFiles (base.getChildFile ("presets/MIDI Programs"), presetText, 3);
    validPresets.addArray (programs);

    std::unique_ptr<CorvelProcessor> processor;
    {
        const ScopedFilePermissionsObeyed obeyed;
        processor = std::make_unique<CorvelProcessor>();
    }

    // Every valid file is listed; a listed path inside a junk folder is only ever a valid file reached again
    // through the symbolic link back to the root.
    for (const auto& [manager, valid] : { std::pair { &processor->getPresetManager(), validPresets }, std::pair { &processor->getMidiPresetManager(), validMidi } })
    {
        const auto& listed = manager->getUserPresets();

        for (const auto& path : valid)
            EXPECT_TRUE (listed.contains (path)) << path;

        for (const auto& path : listed)
            EXPECT_TRUE (valid.contains (path) || path.contains ("/Junk/up/")) << path;
    }

    // Program changes see the three valid files of the bank and nothing else.
    processor->setMidiEnabled (true);
    processor->setMidiProgramChangeEnabled (true);
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 3), 0);
    processor->processBlock (buffer, midi);
    processor->handleAsyncUpdate();
    EXPECT_TRUE (processor->getPresetManager().getCurrentPreset().isEmpty()) << "program 3 is past the valid files";

    midi.clear();
    midi.addEvent (juce::MidiMessage::programChange (1, 2), 0);
    processor->processBlock (buffer, midi);
    processor->handleAsyncUpdate();
    EXPECT_EQ (processor->getPresetManager().getCurrentPreset(), programs[2]);

    // Loading any of the hostile files directly is refused at once.
    for (const auto& f : base.getChildFile ("presets/Junk").findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (f.getFileName() != "unreadable.nvpreset" && f.getFileName() != "up")
            EXPECT_FALSE (processor->getPresetManager().loadPresetFile (f, nullptr)) << f.getFullPathName();

    processor.reset();
    base.deleteRecursively();
}
