/*
 * Drives a FreqFunctionComponent editing a SkeldaFunction through mouse gestures from a
 * MouseDriver and through menu actions, then checks the function's points, the editor's selection
 * and the undo history. CurveFixture owns the function, the undo manager, a window and the mouse
 * driver. It builds the editor last in its constructor and destroys it first, before the window
 * leaves the desktop. place() loads a curve without undo and clears the history, so each later
 * undo check sees only the gesture under test. The points are read back as (x, y) pairs and
 * compared within a small float tolerance.
 */
#include "framework/gui/function/FunctionComponent.h"
#include "framework/lookandfeel/SkeldaLookAndFeel.h"
#include "plugin/gui/FreqFunctionComponent.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using testing_support::MouseDriver;
using Point = skelda::FunctionComponent::Point;

namespace
{
    // This tolerance absorbs float rounding on the way from value to pixel and back.
    constexpr float tolerance = 1.0e-6f;

    /** A 400 x 200 editor of a decay-like curve (20 Hz..20 kHz logarithmic, 10..200 %) in a window of its own. Its
        point radius is 5 pixels; (x, y) = (0.5, 0.75) is pixel (200, 50). */
    struct CurveFixture
    {
        explicit CurveFixture (bool curveHandles = false)
        {
            window.setLookAndFeel (&lookAndFeel);
            window.setSize (400, 200);
            window.addToDesktop (0);
            window.setVisible (true);
            // The editor is given the function and the fixture's undo manager, so its gestures
            // land on undo. curveHandles decides whether it draws handles for bending the
            // segments.
            editor = std::make_unique<FreqFunctionComponent> (function, &undo, curveHandles);
            window.addAndMakeVisible (*editor);
            editor->setBounds (window.getLocalBounds());
        }

        // The editor goes first, while the window and look-and-feel it uses still exist. The
        // window then drops its pointer to lookAndFeel before that member is destroyed. The
        // members go in reverse order, with gui last.
        ~CurveFixture()
        {
            editor.reset();
            window.removeFromDesktop();
            window.setLookAndFeel (nullptr);
        }

        /** Points placed directly, without undo, as a loaded preset would place them. */
        void place (std::initializer_list<std::pair<float, float>> xy)
        {
            // Each point is loaded with a curve of 0, which gives straight segments.
            juce::Array<Point> loaded;

            for (auto [x, y] : xy)
                loaded.add ({ x, y, 0.0f });

            // restorePoints bypasses the undo manager, and clearing the history also drops
            // anything the constructor recorded.
            function.restorePoints (loaded);
            undo.clearUndoHistory();
        }

        juce::Point<float> at (float x, float y) const { return editor->toPixels (x, y); }

        void click (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            // Mouse events take the keyboard's modifiers from the keyboard, as a window's do.
            const juce::ScopedValueSetter<juce::ModifierKeys> keys (juce::ModifierKeys::currentModifiers, mods.withoutMouseButtons());
            // The press carries the left button on top of the given keys, so a Shift press still
            // counts as a left click.
            mouse.down (*editor, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
            mouse.up (*editor, p);
            mouse.time += 1000; // never a double-click with the next gesture
        }

        void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
        {
            const auto held = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
            const juce::ScopedValueSetter<juce::ModifierKeys> keys (juce::ModifierKeys::currentModifiers, mods.withoutMouseButtons());
            mouse.down (*editor, from, held);

            // The four drag events fall at a quarter, a half, three quarters and the full way. The
            // last one is exactly at the destination, so the point ends where the test expects.
            for (int step = 1; step <= 4; ++step)
                mouse.drag (*editor, from + (to - from) * ((float) step / 4.0f), held);

            mouse.up (*editor, to);
            mouse.time += 1000;
        }

        std::vector<std::pair<float, float>> points() const
        {
            std::vector<std::pair<float, float>> xy;

            for (const auto& p : function.getPoints())
                xy.emplace_back (p.x, p.y);

            return xy;
        }

        /** One undo step, named as the editor names its gestures, takes the curve back to what it was. */
        void expectOneUndoStepBackTo (const std::vector<std::pair<float, float>>& before)
        {
            // Each gesture is expected to record one transaction, named "function change".
            EXPECT_EQ (undo.getUndoDescription(), "function change");
            ASSERT_TRUE (undo.undo());
            EXPECT_EQ (points(), before);
            // Because place() cleared the history, a second undo step means the gesture was split
            // into more than one transaction.
            EXPECT_FALSE (undo.canUndo()) << "the gesture took more than one undo step";
        }

        const juce::ScopedJuceInitialiser_GUI gui;
        skelda::SkeldaLookAndFeel lookAndFeel;
        skelda::SkeldaFunction function { "decayFunction", 20.0f, 20000.0f, true, 10.0f, 200.0f, false };
        juce::UndoManager undo;
        juce::Component window;
        MouseDriver mouse { window };
        std::unique_ptr<FreqFunctionComponent> editor;
    };

    void expectPoints (const std::vector<std::pair<float, float>>& actual, const std::vector<std::pair<float, float>>& expected)
    {
        // The size check is an ASSERT, so on a mismatch the loop below never reads beyond the
        // shorter list.
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_NEAR (actual[i].first, expected[i].first, tolerance) << "x of point " << i;
            EXPECT_NEAR (actual[i].second, expected[i].second, tolerance) << "y of point " << i;
        }
    }
} // namespace

TEST (FunctionEditorMouse, ClickOnEmptySpaceAddsASelectedPointAndLevelsTheEnds)
{
    CurveFixture f;
    const auto before = f.points();

    // On a fresh curve, a click at (0.5, 0.75) adds the middle point. Both hidden ends take its
    // value, since each end follows its only neighbour.
    f.click (f.at (0.5f, 0.75f));

    expectPoints (f.points(), { { 0.0f, 0.75f }, { 0.5f, 0.75f }, { 1.0f, 0.75f } });
    ASSERT_EQ (f.editor->getNumSelected(), 1);
    EXPECT_EQ (f.editor->getSelectedPoints()[0].x, 0.5f);
    f.expectOneUndoStepBackTo (before);
}

TEST (FunctionEditorMouse, ClicksOnTheHiddenEndPointsAddPointsInsteadOfSelectingThem)
{
    CurveFixture f;
    // One pixel to the right of the left end still adds a third point, and the selected point's x
    // is above 0.
    f.click (f.at (0.0f, 0.5f) + juce::Point<float> (1.0f, 0.0f));

    EXPECT_EQ (f.function.getNumPoints(), 3);
    ASSERT_EQ (f.editor->getNumSelected(), 1);
    EXPECT_GT (f.editor->getSelectedPoints()[0].x, 0.0f);
}

TEST (FunctionEditorMouse, DraggingAPointPastItsNeighbourReordersAndKeepsItSelected)
{
    CurveFixture f;
    f.place ({ { 0.0f, 0.5f }, { 0.25f, 0.5f }, { 0.5f, 0.5f }, { 1.0f, 0.5f } });
    const auto before = f.points();

    // The point dragged from 0.25 to (0.75, 0.7) passes the point at 0.5 and becomes the last
    // inner point. The right end follows it to 0.7, while the left end's neighbour, which was not
    // moved, keeps its value of 0.5.
    f.drag (f.at (0.25f, 0.5f), f.at (0.75f, 0.7f));

    expectPoints (f.points(), { { 0.0f, 0.5f }, { 0.5f, 0.5f }, { 0.75f, 0.7f }, { 1.0f, 0.7f } });
    ASSERT_EQ (f.editor->getNumSelected(), 1);
    EXPECT_NEAR (f.editor->getSelectedPoints()[0].x, 0.75f, tolerance) << "the selection lost the dragged point";
    f.expectOneUndoStepBackTo (before);
}

// A curve loaded with hidden ends that differ from their neighbours (an old preset, a host state, a curve file) keeps
// them until an edit moves or replaces the neighbour: before, moving any point levelled both ends.
TEST (FunctionEditorMouse, AnEndFollowsItsNeighbourOnlyWhenTheEditTouchedThatNeighbour)
{
    CurveFixture f;
    f.place ({ { 0.0f, 0.0f }, { 0.25f, 0.4f }, { 0.5f, 0.6f }, { 0.75f, 0.4f }, { 1.0f, 0.0f } });

    // Moving the middle point touches neither end's neighbour, so both ends stay at 0.0.
    f.drag (f.at (0.5f, 0.6f), f.at (0.5f, 0.8f));
    expectPoints (f.points(), { { 0.0f, 0.0f }, { 0.25f, 0.4f }, { 0.5f, 0.8f }, { 0.75f, 0.4f }, { 1.0f, 0.0f } });

    // The point at 0.75 is the right end's neighbour, so the right end follows it to 0.5 while the
    // left end stays at 0.0.
    f.drag (f.at (0.75f, 0.4f), f.at (0.75f, 0.5f));
    expectPoints (f.points(), { { 0.0f, 0.0f }, { 0.25f, 0.4f }, { 0.5f, 0.8f }, { 0.75f, 0.5f }, { 1.0f, 0.5f } });

    // Away and back in one drag: the end is where the drag found it.
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // The first neighbour is moved to 0.7 and back to 0.4 within one gesture.
    f.mouse.down (*f.editor, f.at (0.25f, 0.4f), held);
    f.mouse.drag (*f.editor, f.at (0.25f, 0.7f), held);
    f.mouse.drag (*f.editor, f.at (0.25f, 0.4f), held);
    f.mouse.up (*f.editor, f.at (0.25f, 0.4f));
    f.mouse.time += 1000;
    EXPECT_NEAR (f.points().front().second, 0.0f, tolerance);

    // Deleting the first neighbour hands the end to the next one.
    f.mouse.click (*f.editor, f.at (0.25f, 0.4f));
    f.mouse.click (*f.editor, f.at (0.25f, 0.4f));
    EXPECT_EQ (f.function.getNumPoints(), 4) << "a double-click deletes the point";
    EXPECT_NEAR (f.points().front().second, 0.8f, tolerance);
}

TEST (FunctionEditorMouse, ShiftClickBuildsASelectionThatMovesAsAGroupAndStopsAtTheEdges)
{
    CurveFixture f;
    f.place ({ { 0.0f, 0.5f }, { 0.2f, 0.5f }, { 0.4f, 0.9f }, { 0.6f, 0.5f }, { 1.0f, 0.5f } });
    const auto before = f.points();

    // A plain click selects the 0.2 point, and each Shift-click toggles a point. The 0.6 point
    // goes in and out again, which leaves the 0.2 and 0.4 points selected.
    f.click (f.at (0.2f, 0.5f));
    f.click (f.at (0.4f, 0.9f), juce::ModifierKeys::shiftModifier);
    f.click (f.at (0.6f, 0.5f), juce::ModifierKeys::shiftModifier);
    f.click (f.at (0.6f, 0.5f), juce::ModifierKeys::shiftModifier); // out again
    ASSERT_EQ (f.editor->getNumSelected(), 2);

    // Up by 0.2: the point at 0.9 stops at the top while the other keeps moving; the unselected one stays.
    f.undo.clearUndoHistory();
    // The drag moves by (+0.1, +0.2). The 0.2 point goes to (0.3, 0.7) and the left end follows
    // it. The 0.4 point would reach 1.1, so it is held at 1.0 and ends at (0.5, 1.0). The 0.6
    // point and the right end stay where they were.
    f.drag (f.at (0.2f, 0.5f), f.at (0.3f, 0.7f));

    expectPoints (f.points(), { { 0.0f, 0.7f }, { 0.3f, 0.7f }, { 0.5f, 1.0f }, { 0.6f, 0.5f }, { 1.0f, 0.5f } });
    f.expectOneUndoStepBackTo (before);
}

TEST (FunctionEditorMouse, DoubleClickDeletesAPointAndEmptySpaceStaysAsItWas)
{
    CurveFixture f;
    f.place ({ { 0.0f, 0.8f }, { 0.5f, 0.8f }, { 1.0f, 0.8f } });
    const auto before = f.points();

    const auto p = f.at (0.5f, 0.8f);
    // These are two press-and-release pairs with no time between them, which makes a double-click
    // on the middle point.
    f.mouse.down (*f.editor, p);
    f.mouse.up (*f.editor, p);
    f.mouse.down (*f.editor, p);
    f.mouse.up (*f.editor, p);

    expectPoints (f.points(), { { 0.0f, 0.8f }, { 1.0f, 0.8f } });
    EXPECT_EQ (f.editor->getNumSelected(), 0);
    f.expectOneUndoStepBackTo (before);

    // On empty space the first click adds a point and the double-click takes it away: two steps, same curve.
    f.mouse.time += 1000;
    const auto empty = f.at (0.25f, 0.3f);
    f.mouse.down (*f.editor, empty);
    f.mouse.up (*f.editor, empty);
    f.mouse.down (*f.editor, empty);
    f.mouse.up (*f.editor, empty);
    // This compares exactly, not within the tolerance: the point added by the first click is
    // removed by the double-click.
    EXPECT_EQ (f.points(), before);
}

TEST (FunctionEditorMouse, DraggingACurveHandleBendsItsSegmentByPixels)
{
    CurveFixture f (true);
    f.place ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    // Flat ends are turned off before the drag, and the handle is taken at the segment's middle,
    // on the curve's value at x = 0.5.
    f.editor->setFlatEnds (false);
    const auto middle = f.at (0.5f, f.function.getValueAt (0.5f));

    // The drag goes 100 pixels up on a 200-pixel-high editor, which is half the height and gives a
    // curve of 0.5 on the first point.
    f.drag (middle, middle + juce::Point<float> (0.0f, -100.0f));

    EXPECT_NEAR (f.function.getPoint (0).curve, 0.5f, tolerance) << "100 pixels up bend by half the range";
    f.expectOneUndoStepBackTo ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
}

TEST (FunctionEditorMenu, ItemsActOnTheSelectionAndTheCurve)
{
    CurveFixture f;
    f.place ({ { 0.0f, 0.5f }, { 0.2f, 0.6f }, { 0.4f, 0.7f }, { 0.6f, 0.8f }, { 1.0f, 0.5f } });

    // Of the five points, select all takes the three inner ones.
    f.editor->performMenuAction (skelda::FunctionComponent::selectAllItemId, {});
    EXPECT_EQ (f.editor->getNumSelected(), 3) << "select all takes the inner points only";

    f.editor->performMenuAction (skelda::FunctionComponent::unselectAllItemId, {});
    EXPECT_EQ (f.editor->getNumSelected(), 0);

    // Clicking on the 0.4 point selects that point alone.
    f.click (f.at (0.4f, 0.7f));
    // The ends' neighbours stayed, and so do the ends; a new last neighbour takes the last end along.
    f.editor->performMenuAction (skelda::FunctionComponent::deleteSelectedItemId, {});
    expectPoints (f.points(), { { 0.0f, 0.5f }, { 0.2f, 0.6f }, { 0.6f, 0.8f }, { 1.0f, 0.5f } });

    // The new point at (0.9, 0.1) becomes the last inner point, so the right end follows it down
    // to 0.1.
    f.editor->performMenuAction (skelda::FunctionComponent::createPointItemId, { 0.9f, 0.1f });
    expectPoints (f.points(), { { 0.0f, 0.5f }, { 0.2f, 0.6f }, { 0.6f, 0.8f }, { 0.9f, 0.1f }, { 1.0f, 0.1f } });
    EXPECT_EQ (f.undo.getUndoDescription(), "function change");

    // Clear leaves only the two ends and empties the selection, all in one undo step.
    f.editor->performMenuAction (skelda::FunctionComponent::clearItemId, {});
    EXPECT_EQ (f.function.getNumPoints(), 2);
    EXPECT_EQ (f.editor->getNumSelected(), 0);
    ASSERT_TRUE (f.undo.undo()) << "clear is undoable";
    EXPECT_EQ (f.function.getNumPoints(), 5);
}

TEST (FunctionEditorMenu, OverAPointItHasNoCreateItemAndDeletingOnlyEndsRemovesNothing)
{
    CurveFixture f;
    f.place ({ { 0.0f, 0.5f }, { 0.5f, 0.5f }, { 1.0f, 0.5f } });

    // Separators and headings have an id of 0 and are skipped. The iterator is built without its
    // recursive flag, so submenus are not searched.
    const auto itemIds = [&f] {
        std::vector<int> ids;

        for (juce::PopupMenu::MenuItemIterator it (f.editor->getMenu()); it.next();)
            if (it.getItem().itemID != 0)
                ids.push_back (it.getItem().itemID);

        return ids;
    };

    // A right press and release builds the menu for that spot. The menu is dismissed at once, and
    // the posted messages are delivered so the close completes. itemIds then reads the items the
    // editor built through getMenu.
    const auto openMenuAt = [&f] (juce::Point<float> p) {
        f.mouse.down (*f.editor, p, juce::ModifierKeys::rightButtonModifier);
        f.mouse.up (*f.editor, p);
        juce::PopupMenu::dismissAllActiveMenus();
        // The dismissed menu is let go through the message queue.
        EXPECT_TRUE (testing_support::deliverPostedMessages());
    };

    openMenuAt (f.at (0.5f, 0.5f));
    // Over a point the ids are 2 to 5; over empty space item 1 is added, which is the create item
    // the test's name refers to.
    EXPECT_EQ (itemIds(), (std::vector<int> { 2, 3, 4, 5 }));
    openMenuAt (f.at (0.25f, 0.9f));
    EXPECT_EQ (itemIds(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ (f.function.getNumPoints(), 3) << "a right-click changes nothing by itself";

    // With flat ends off, clicks one pixel inside each end select the two ends, which brings the
    // selection to 2, instead of adding points as in the hidden-ends test.
    f.editor->setFlatEnds (false);
    f.click (f.at (0.0f, 0.5f) + juce::Point<float> (1.0f, 0.0f));
    f.click (f.at (1.0f, 0.5f) - juce::Point<float> (1.0f, 0.0f), juce::ModifierKeys::shiftModifier);
    ASSERT_EQ (f.editor->getNumSelected(), 2);
    // Deleting a selection made only of ends keeps all three points.
    f.editor->performMenuAction (skelda::FunctionComponent::deleteSelectedItemId, {});
    EXPECT_EQ (f.function.getNumPoints(), 3);
}

TEST (FunctionEditorBubble, ShowsTheHoveredPointAsFrequencyNoteAndValue)
{
    CurveFixture f;
    // The x axis is logarithmic over 20 Hz to 20 kHz, a factor of 1000. So x = log(440 / 20) /
    // log(1000) = log(22) / log(1000), which is about 0.447.
    const auto x440 = std::log (440.0f / 20.0f) / std::log (1000.0f);
    f.place ({ { 0.0f, 0.5f }, { x440, 0.5f }, { 1.0f, 0.5f } });
    f.editor->setValueUnit ("%");

    f.mouse.move (*f.editor, f.at (x440, 0.5f));
    EXPECT_TRUE (f.editor->isBubbleVisible());
    // A value of 0.5 on the 10 to 200 % range is 10 + 0.5 * 190 = 105 %.
    EXPECT_EQ (f.editor->getBubbleText(), "440 Hz (A4-) : 105.00 %");

    // With no point under (0.8, 0.1), the bubble is hidden.
    f.mouse.move (*f.editor, f.at (0.8f, 0.1f));
    EXPECT_FALSE (f.editor->isBubbleVisible());
}

TEST (FunctionEditorBubble, FrequencyTextNamesTheNearestNote)
{
    CurveFixture f;
    const auto xOf = [] (double hz) { return (float) (std::log (hz / 20.0) / std::log (1000.0)); };

    // The sign shows which side of the named note the frequency falls on. 258 Hz, below C4 at
    // about 261.6 Hz, gets "-", and 262 Hz gets "+". 1000 Hz is above B5 at about 987.8 Hz. An
    // exact 440 Hz gets "-".
    const std::pair<double, const char*> cases[] {
        { 440.0, "440 Hz (A4-)" }, // exact: "-"
        { 1000.0, "1000 Hz (B5+)" }, // above B5
        { 20.0, "20 Hz (D#0+)" }, // the lowest end
        { 20000.0, "20000 Hz (D#10+)" }, // the highest end
        { 262.0, "262 Hz (C4+)" },
        { 258.0, "258 Hz (C4-)" },
    };

    for (const auto& [hz, text] : cases)
        EXPECT_EQ (f.editor->getXValueText (xOf (hz)), text) << hz;
}
