/*
 * Tests PresetFileManager against files: what a scan lists, what loadPresetFile accepts, the exact
 * text of a saved preset, refused names and places, a write cut short, undo of loads, the dirty
 * state, the preset reference stored in plugin state, the recent list and the default preset. Each
 * test writes files into a PresetMachine, opens a manager and checks its lists, the gain value,
 * isDirty and the Recorder log. ScopedFileSizeLimit uses POSIX resource limits to make a write
 * fail part-way, and MappingManager gives a second PresetStateManager so two managers can share
 * one state element.
 */
#include "framework/state/PresetFileManagerFixture.h"

#include <csignal>
#include <sys/resource.h>

using namespace presets_test;

TEST_F (PresetFiles, ScansListValidPresetsInNaturalOrderAndLoadsAcceptOtherExtensions)
{
    writePreset (factory ("Bank/b10.nvpreset"), 1.0);
    writePreset (factory ("Bank/B2.nvpreset"), 2.0);
    writePreset (factory ("a.nvpreset"), 3.0);
    // A different root tag marks a preset of another plugin, which must be neither listed nor
    // loaded.
    writePreset (factory ("Foreign.nvpreset"), 4.0, "OtherPlugin");
    writePreset (factory (".hidden.nvpreset"), 5.0);
    // A preset inside a hidden folder, which the scan must skip.
    writePreset (factory ("Bank/.folder/x.nvpreset"), 5.0);
    writePreset (factory ("Loose.txt"), 6.0);
    // Cut off inside an attribute, so it is not valid XML.
    factory ("broken.nvpreset").replaceWithText ("<Corvel><PARAMS gain=");
    factory ("Unrelated.txt").replaceWithText ("<Corvel><other/></Corvel>");
    writePreset (user ("Mine/u.nvpreset"), 7.0);

    auto& m = open();
    // Natural order ignoring case: "a" comes first, then B2 before b10 because 2 is less than 10;
    // hidden, foreign, broken and .txt files are left out.
    EXPECT_EQ (m.getFactoryPresets(), paths ({ factory ("a.nvpreset"), factory ("Bank/B2.nvpreset"), factory ("Bank/b10.nvpreset") }));
    EXPECT_TRUE (m.getDesignerPresets().isEmpty());
    EXPECT_EQ (m.getUserPresets(), paths ({ user ("Mine/u.nvpreset") }));

    struct Case
    {
        const char* file;
        bool loads;
    };

    // A valid preset loads whatever its extension; hidden, foreign, broken or missing files, a
    // folder and XML without PARAMS are refused.
    for (const auto& c : { Case { "Loose.txt", true },
                           Case { "Foreign.nvpreset", false },
                           Case { "Unrelated.txt", false },
                           Case { "broken.nvpreset", false },
                           Case { ".hidden.nvpreset", false },
                           Case { "Bank", false },
                           Case { "missing.nvpreset", false } })
    {
        SCOPED_TRACE (c.file);
        // Reset before each pass so a refused load shows as gain still 50, and a loaded one as
        // Loose.txt's 6.
        machine.setGain (50.0);
        EXPECT_EQ (m.loadPresetFile (factory (c.file), nullptr), c.loads);
        EXPECT_EQ (m.getCurrentPreset() == factory (c.file).getFullPathName(), c.loads);
        EXPECT_EQ (machine.gain(), c.loads ? 6.0 : 50.0);
    }
}

TEST_F (PresetFiles, SavedFileCarriesTheHeaderAttributesAndContentWithCrLfLines)
{
    auto& m = open();
    machine.setGain (12.5);
    m.setAuthor ("Ana");
    m.setDescription ("Bright & wide");
    machine.recorder.log.clear();

    const auto file = user ("Bank/A.nvpreset");
    ASSERT_TRUE (m.savePresetAs (file.getParentDirectory(), "A").wasOk());

    const auto text = file.loadFileAsString();
    // The declaration is followed by an empty line, and the root carries company, version, author
    // and description in that order with "&" escaped.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<Corvel company=\"Nuvara\" version=\"1.2.1\" author=\"Ana\" description=\"Bright &amp; wide\">\r\n"))
        << text;
    EXPECT_TRUE (text.contains ("<PARAMS gain=\"12.5\"/>"));
    // The state reference written into plugin state never goes into a preset file.
    EXPECT_FALSE (text.contains ("lastPreset"));
    // With every CRLF removed no '\n' is left, so every line ends in CRLF.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);

    EXPECT_EQ (m.getCurrentPreset(), file.getFullPathName());
    EXPECT_EQ (m.getUserPresets(), paths ({ file }));
    EXPECT_FALSE (m.isDirty());
    EXPECT_TRUE (machine.recorder.saw ("saved:A"));
    // Saving also makes the new file current, so listeners get both notices.
    EXPECT_TRUE (machine.recorder.saw ("loaded:A"));
}

TEST_F (PresetFiles, SavingTheSameNameTwiceOverwritesAndKeepsOneRecentEntry)
{
    writePreset (factory ("F.nvpreset"), 1.0);
    auto& m = open();
    const auto file = user ("Bank/A.nvpreset");

    machine.setGain (10.0);
    ASSERT_TRUE (m.savePreset (file).wasOk());
    ASSERT_TRUE (m.loadPresetFile (factory ("F.nvpreset"), nullptr));
    machine.setGain (20.0);
    ASSERT_TRUE (m.isDirty());
    ASSERT_TRUE (m.savePreset (file).wasOk());

    EXPECT_EQ (juce::XmlDocument::parse (file)->getChildByName ("PARAMS")->getDoubleAttribute ("gain"), 20.0);
    // Save A, load F, save A again: A moves back to the front, giving A then F with no second
    // entry for A.
    EXPECT_EQ (m.getRecentPresets(), paths ({ file, factory ("F.nvpreset") }));
    EXPECT_EQ (m.getCurrentPreset(), file.getFullPathName());
    EXPECT_FALSE (m.isDirty());
}

TEST_F (PresetFiles, NamesAndPlacesOutsideTheUserFolderAreRefusedWithAMessage)
{
    writePreset (user ("Bank/Keep.nvpreset"), 1.0);
    auto& m = open();
    const auto bank = user ("Bank");
    // Every file and folder below the root is counted, so the end of the test can show that
    // nothing was created.
    const auto before = machine.root.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    machine.recorder.log.clear();

    // Empty or blank names, path separators of either kind, parent references, a leading dot and a
    // line break are all refused, both for saving and for renaming.
    for (const auto* name : { "", "   ", "a/b", "..\\up", "..", "../../escape", ".hidden", "two\nlines" })
    {
        SCOPED_TRACE (name);
        const auto saved = m.savePresetAs (bank, name);
        EXPECT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().isNotEmpty());

        const auto renamed = m.renamePreset (bank.getChildFile ("Keep.nvpreset"), name);
        EXPECT_TRUE (renamed.failed());
        EXPECT_TRUE (renamed.getErrorMessage().isNotEmpty());
    }

    // A path that climbs out of the user folder, one inside a hidden folder, one in the factory
    // folder and one with the wrong extension are all refused.
    for (const auto& file : { bank.getChildFile ("../../escape.nvpreset"),
                              bank.getChildFile (".secret/x.nvpreset"),
                              factory ("Bank/F.nvpreset"),
                              bank.getChildFile ("wrong.txt") })
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto saved = m.savePreset (file);
        EXPECT_TRUE (saved.failed());
        EXPECT_TRUE (saved.getErrorMessage().isNotEmpty());
    }

    EXPECT_EQ (machine.root.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    EXPECT_TRUE (bank.getChildFile ("Keep.nvpreset").existsAsFile());
    EXPECT_EQ (m.getUserPresets(), paths ({ bank.getChildFile ("Keep.nvpreset") }));
    // Refused calls notify no listener.
    EXPECT_TRUE (machine.recorder.log.isEmpty()) << machine.recorder.log.joinIntoString (" ");
}

namespace
{
    /** Lets files of this process grow only to a few bytes, turning the excess into a failed write. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            // Keep the current limits so the destructor can put them back.
            getrlimit (RLIMIT_FSIZE, &previous);
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending
            // the process, which is the default action for that signal.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            // Lowers only the soft limit and leaves the hard maximum as it was.
            rlimit limit { bytes, previous.rlim_max };
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            // Limit and signal handler are restored in the reverse order of setting them.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };
} // namespace

TEST_F (PresetFiles, AWriteFailingHalfWayLeavesTheOldFileAndTheManagerAsTheyWere)
{
    auto& m = open();
    const auto file = user ("Bank/A.nvpreset");
    machine.setGain (10.0);
    ASSERT_TRUE (m.savePreset (file).wasOk());
    const auto oldText = file.loadFileAsString();

    machine.setGain (20.0);
    // 17 characters times 4000 gives 68000 bytes of description, well beyond the 4096-byte limit
    // below.
    m.setDescription (juce::String::repeatedString ("long description ", 4000));
    machine.recorder.log.clear();

    juce::Result saved = juce::Result::ok();
    {
        // The limit holds only around this save; the first save above was small and ran unlimited.
        const ScopedFileSizeLimit limit (4096);
        saved = m.savePreset (file);
    }

    EXPECT_TRUE (saved.failed());
    // The error message names the file that could not be written.
    EXPECT_TRUE (saved.getErrorMessage().contains (file.getFullPathName()));
    EXPECT_EQ (file.loadFileAsString(), oldText);
    // Still one file in the folder: the failed write left no partial file beside the old one.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    EXPECT_TRUE (m.isDirty());
    EXPECT_EQ (m.getCurrentPreset(), file.getFullPathName());
    EXPECT_FALSE (machine.recorder.saw ("saved:A"));
}

TEST_F (PresetFiles, ReloadingTheCurrentPresetDoesNothingUnlessDirtyAndThenIsUndoable)
{
    writePreset (factory ("A.nvpreset"), 10.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), nullptr));
    machine.recorder.log.clear();

    // Reloading a clean current preset succeeds but sends no notice and records nothing to undo.
    EXPECT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), &machine.undo));
    EXPECT_TRUE (machine.recorder.log.isEmpty());
    EXPECT_FALSE (machine.undo.canUndo());

    machine.setGain (77.0);
    ASSERT_TRUE (m.isDirty());
    // With unsaved changes the reload brings back the file's 10 and can be undone.
    EXPECT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), &machine.undo));
    EXPECT_EQ (machine.gain(), 10.0);
    EXPECT_FALSE (m.isDirty());

    ASSERT_TRUE (machine.undo.undo());
    // Undo brings back the edited 77, with the same preset current and dirty again.
    EXPECT_EQ (machine.gain(), 77.0);
    EXPECT_EQ (m.getCurrentPreset(), factory ("A.nvpreset").getFullPathName());
    EXPECT_TRUE (m.isDirty());
}

TEST_F (PresetFiles, UndoingALoadReturnsToThePreviousPresetAndRedoComesBack)
{
    writePreset (factory ("A.nvpreset"), 10.0);
    writePreset (user ("Bank/B.nvpreset"), 20.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), nullptr));

    ASSERT_TRUE (m.loadPresetFile (user ("Bank/B.nvpreset"), &machine.undo));
    EXPECT_EQ (machine.gain(), 20.0);

    ASSERT_TRUE (machine.undo.undo());
    // Undo gives back the previous preset as well as its values, and clean, since A was loaded
    // unchanged.
    EXPECT_EQ (m.getCurrentPreset(), factory ("A.nvpreset").getFullPathName());
    EXPECT_EQ (machine.gain(), 10.0);
    EXPECT_FALSE (m.isDirty());

    ASSERT_TRUE (machine.undo.redo());
    EXPECT_EQ (m.getCurrentPreset(), user ("Bank/B.nvpreset").getFullPathName());
    EXPECT_EQ (machine.gain(), 20.0);
}

// Dirty means unlike the preset's own values, however the settings got back to them: undone, or set back by hand.
// Settings from no file stay dirty.
TEST_F (PresetFiles, SettingsBackAtThePresetsValuesAreCleanAgain)
{
    writePreset (factory ("A.nvpreset"), 10.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), nullptr));
    auto& gain = *machine.params.getParam ("gain");
    // Each edit opens its own transaction, so one undo step takes back exactly one value.
    const auto edit = [&] (double value) {
        machine.undo.beginNewTransaction();
        gain.setValue (skelda::Param::fromEditor, &machine.undo, value);
    };
    // The manager compares when the undo manager's notice arrives, through the message queue.
    const auto deliverNotices = [] {
        // The marker is queued behind any notices already posted, so once it has run they have run
        // too; the loop gives up after 500 rounds of 10 ms.
        const auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        for (int i = 0; i < 500 && ! *delivered; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return *delivered;
    };

    // Gain goes 10, 20, 30; one undo gives 20, still dirty; a second gives 10, clean.
    edit (20.0);
    edit (30.0);
    ASSERT_TRUE (machine.undo.undo());
    ASSERT_TRUE (deliverNotices());
    EXPECT_TRUE (m.isDirty()) << "20 is not the preset's";
    ASSERT_TRUE (machine.undo.undo());
    ASSERT_TRUE (deliverNotices());
    EXPECT_FALSE (m.isDirty());

    // Reaching 10 again by editing, not by undo, is clean as well.
    edit (15.0);
    edit (10.0);
    ASSERT_TRUE (deliverNotices());
    EXPECT_FALSE (m.isDirty());

    // Named unsaved settings have no file to compare with, so they stay dirty even when gain is
    // back at 10.
    m.nameUnsavedSettings ("Pasted");
    edit (12.0);
    edit (10.0);
    ASSERT_TRUE (deliverNotices());
    EXPECT_TRUE (m.isDirty());
}

TEST_F (PresetFiles, UnsavedSettingsShowTheirNameDirtyAndUndoAsOneStepToThePresetBefore)
{
    writePreset (factory ("A.nvpreset"), 10.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), nullptr));

    // The made state carries a reference to A, as a state taken from the live one does: it must not make A current.
    juce::XmlElement made ("state");
    m.saveStateToXml (made);
    made.getChildByName ("PARAMS")->setAttribute ("gain", 30.0);
    machine.recorder.log.clear();

    // The state comes in under the name "Glass" with its own undo description, and makes no file
    // current, even though it carries A's reference.
    m.loadUnsavedState (made, "Glass", &machine.undo, "fit to recording");
    EXPECT_EQ (machine.gain(), 30.0);
    EXPECT_EQ (m.getCurrentPreset(), "");
    EXPECT_TRUE (m.isDirty());
    EXPECT_TRUE (machine.recorder.saw ("loaded:Glass")) << machine.recorder.log.joinIntoString (" ");
    EXPECT_EQ (machine.undo.getUndoDescription(), "fit to recording");

    // Load and changes are undone as one step back to A; nothing earlier remains, since A itself
    // was loaded without undo.
    ASSERT_TRUE (machine.undo.undo());
    EXPECT_EQ (machine.gain(), 10.0);
    EXPECT_EQ (m.getCurrentPreset(), factory ("A.nvpreset").getFullPathName());
    EXPECT_FALSE (m.isDirty());
    EXPECT_FALSE (machine.undo.canUndo());

    ASSERT_TRUE (machine.undo.redo());
    EXPECT_EQ (machine.gain(), 30.0);
    EXPECT_EQ (m.getCurrentPreset(), "");
}

TEST_F (PresetFiles, SavedStateNamesItsPresetAndRestoresItWithTheStoredValuesOnTop)
{
    writePreset (factory ("Bank/A.nvpreset"), 10.0);
    writePreset (user ("Mine/U.nvpreset"), 30.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("Bank/A.nvpreset"), nullptr));
    machine.setGain (20.0);

    juce::XmlElement state ("Corvel");
    m.saveStateToXml (state);
    const auto* reference = state.getChildByName ("lastPreset");
    ASSERT_NE (reference, nullptr);
    EXPECT_EQ (reference->getStringAttribute ("root"), "FACTORY");
    EXPECT_EQ (reference->getStringAttribute ("path"), "Bank/A.nvpreset");
    // Marked dirty because gain 20 differs from A's 10.
    EXPECT_EQ (reference->getStringAttribute ("dirty"), "1");

    struct Case
    {
        const char* name;
        const char* root;
        const char* path;
        bool dirty;
        juce::File expectedCurrent;
        bool expectedDirty;
    };

    const auto u = user ("Mine/U.nvpreset");
    const auto a = factory ("Bank/A.nvpreset");

    // Only the reference that stays inside a known root and names an existing file makes A
    // current, with the stored dirty flag; climbing out, an absolute path, an unknown root or a
    // missing file leave U current and dirty.
    for (const auto& c : { Case { "stored reference", "FACTORY", "Bank/A.nvpreset", true, a, true },
                           Case { "clean reference", "FACTORY", "Bank/A.nvpreset", false, a, false },
                           Case { "climbs out of its root", "USER", "../../../../system/Nuvara/Corvel/presets/Bank/A.nvpreset", false, u, true },
                           Case { "absolute path", "FACTORY", "/etc/hostname", false, u, true },
                           Case { "unknown root", "SYSTEM", "Bank/A.nvpreset", false, u, true },
                           Case { "missing file", "FACTORY", "Bank/Gone.nvpreset", false, u, true } })
    {
        SCOPED_TRACE (c.name);
        // Loads U first in every pass, so a refused reference shows as U still current.
        ASSERT_TRUE (m.loadPresetFile (u, nullptr));
        auto* ref = state.getChildByName ("lastPreset");
        ref->setAttribute ("root", c.root);
        ref->setAttribute ("path", c.path);
        ref->setAttribute ("dirty", c.dirty ? 1 : 0);

        m.loadFromXml (state, {});
        EXPECT_EQ (m.getCurrentPreset(), c.expectedCurrent.getFullPathName());
        // The stored parameters are applied whatever becomes of the reference.
        EXPECT_EQ (machine.gain(), 20.0);
        EXPECT_EQ (m.isDirty(), c.expectedDirty);
    }
}

TEST_F (PresetFiles, LegacyWindowsReferencesMapOntoThisMachinesFolders)
{
    writePreset (factory ("Bank/A.nvpreset"), 10.0);
    writePreset (user ("Mine/U.nvpreset"), 30.0);
    auto& m = open();

    struct Case
    {
        const char* windowsPath;
        juce::File expected;
    };

    // The Windows path is matched by the part below Nuvara\Corvel\presets: ProgramData maps to the
    // factory folder and the roaming profile to the user folder.
    for (const auto& c : { Case { R"(C:\ProgramData\Nuvara\Corvel\presets\Bank\A.nvpreset)", factory ("Bank/A.nvpreset") },
                           Case { R"(C:\Users\ana\AppData\Roaming\Nuvara\Corvel\presets\Mine\U.nvpreset)", user ("Mine/U.nvpreset") } })
    {
        SCOPED_TRACE (c.windowsPath);
        // A reference in the older element form, with the path in its "preset" attribute.
        const auto state = juce::parseXML ("<Corvel><PARAMS gain=\"42\"/><PARAMSLastLoadedPreset dirty=\"1\"/></Corvel>");
        state->getChildByName ("PARAMSLastLoadedPreset")->setAttribute ("preset", c.windowsPath);

        m.loadFromXml (*state, {});
        EXPECT_EQ (m.getCurrentPreset(), c.expected.getFullPathName());
        EXPECT_EQ (machine.gain(), 42.0);
        EXPECT_TRUE (m.isDirty());
    }
}

TEST_F (PresetFiles, ContentWithoutAFileTakesAuthorButKeepsTheCurrentPresetDirty)
{
    writePreset (factory ("A.nvpreset"), 10.0);
    auto& m = open();
    ASSERT_TRUE (m.loadPresetFile (factory ("A.nvpreset"), nullptr));

    // The author comes from the root element and the description from the PARAMS element; with no
    // reference the current preset stays, marked dirty.
    m.loadFromXml (*juce::parseXML ("<Corvel author=\"Bo\"><PARAMS gain=\"5\" description=\"soft\"/></Corvel>"), {});
    EXPECT_EQ (machine.gain(), 5.0);
    EXPECT_EQ (m.getAuthor(), "Bo");
    EXPECT_EQ (m.getDescription(), "soft");
    EXPECT_EQ (m.getCurrentPreset(), factory ("A.nvpreset").getFullPathName());
    EXPECT_TRUE (m.isDirty());

    const auto before = machine.recorder.log;
    // A state with neither parameters nor reference changes nothing and notifies nobody.
    m.loadFromXml (*juce::parseXML ("<Corvel><unrelated/></Corvel>"), {});
    EXPECT_EQ (machine.recorder.log, before);
}

TEST_F (PresetFiles, RecentListIsBoundedUniqueAndSharedThroughThePreferences)
{
    // Presets P0 to P11 with gain equal to their number; natural order makes factory index i the
    // file Pi.
    for (int i = 0; i < 12; ++i)
        writePreset (factory (("P" + juce::String (i) + ".nvpreset").toRawUTF8()), i);

    auto& m = open();

    // Twelve loads and then P3 again: the list holds ten entries, newest first; P3 moves to the
    // front, P0 and P1 drop off, so the order is P3, P11 down to P4, then P2.
    for (int i : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 3 })
        ASSERT_TRUE (m.loadPresetFile (juce::File (m.getFactoryPresets()[i]), nullptr));

    auto expected = paths ({ factory ("P3.nvpreset") });
    for (int i = 11; i >= 4; --i)
        expected.add (factory (("P" + juce::String (i) + ".nvpreset").toRawUTF8()).getFullPathName());
    expected.add (factory ("P2.nvpreset").getFullPathName());

    EXPECT_EQ (m.getRecentPresets(), expected);

    // A second manager on the same preferences reads the same list.
    PresetFileManager other (machine.options, machine.params, nullptr, *machine.preferences);
    EXPECT_EQ (other.getRecentPresets(), expected);
}

TEST_F (PresetFiles, DefaultPresetLoadsOnceAskedAndIsAnnouncedToListeners)
{
    writePreset (user ("Bank/D.nvpreset"), 33.0);
    // A temporary manager records the default preset in the preferences; the next open() replaces
    // it.
    open().setDefaultPreset (user ("Bank/D.nvpreset"));
    // Gain differs from D's 33, so a load of D would show.
    machine.setGain (0.0);
    machine.recorder.log.clear();

    auto& m = open();
    EXPECT_EQ (machine.gain(), 0.0) << "managers added after construction must not miss the default preset";
    m.loadDefaultPreset();
    EXPECT_EQ (m.getDefaultPreset(), user ("Bank/D.nvpreset").getFullPathName());
    EXPECT_EQ (m.getCurrentPreset(), user ("Bank/D.nvpreset").getFullPathName());
    EXPECT_EQ (machine.gain(), 33.0);
    EXPECT_FALSE (m.isDirty());
    EXPECT_TRUE (machine.recorder.log.contains ("loaded:D")) << machine.recorder.log.joinIntoString ("|").toStdString();
    EXPECT_EQ (machine.recorder.log.strings.getLast(), "dirty:0") << "listeners are left with a clean preset";
}

namespace
{
    /** Stands in for the MIDI mapping: one controller number in a "MIDImapping" element. */
    struct MappingManager : skelda::PresetStateManager
    {
        // Its state lives in an element named "MIDImapping".
        MappingManager()
            : PresetStateManager ("MIDImapping", {})
        {
        }
        void writeState (juce::XmlElement& e) override { e.setAttribute ("gain", controller); }
        void readState (const juce::XmlElement& e) override { controller = e.getIntAttribute ("gain"); }
        int controller = 0;
    };
} // namespace

TEST_F (PresetFiles, PresetsAndMidiPresetsEachFindTheirOwnReferenceInOneState)
{
    writePreset (factory ("A.nvpreset"), 10.0);
    writePreset (factory ("B.nvpreset"), 20.0);
    // A second set of options with its own user folder for MIDI files and no designers' folder.
    auto midiOptions = PresetFileManager::makeOptions ("Corvel", "1.2.1", "midi", {}, "midi");
    const auto midiFile = [&midiOptions] (const char* name) { return midiOptions.userRoot.getChildFile (name); };
    juce::XmlElement mapping ("Corvel");
    mapping.createNewChildElement ("MIDImapping")->setAttribute ("gain", 7);
    midiFile ("Ctl/M.nvpreset").getParentDirectory().createDirectory();
    // Both files hold the same mapping, with 7 in its "gain" attribute.
    ASSERT_TRUE (mapping.writeTo (midiFile ("Ctl/M.nvpreset")));
    ASSERT_TRUE (mapping.writeTo (midiFile ("Ctl/N.nvpreset")));

    auto& presets = open();
    MappingManager mapper;
    PresetFileManager midi (midiOptions, mapper, nullptr, *machine.preferences);

    struct Case
    {
        const char* name;
        bool presetCurrent, midiCurrent;
    };

    for (const auto& c : { Case { "both current", true, true }, Case { "only MIDI current", false, true }, Case { "only preset current", true, false } })
    {
        SCOPED_TRACE (c.name);
        // New managers with no current preset, so a state saved from one of them carries no
        // reference for that side.
        PresetFileManager freshPresets (machine.options, machine.params, nullptr, *machine.preferences);
        PresetFileManager freshMidi (midiOptions, mapper, nullptr, *machine.preferences);
        auto& p = c.presetCurrent ? presets : freshPresets;
        auto& m = c.midiCurrent ? midi : freshMidi;
        // The live managers start each pass at A and M.
        ASSERT_TRUE (presets.loadPresetFile (factory ("A.nvpreset"), nullptr));
        ASSERT_TRUE (midi.loadPresetFile (midiFile ("Ctl/M.nvpreset"), nullptr));

        juce::XmlElement state ("Corvel");
        // Both managers write into one state element; each reads back only its own reference.
        p.saveStateToXml (state);
        m.saveStateToXml (state);

        // Move both managers away before restoring the state.
        ASSERT_TRUE (presets.loadPresetFile (factory ("B.nvpreset"), nullptr));
        ASSERT_TRUE (midi.loadPresetFile (midiFile ("Ctl/N.nvpreset"), nullptr));
        presets.loadFromXml (state, {});
        midi.loadFromXml (state, {});

        // A manager whose reference was in the state returns to A or M; one without a reference
        // keeps B or N.
        EXPECT_EQ (presets.getCurrentPreset(), factory (c.presetCurrent ? "A.nvpreset" : "B.nvpreset").getFullPathName());
        EXPECT_EQ (midi.getCurrentPreset(), midiFile (c.midiCurrent ? "Ctl/M.nvpreset" : "Ctl/N.nvpreset").getFullPathName());
        // Both files carry 7, so this checks that the mapping content reached mapper, not which
        // file became current.
        EXPECT_EQ (mapper.controller, 7);
    }
}
