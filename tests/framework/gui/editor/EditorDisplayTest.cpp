#include "framework/gui/editor/SystemClipboardAccess.h"
#include "support/gui/EditorHarness.h"

using namespace nv::corvel;

using namespace testing_support;

// The whole state travels through the X clipboard from one instance to another, as copy and paste in the header do.
TEST (EditorDisplay, TheStateTravelsThroughTheSystemClipboard)
{
    EditorHarness h;
    h.processor.getParams().masterDecay->setValue (skelda::Param::fromHost, nullptr, 7.5);
    skelda::StateClipboard (h.processor.getPresetManager(), h.processor.getStateRootTag(), std::make_unique<skelda::SystemClipboardAccess>()).copy();
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("masterDecay"));

    CorvelProcessor other;
    skelda::StateClipboard paste (other.getPresetManager(), other.getStateRootTag(), std::make_unique<skelda::SystemClipboardAccess>());
    ASSERT_TRUE (paste.paste());
    EXPECT_NEAR (other.getParams().masterDecay->getValue(), 7.5, 1e-6);
}

// A menu left open when the user switches to another application closes, as the host's own menus do.
TEST (EditorDisplay, AnOpenMenuClosesWhenTheHostGoesToTheBackground)
{
    EditorHarness h;
    bool active = true;
    h.editor->getMoveDetector().isApplicationActive = [&] { return active; };
    h.editor->getMoveDetector().poll();

    // JUCE closes a menu at once while none of the process's windows has the focus. The window can take it only once
    // it is mapped, which a loaded machine does late.
    auto* peer = h.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto focused = [peer] {
        if (! peer->isFocused())
            peer->grabFocus();

        return peer->isFocused() && juce::Process::isForegroundProcess();
    };
    ASSERT_TRUE (waitFor (focused)) << "the editor's window did not take the focus";

    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    int result = -1;
    // A plug-in's menus open inside its editor, or on the desktop where the host allows it.
    const auto countWindows = [&] { return juce::Desktop::getInstance().getNumComponents() + h.editor->getNumChildComponents(); };
    const auto windowsBefore = countWindows();
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&h.editor->getHeader()), [&] (int r) { result = r; });
    ASSERT_TRUE (waitFor ([&] { return countWindows() == windowsBefore + 1; })) << "the menu is not up; result " << result;
    EXPECT_EQ (result, -1);

    active = false;
    h.editor->getMoveDetector().poll();
    ASSERT_TRUE (waitFor ([&] { return countWindows() == windowsBefore && result == 0; })) << "the menu is still up; result " << result;
    EXPECT_EQ (countWindows(), windowsBefore);
    EXPECT_EQ (result, 0) << "dismissed, nothing chosen";
}
