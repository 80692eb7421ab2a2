/*
 * Tests the curve files menu of the curve views. It covers how .curv files in a user folder and a
 * factory folder are listed, how the save window stores the density curve, and how a file loads as
 * one undo step. It also checks that damaged files and unsafe names are refused, and that switch
 * files choose a separate save window. The CurveFilesEditor harness reopens the editor over
 * private folders and drives a view's menu. Menu ids are saveAsId for saving and firstFileId plus
 * an index into getPaths() for each file, so a test rebuilds the menu before it looks up a file's
 * index.
 */
#include "processor/CurveFiles.h"
#include "framework/gui/presets/SavePresetComponent.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

using namespace nv::corvel;

using namespace testing_support;

namespace
{
    using Kind = skelda::PluginWindowsHolder::Kind;

    // Editor harness whose curves come only from folders the tests fill; its helpers all act on
    // the density view unless another view is named.
    struct CurveFilesEditor : EditorHarness
    {
        // Both folders are created between close() and open(), so the reopened editor finds them
        // at start; the empty "Mine" bank is not listed until it holds a file.
        CurveFilesEditor()
        {
            // Reopened with a private system folder, so that factory curves come from the test and not the machine.
            close();
            folders.root.getChildFile ("system/Nuvara/Corvel/curves").createDirectory();
            userCurves().getChildFile ("Mine").createDirectory();
            open();
        }

        // The user curves sit under "data" and the factory curves under "system", both inside the
        // harness's private root; factory entries appear under a "factory/" submenu.
        juce::File userCurves() const { return folders.root.getChildFile ("data/Nuvara/Corvel/curves"); }
        juce::File factoryCurves() const { return folders.root.getChildFile ("system/Nuvara/Corvel/curves"); }

        FreqAxisFunctionComponent& view (CorvelMainComponent::CurveView v = CorvelMainComponent::densityView)
        {
            return editor->getMainComponent().getCurveView (v);
        }

        // Fails the test through EXPECT_NE when the view has no files menu.
        CurveFilesMenu& menu (CorvelMainComponent::CurveView v = CorvelMainComponent::densityView)
        {
            auto* m = view (v).getCurveFilesMenu();
            EXPECT_NE (m, nullptr);
            return *m;
        }

        skelda::SkeldaFunction& density() { return processor.getSpectrumBuilder().getDensityFunction(); }
        juce::UndoManager& undo() { return processor.getUndoManager(); }

        /** The menu as "folder/name=id" lines, depth first. */
        static juce::StringArray describe (const juce::PopupMenu& m, const juce::String& prefix = {})
        {
            juce::StringArray lines;

            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            {
                const auto& item = it.getItem();

                if (item.subMenu != nullptr)
                    lines.addArray (describe (*item.subMenu, prefix + item.text + "/"));
                else if (! item.isSeparator)
                    lines.add (prefix + item.text + "=" + juce::String (item.itemID));
            }

            return lines;
        }

        /** Rebuilds the menu and chooses the entry of this file, as a click on it would. */
        void choose (const juce::File& file, CorvelMainComponent::CurveView v = CorvelMainComponent::densityView)
        {
            // The rebuild comes first so that the index matches the folders as they are now; a
            // file missing from getPaths() stops the test at the ASSERT_GE.
            menu (v).rebuild();
            const auto index = menu (v).getPaths().indexOf (file.getFullPathName());
            ASSERT_GE (index, 0) << file.getFullPathName();
            menu (v).menuItemChosen (CurveFilesMenu::firstFileId + index);
        }

        // Keeps only the two end points, sets their y from the first and last pairs (their x stay
        // where they are), then adds each inner pair. With um null the edit leaves no undo record.
        // Example: {0,0.1},{0.4,0.8},{1,0.3} leaves ends at 0.1 and 0.3 with one point at (0.4,
        // 0.8). The returned points are what later checks compare against.
        juce::Array<skelda::SkeldaFunction::Point> shape (std::initializer_list<std::pair<float, float>> xy, juce::UndoManager* um)
        {
            auto& f = density();

            while (f.getNumPoints() > 2)
                f.removePoint (1, um);

            f.setPointY (0, xy.begin()->second, um);
            f.setPointY (1, (xy.end() - 1)->second, um);

            for (auto it = xy.begin() + 1; it + 1 < xy.end(); ++it)
                f.addPoint (um, it->first, it->second);

            return f.getPoints();
        }

        // Dialog of the density view's save window, which must already have been opened through
        // saveAsId.
        skelda::SavePresetComponent& saveDialog() { return menu().getSaveWindow().getDialog(); }

        /** Types a name into the open save window and presses "save" with the bank selected. */
        void saveAs (const juce::String& name, const juce::File& bank)
        {
            auto& dialog = saveDialog();
            dialog.getBankTree().selectFolder (bank);
            // Selection in the bank tree may land later, so the name is typed only once the chosen
            // folder shows as selected.
            ASSERT_TRUE (waitFor ([&] { return dialog.getBankTree().getSelectedFolder() == bank; }));
            auto* nameEditor = dynamic_cast<juce::TextEditor*> (findChild (dialog, "nameEditor"));
            auto* saveButton = dynamic_cast<juce::Button*> (findChild (dialog, "saveButton"));
            ASSERT_TRUE (nameEditor != nullptr && saveButton != nullptr);
            // Typing and the click reach the dialog through the message queue.
            nameEditor->setText (name, true);
            ASSERT_TRUE (deliverPostedMessages());
            saveButton->triggerClick();
            ASSERT_TRUE (deliverPostedMessages());
        }

        // Copies the resonator frequencies so a test can tell whether a curve change moved the
        // resonators.
        std::vector<float> frequencies()
        {
            const auto s = processor.getSpectrumBuilder().getSpectrum();
            return { s.frequencies.begin(), s.frequencies.end() };
        }
    };

    // Wraps point elements in a document whose root (by default "Corvel") holds one
    // densityFunction; another rootTag gives a file with the wrong root.
    juce::String curveXml (const juce::String& points, const juce::String& rootTag = "Corvel")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootTag + " company=\"Nuvara\" version=\"1.2.1\">"
               + "<densityFunction norm=\"1\" type=\"function\">" + points + "</densityFunction></" + rootTag + ">";
    }

    // Smallest valid curve: end points at x 0 and 1.
    const juce::String twoPoints = "<point x=\"0\" y=\"0.2\" curve=\"0\"/><point x=\"1\" y=\"0.9\" curve=\"0\"/>";
}

// Ids run on across submenus: save as is 1 and files follow from 2, so getPaths()[3] is the entry
// with id 5 (Bank/Deep/C) and getPaths()[5] is id 7, the factory file listed last.
TEST (CurveFiles, EmptyFoldersGiveOnlySaveAsAndNestedFoldersCountIdsAcrossTheTree)
{
    CurveFilesEditor f;
    // With both folders empty, save as is the only entry.
    f.menu().rebuild();
    EXPECT_EQ (CurveFilesEditor::describe (f.menu().getMenu()), juce::StringArray ("save as...=1"));

    // Only .curv files that are not hidden are listed; notes.txt and .hidden.curv must not appear.
    for (const auto* path : { "b.curv", "A.curv", "Bank/B1.curv", "Bank/Deep/C.curv", "Bank/notes.txt", "Bank2/B2.curv", ".hidden.curv" })
    {
        const auto file = f.userCurves().getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (curveXml (twoPoints)));
    }

    // Folders that hold no curve, even nested ones or one holding only text, get no submenu.
    f.userCurves().getChildFile ("Empty/Emptier").createDirectory();
    f.userCurves().getChildFile ("OnlyText").createDirectory();
    f.userCurves().getChildFile ("OnlyText/readme.txt").replaceWithText ("x");
    f.factoryCurves().getChildFile ("Rise.curv").replaceWithText (curveXml (twoPoints));

    f.menu().rebuild();
    EXPECT_EQ (CurveFilesEditor::describe (f.menu().getMenu()),
               juce::StringArray ({ "save as...=1", "A=2", "b=3", "Bank/B1=4", "Bank/Deep/C=5", "Bank2/B2=6", "factory/Rise=7" }));
    EXPECT_EQ (f.menu().getPaths()[3], f.userCurves().getChildFile ("Bank/Deep/C.curv").getFullPathName());
    EXPECT_EQ (f.menu().getPaths()[5], f.factoryCurves().getChildFile ("Rise.curv").getFullPathName());

    // A folder linking back to its parent is listed once, not for ever.
    std::filesystem::create_directory_symlink (f.userCurves().getFullPathName().toStdString(),
                                               f.userCurves().getChildFile ("Bank/Loop").getFullPathName().toStdString());
    // The symlink loops back to the curves root; the count staying at 6 shows the walk lists no
    // file twice and ends.
    f.menu().rebuild();
    EXPECT_EQ (f.menu().getPaths().size(), 6);
}

TEST (CurveFiles, SavedCurveHoldsOneCurveAndIsListedInEveryView)
{
    // The shape is made without undo, so only the save is under test.
    CurveFilesEditor f;
    const auto saved = f.shape ({ { 0.0f, 0.1f }, { 0.4f, 0.8f }, { 1.0f, 0.3f } }, nullptr);

    f.menu().menuItemChosen (CurveFilesMenu::saveAsId);
    auto& window = f.menu().getSaveWindow();
    ASSERT_TRUE (window.isShown());
    EXPECT_EQ (window.getName(), "Corvel - Save Curve");
    // By default the save window is embedded in the main component rather than shown as its own
    // window.
    EXPECT_EQ (window.getParentComponent(), &f.editor->getMainComponent());

    const auto bank = f.userCurves().getChildFile ("Mine");
    f.saveAs ("Bright", bank);
    // A successful save closes the window.
    EXPECT_FALSE (window.isShown());

    const auto file = bank.getChildFile ("Bright.curv");
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Corvel"));
    // The file holds the density function alone, the one child under the "Corvel" root.
    ASSERT_EQ (xml->getNumChildElements(), 1);
    EXPECT_TRUE (xml->getFirstChildElement()->hasTagName ("densityFunction"));
    // Saving leaves the curve in the editor as it was.
    EXPECT_EQ (f.density().getPoints(), saved);

    // All three views read the same folder, so a file saved from one is listed in each.
    for (auto v : { CorvelMainComponent::densityView, CorvelMainComponent::decayView, CorvelMainComponent::gainsView })
    {
        f.menu (v).rebuild();
        EXPECT_EQ (CurveFilesEditor::describe (f.menu (v).getMenu()), juce::StringArray ({ "save as...=1", "Mine/Bright=2" }));
    }
}

TEST (CurveFiles, LoadIsOneUndoStepAndTheResonatorsFollow)
{
    CurveFilesEditor f;
    const auto saved = f.shape ({ { 0.0f, 0.05f }, { 0.3f, 1.0f }, { 0.35f, 0.0f }, { 1.0f, 0.05f } }, nullptr);
    // Saved through the manager directly, bypassing the dialog, so the file exists before the
    // editor's state changes.
    ASSERT_TRUE (f.menu().getManager().savePreset (f.userCurves().getChildFile ("Mine/Peak.curv")).wasOk());
    const auto savedFrequencies = f.frequencies();

    // The user's own edit before the load: one gesture of its own.
    f.undo().clearUndoHistory();
    f.undo().beginNewTransaction ("function change");
    const auto edited = f.shape ({ { 0.0f, 0.5f }, { 0.7f, 0.9f }, { 1.0f, 0.5f } }, &f.undo());
    const auto editedFrequencies = f.frequencies();
    ASSERT_NE (editedFrequencies, savedFrequencies);

    f.choose (f.userCurves().getChildFile ("Mine/Peak.curv"));
    EXPECT_EQ (f.density().getPoints(), saved);
    EXPECT_EQ (f.frequencies(), savedFrequencies);
    // The load is recorded as its own transaction named "load curve", and the resonator
    // frequencies follow the loaded curve.
    EXPECT_EQ (f.undo().getUndoDescription(), "load curve");

    // The curve of another view takes the same file: curves are normalised.
    f.choose (f.userCurves().getChildFile ("Mine/Peak.curv"), CorvelMainComponent::gainsView);
    EXPECT_EQ (f.processor.getSpectrumBuilder().getAmplitudeFunction().getPoints(), saved);
    ASSERT_TRUE (f.undo().undo());

    // The second undo reverts the density load, bringing back both the edited points and the
    // frequencies they gave.
    ASSERT_TRUE (f.undo().undo());
    EXPECT_EQ (f.density().getPoints(), edited);
    EXPECT_EQ (f.frequencies(), editedFrequencies);

    ASSERT_TRUE (f.undo().redo());
    EXPECT_EQ (f.density().getPoints(), saved);
}

TEST (CurveFiles, DamagedOrHostileFilesAreRefusedWithAMessageAndTheCurveStays)
{
    CurveFilesEditor f;
    const auto bank = f.userCurves().getChildFile ("Bad");
    bank.createDirectory();

    juce::String manyPoints;

    // Writes maxPoints + 1 points with x spread evenly from 0 to 1: one more than the limit.
    for (int i = 0; i <= CurveFiles::maxPoints; ++i)
        manyPoints << "<point x=\"" << juce::String ((double) i / CurveFiles::maxPoints) << "\" y=\"0.5\" curve=\"0\"/>";

    // A real preset from the source tree: well-formed, but not a curve file.
    const auto presetFile = juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/init.nvpreset");
    ASSERT_TRUE (presetFile.existsAsFile());

    using Writer = std::function<void (const juce::File&)>;
    // Turns fixed text into a writer, so each case is a name paired with a function that makes its
    // file.
    const auto text = [] (juce::String content) -> Writer { return [content] (const juce::File& file) { ASSERT_TRUE (file.replaceWithText (content)); }; };

    const std::vector<std::pair<const char*, Writer>> cases {
        { "not xml", text ("this is < not xml") },
        { "empty", text ({}) },
        { "wrong root", text (curveXml (twoPoints, "Other")) },
        { "no curve", text ("<Corvel company=\"Nuvara\"><nothing/></Corvel>") },
        { "nan", text (curveXml ("<point x=\"0\" y=\"nan\"/><point x=\"1\" y=\"0.5\"/>")) },
        { "infinite", text (curveXml ("<point x=\"0\" y=\"inf\"/><point x=\"1\" y=\"0.5\"/>")) },
        { "huge", text (curveXml ("<point x=\"0\" y=\"1e30\"/><point x=\"1\" y=\"0.5\"/>")) },
        { "beyond float", text (curveXml ("<point x=\"0\" y=\"0.5\"/><point x=\"1e300\" y=\"0.5\"/>")) },
        { "outside the axis", text (curveXml ("<point x=\"-2\" y=\"0.5\"/><point x=\"1\" y=\"0.5\"/>")) },
        { "garbage number", text (curveXml ("<point x=\"0\" y=\"0.5abc\"/><point x=\"1\" y=\"0.5\"/>")) },
        { "one point", text (curveXml ("<point x=\"0.5\" y=\"0.5\"/>")) },
        { "end points missing", text (curveXml ("<point x=\"0.2\" y=\"0.5\"/><point x=\"0.8\" y=\"0.5\"/>")) },
        { "too many points", text (curveXml (manyPoints)) },
        { "a preset", [&] (const juce::File& file) { ASSERT_TRUE (presetFile.copyFileTo (file)); } },
        { "fifo", [] (const juce::File& file) { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0); } },
        { "link to zero", [] (const juce::File& file) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true)); } },
        { "100 MB", [] (const juce::File& file) {
             ASSERT_TRUE (file.replaceWithText (curveXml (twoPoints)));
             // Grows the valid file to 100 MiB (100 << 20 bytes), so only its size is wrong.
             std::filesystem::resize_file (file.getFullPathName().toStdString(), 100u << 20);
         } },
        { "deleted after listing", text (curveXml (twoPoints)) },
    };

    // Set without undo, so the check on canUndo() below sees only what a refused load might add.
    const auto before = f.shape ({ { 0.0f, 0.3f }, { 0.5f, 0.6f }, { 1.0f, 0.3f } }, nullptr);
    auto& holder = f.editor->getWindowsHolder();

    // Each case is written as "<name>.curv" in the Bad bank, listed, chosen and then removed, so
    // the next case sees no file from the one before.
    for (const auto& [name, write] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = bank.getChildFile (juce::String (name) + ".curv");
        write (file);
        f.menu().rebuild();
        const auto index = f.menu().getPaths().indexOf (file.getFullPathName());
        ASSERT_GE (index, 0);

        // This file is removed after it is listed and before it is chosen.
        if (juce::String (name) == "deleted after listing")
            file.deleteFile();

        // The message window is hidden and the history cleared first, so what is seen afterwards
        // comes from this load.
        holder.getWindow (Kind::message).setVisible (false);
        f.undo().clearUndoHistory();
        f.menu().menuItemChosen (CurveFilesMenu::firstFileId + index);

        EXPECT_TRUE (holder.getWindow (Kind::message).isShown());
        // The file is named after its case, so this checks that the message names the file.
        EXPECT_TRUE (holder.getLastMessage().contains (name)) << holder.getLastMessage();
        EXPECT_EQ (f.density().getPoints(), before);
        EXPECT_FALSE (f.undo().canUndo());
        // Also removes the fifo and the link, which the next rebuild would otherwise list.
        file.deleteFile();
    }
}

TEST (CurveFiles, HostileNamesAreRefusedAndNothingIsWrittenOutsideTheCurvesFolder)
{
    CurveFilesEditor f;
    const auto bank = f.userCurves().getChildFile ("Mine");
    // Counts every file and folder under "data", recursively, so a write anywhere in the user area
    // shows up.
    const auto filesUnderRoot = [&] { return f.folders.root.getChildFile ("data").findChildFiles (juce::File::findFilesAndDirectories, true).size(); };

    for (const auto* name : { "../../../escaped", "a/b", "..", ".hidden", "bad\tname", "   " })
    {
        SCOPED_TRACE (name);
        f.menu().menuItemChosen (CurveFilesMenu::saveAsId);
        const auto count = filesUnderRoot();
        f.saveAs (name, bank);

        // Each name is refused with a message in the dialog, and nothing is created.
        EXPECT_EQ (f.saveDialog().getState(), skelda::SavePresetComponent::messageState);
        EXPECT_EQ (filesUnderRoot(), count);
        // Hides the window so the next name starts from a fresh save as.
        f.menu().getSaveWindow().setVisible (false);
    }

    EXPECT_TRUE (bank.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_FALSE (bank.getChildFile ("../../../escaped.curv").exists());
}

TEST (CurveFiles, SaveWindowIsEmbeddedUnlessTheSwitchesAskForASeparateOne)
{
    const testing_support::PrivateFolders folders;
    const auto switches = folders.root.getChildFile ("switches");
    switches.createDirectory();

    // Each row gives forceWindows1 present, forceWindows0 present, and the expected result: a
    // separate window only when forceWindows1 is present and forceWindows0 is not.
    for (const auto& [one, zero, separate] : { std::tuple { false, false, false }, std::tuple { true, false, true },
                                               std::tuple { true, true, false }, std::tuple { false, true, false } })
    {
        for (const auto& [fileName, present] : { std::pair { "forceWindows1.txt", one }, std::pair { "forceWindows0.txt", zero } })
            present ? (void) switches.getChildFile (fileName).create() : (void) switches.getChildFile (fileName).deleteFile();

        EXPECT_EQ (CurveFiles::wantsSeparateSaveWindow (switches), separate) << one << zero;
    }
}
