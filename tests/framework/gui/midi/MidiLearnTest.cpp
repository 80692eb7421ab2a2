/*
 * Tests the MIDI learn panel, which shows the controller mapped to one parameter and can clear
 * that mapping. It also tests the learn mode of widgets, where a click opens the panel in a popup
 * and starts learning on the processor instead of moving the slider. The panel reads the mapper
 * when built and afterwards on a timer, so later changes are awaited with waitFor. The popup box
 * is deleted through the message queue, which is why a panel can outlive its widget. The fixtures
 * give each test a fresh processor in scratch folders.
 */
#include "framework/gui/midi/MidiCCLearnComponent.h"
#include "framework/gui/widgets/Fader.h"
#include "framework/gui/widgets/WidgetFixture.h"

using namespace nv::corvel;

using namespace widget_tests;
using skelda::MidiCCLearnComponent;
using testing_support::waitFor;

TEST (MidiLearnPanelText, ShowsTheControllerOrTwoDashes)
{
    struct Case
    {
        int controller;
        const char* text;
    };

    // -1 stands for no controller and prints as two dashes after an extra space; controllers 0 to
    // 127 print as numbers.
    for (const auto& c : { Case { -1, "CC :  --" }, Case { 0, "CC : 0" }, Case { 7, "CC : 7" }, Case { 127, "CC : 127" } })
        EXPECT_EQ (MidiCCLearnComponent::makeLabelText (c.controller), juce::String (c.text));
}

struct MidiLearnPanelTest : testing::Test
{
    const juce::ScopedJuceInitialiser_GUI gui;
    ScratchFolders folders;
    CorvelProcessor processor;
    // A reference into the processor, so it is valid only as long as the fixture's processor.
    skelda::ParamsMidiMapper& mapper = processor.getMidiMapper();
};

TEST_F (MidiLearnPanelTest, ShowsTheCurrentMappingAtOnce)
{
    MidiCCLearnComponent unmapped (mapper, "width");
    // The constructor reads the mapping at once, with no timer tick needed.
    EXPECT_EQ (unmapped.getLabelText(), "CC :  --");

    mapper.setMapping (7, "dry");
    MidiCCLearnComponent mapped (mapper, "dry");
    EXPECT_EQ (mapped.getLabelText(), "CC : 7");
}

// The label follows on the panel's timer, which a loaded machine (sanitizers, parallel tests) runs late.
TEST_F (MidiLearnPanelTest, FollowsMappingChangesOfItsParameterOnItsTimer)
{
    MidiCCLearnComponent panel (mapper, "width");
    mapper.setMapping (11, "width");
    mapper.setMapping (12, "dry");
    // Both mappings are already set, yet the label keeps its old text until the timer fires; the
    // dry mapping must never reach a panel for width.
    EXPECT_EQ (panel.getLabelText(), "CC :  --") << "the label changes on the timer only";

    EXPECT_TRUE (waitFor ([&] { return panel.getLabelText() == "CC : 11"; })) << panel.getLabelText();

    // A second mapping for the same parameter replaces controller 11 on the label.
    mapper.setMapping (14, "width");
    EXPECT_TRUE (waitFor ([&] { return panel.getLabelText() == "CC : 14"; })) << panel.getLabelText();
}

TEST_F (MidiLearnPanelTest, TheClearButtonRemovesTheMapping)
{
    mapper.setMapping (7, "width");
    MidiCCLearnComponent panel (mapper, "width");
    ASSERT_EQ (panel.getLabelText(), "CC : 7");

    // The second click checks that clearing an already cleared mapping still leaves the controller
    // at -1.
    for (int click = 0; click < 2; ++click)
    {
        panel.getClearButton().triggerClick();
        EXPECT_TRUE (waitFor ([&] { return panel.getLabelText() == "CC :  --"; })) << panel.getLabelText();
        EXPECT_EQ (mapper.getMappedController ("width"), -1);
    }
}

namespace
{
    // Records each learn on or off that the processor announces, in order.
    struct LearnListener : skelda::PluginProcessor::Listener
    {
        void midiLearnChanged (skelda::PluginProcessor*, bool on) override { changes.add (on); }
        juce::Array<bool> changes;
    };
}

struct MidiLearnWidgetTest : WidgetFixture
{
    skelda::Fader& learnModeFader (const juce::String& id)
    {
        // The fixture takes ownership of the fader through add and places it at 20, 40 with a size
        // of 300 by 30.
        auto& fader = add (new skelda::Fader (processor, id, juce::Slider::LinearHorizontal), { 20, 40, 300, 30 });
        // What the editor's learn mode does to every learnable widget.
        fader.setEnabled (false);
        fader.setLearnHighlight (true);
        return fader;
    }

    MidiCCLearnComponent* panelOf (skelda::PluginWidget& w)
    {
        auto* box = w.getMidiLearnPopup();
        return box != nullptr ? findPanel (*box) : nullptr;
    }

    // A depth-first search that returns the first learn panel found, or null. It is static so
    // tests can search the whole window after the widget is gone.
    static MidiCCLearnComponent* findPanel (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* panel = dynamic_cast<MidiCCLearnComponent*> (child))
                return panel;

            if (auto* found = findPanel (*child))
                return found;
        }

        return nullptr;
    }
};

TEST (MidiLearnWidgetTest, AClickInLearnModeOpensThePanelInsteadOfMovingTheSlider)
{
    MidiLearnWidgetTest f;
    f.processor.getMidiMapper().setMapping (7, "width");
    f.processor.setMidiEnabled (false);
    LearnListener learn;
    f.processor.addListener (&learn);
    auto& fader = f.learnModeFader ("width");
    auto& width = f.param ("width");

    // x 250 of 300 lies well toward the slider's top end, so a click that moved the slider would
    // leave the value far above 0.
    f.click (fader.getSlider(), { 250.0f, 15.0f });

    EXPECT_EQ (width.getValue(), 0.0);
    EXPECT_EQ (fader.getSlider().getValue(), 0.0);
    ASSERT_TRUE (fader.isLearnPopupOpen());
    auto* panel = f.panelOf (fader);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getLabelText(), "CC : 7");
    EXPECT_EQ (panel->getWidth(), skelda::PluginWidget::defaultLearnPanelWidth (300));
    EXPECT_EQ (panel->getHeight(), skelda::PluginWidget::defaultLearnPanelHeight (300));
    EXPECT_EQ (f.processor.getLearningParam(), &width);
    // Opening learn switches MIDI on, although it was disabled before the click.
    EXPECT_TRUE (f.processor.isMidiEnabled());
    // Exactly one notification is expected: learning turned on.
    EXPECT_EQ (learn.changes, juce::Array<bool> { true });

    // Closing the last panel ends the learn.
    fader.getMidiLearnPopup()->dismiss();
    // The wait is needed because dismissal finishes through the message queue.
    ASSERT_TRUE (waitFor ([&] { return ! fader.isLearnPopupOpen() && fader.getMidiLearnPopup() == nullptr; })) << "the panel did not close";
    EXPECT_FALSE (fader.isLearnPopupOpen());
    EXPECT_EQ (fader.getMidiLearnPopup(), nullptr);
    EXPECT_EQ (f.processor.getLearningParam(), nullptr);
    EXPECT_EQ (learn.changes, juce::Array<bool> ({ true, false }));
    f.processor.removeListener (&learn);
}

TEST (MidiLearnWidgetTest, WithoutHighlightAClickMovesTheSlider)
{
    MidiLearnWidgetTest f;
    auto& fader = f.add (new skelda::Fader (f.processor, "width", juce::Slider::LinearHorizontal), { 20, 40, 300, 30 });
    f.click (fader.getSlider(), { 250.0f, 15.0f });
    // A value above 50 shows that the click at x 250 did set the parameter.
    EXPECT_GT (f.param ("width").getValue(), 50.0);
    EXPECT_FALSE (fader.isLearnPopupOpen());
    EXPECT_EQ (f.processor.getLearningParam(), nullptr);
}

TEST (MidiLearnWidgetTest, ClosingOrDeletingTheWidgetEndsItsLearn)
{
    for (const bool deleteWidget : { false, true })
    {
        MidiLearnWidgetTest f;
        auto& fader = f.learnModeFader ("dry");
        f.click (fader, { 100.0f, 15.0f });
        ASSERT_TRUE (fader.isLearnPopupOpen());
        ASSERT_EQ (f.processor.getLearningParam(), &f.param ("dry"));

        // Whether the widgets are deleted or the popup is closed, learning must end at once, while
        // the panel itself goes later.
        if (deleteWidget)
            f.widgets.clear();
        else
            fader.closeMidiLearnPopup();

        EXPECT_EQ (f.processor.getLearningParam(), nullptr) << (deleteWidget ? "deleted" : "closed");
        // The box is deleted after it leaves its modal state, through the message queue.
        ASSERT_TRUE (waitFor ([&] { return MidiLearnWidgetTest::findPanel (f.window) == nullptr; })) << (deleteWidget ? "deleted" : "closed");
    }
}

// A host may delete the editor and then the processor in one turn of the message loop. The panel, which JUCE deletes
// later, must have let go of the mapper by then (AddressSanitizer reports a late unregistering as a use after free).
TEST (MidiLearnWidgetTest, AnOpenPanelLetsGoOfTheMapperWhenItsWidgetGoes)
{
    auto f = std::make_unique<MidiLearnWidgetTest>();
    auto& fader = f->learnModeFader ("dry");
    f->click (fader, { 100.0f, 15.0f });
    // A SafePointer turns null when the panel is deleted, so the test can tell whether JUCE has
    // deleted it yet.
    const juce::Component::SafePointer<MidiCCLearnComponent> panel (f->panelOf (fader));
    ASSERT_NE (panel, nullptr);

    f->widgets.clear();
    ASSERT_NE (panel, nullptr) << "JUCE deletes the panel later";
    // isAttached being false means the panel had already let go of the mapper when its widget
    // went.
    EXPECT_FALSE (panel->isAttached());
    f.reset(); // the window, the processor and JUCE itself, before any message is delivered: the panel goes last
}

TEST (MidiLearnWidgetTest, AMidiLearnPanelFollowsALearnedController)
{
    MidiLearnWidgetTest f;
    auto& fader = f.learnModeFader ("width");
    f.click (fader, { 100.0f, 15.0f });
    auto* panel = f.panelOf (fader);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getLabelText(), "CC :  --");

    f.processor.getMidiMapper().setMapping (21, "width");
    EXPECT_TRUE (waitFor ([&] { return panel->getLabelText() == "CC : 21"; })) << panel->getLabelText();
    // The same panel remains after the mapping changes: the label updates in place without the
    // popup being reopened.
    ASSERT_EQ (f.panelOf (fader), panel);
    fader.closeMidiLearnPopup();
    EXPECT_TRUE (waitFor ([&] { return MidiLearnWidgetTest::findPanel (f.window) == nullptr; })) << "the closed panel is gone";
}
