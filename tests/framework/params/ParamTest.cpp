/*
 * Tests one parameter's rules: changes within a quarter step are dropped, and values are clamped
 * and held at float precision. Conversions to and from the normalised range follow the class and
 * the skew, and display texts follow the class. Editor changes group into undo transactions,
 * listeners are notified last added first, and MIDI values map through the normalised range. The
 * lock, freeze and freezable flags gate changes. RecordingListener logs every call, including the
 * fromState value that addListener sends at once.
 */
#include "framework/params/InternalParam.h"
#include "framework/params/ParamBool.h"
#include "framework/params/ParamFloat.h"
#include "framework/params/ParamInt.h"

#include <gtest/gtest.h>

using skelda::Param;

namespace
{
    struct Change
    {
        int type;
        double value;
    };

    /** Records every notification; can remove itself or another listener when called. */
    struct RecordingListener : Param::Listener
    {
        // std::exchange clears toRemove before the removal, so a later notification removes
        // nothing more.
        void paramChanged (Param* p, int type, double value, double) override
        {
            changes.push_back ({ type, value });

            if (toRemove != nullptr)
                p->removeListener (std::exchange (toRemove, nullptr));
        }

        std::vector<Change> changes;
        Param::Listener* toRemove = nullptr;
    };

    // A 0 to 10 dB level with step 0.1. The tests below expect it to start at 1.0 and to return
    // there on undo.
    skelda::ParamFloat makeLevel() { return { "level", "Level", "dB", 0.0, 10.0, 0.1, 1.0, 1.0 }; }
}

TEST (Param, ChangesWithinAQuarterStepAreDroppedWithoutNotificationOrUndo)
{
    struct Case
    {
        double interval, start, request;
        bool applied;
    };

    // With step 0.1, a request 0.02 away is dropped and one 0.03 away is applied. With step 1,
    // 0.25 away is still dropped and 0.26 applied, so a distance of exactly a quarter step counts
    // as no change. With step 0 any difference applies.
    const Case cases[] = {
        { 0.1, 1.0, 1.0, false },
        { 0.1, 1.0, 1.02, false },
        { 0.1, 1.0, 1.03, true },
        { 0.1, 1.0, 0.97, true },
        { 0.0, 1.0, 1.0000001, true },
        { 1.0, 5.0, 5.25, false },
        { 1.0, 5.0, 5.26, true },
    };

    for (const auto& c : cases)
    {
        skelda::ParamFloat p ("p", "P", "", 0.0, 10.0, c.interval, c.start, c.start);
        RecordingListener listener;
        p.addListener (&listener);
        juce::UndoManager undo;
        undo.beginNewTransaction();
        p.setValue (Param::fromEditor, &undo, c.request);

        SCOPED_TRACE (testing::Message() << "interval " << c.interval << " request " << c.request);
        // One call is the fromState value from addListener. An applied change adds the second.
        EXPECT_EQ (listener.changes.size(), c.applied ? 2u : 1u);
        EXPECT_EQ (undo.canUndo(), c.applied);
        EXPECT_EQ (p.getValue(), (double) (float) (c.applied ? c.request : c.start)) << "held at float precision";
    }
}

TEST (Param, ValuesAreClampedWhicheverOrderTheBoundsComeIn)
{
    skelda::ParamFloat rising ("a", "A", "", -1.0, 1.0, 0.0, 0.0, 0.0);
    // Bounds given high first clamp just as bounds given low first: 7 lands on 1 and -7 on -1 for
    // both.
    skelda::ParamFloat falling ("b", "B", "", 1.0, -1.0, 0.0, 0.0, 0.0);

    for (auto* p : { &rising, &falling })
    {
        p->setValue (Param::fromHost, nullptr, 7.0);
        EXPECT_DOUBLE_EQ (p->getValue(), 1.0);
        p->setValue (Param::fromHost, nullptr, -7.0);
        EXPECT_DOUBLE_EQ (p->getValue(), -1.0);
    }
}

TEST (Param, NormalisationFollowsClassAndSkew)
{
    skelda::ParamFloat cutoff ("f", "F", "Hz", 20.0, 20000.0, 1.0, 20.0, 20.0);
    cutoff.setSkewForCentre (5000.0);
    // 0.49892 equals log 0.5 / log ((5000 - 20) / 19980), the exponent that maps 5000 to
    // normalised 0.5.
    EXPECT_NEAR (cutoff.skew, 0.49892, 1.0e-5);
    EXPECT_NEAR (cutoff.toNormalised (5000.0), 0.5, 1.0e-12);
    EXPECT_NEAR (cutoff.fromNormalised (0.5), 5000.0, 1.0e-9);
    EXPECT_DOUBLE_EQ (cutoff.fromNormalised (0.0), 20.0) << "the power step is skipped for 0";
    EXPECT_NEAR (cutoff.fromNormalised (1.0), 20000.0, 1.0e-9);

    skelda::ParamInt count ("n", "N", "", 10.0, 1000.0, 1.0, 200.0, 200.0);
    // Integers map linearly and then round: 0.5 gives 10 + 0.5 * 990 = 505, and 0.5006 gives
    // 505.594, which rounds to 506.
    EXPECT_DOUBLE_EQ (count.fromNormalised (0.5), 505.0);
    EXPECT_DOUBLE_EQ (count.fromNormalised (0.5006), 506.0);
    EXPECT_DOUBLE_EQ (count.toNormalised (1000.0), 1.0);

    skelda::ParamBool flag ("b", "B");
    EXPECT_DOUBLE_EQ (flag.toNormalised (1.0), 1.0);
    // A bool passes a normalised value through unchanged, so 0.3 stays 0.3.
    EXPECT_DOUBLE_EQ (flag.fromNormalised (0.3), 0.3);
}

TEST (Param, TextsFollowTheClassRules)
{
    skelda::ParamFloat level = makeLevel();
    skelda::ParamInt count ("n", "N", "", 10.0, 1000.0, 1.0, 200.0, 200.0);
    skelda::ParamBool flag ("b", "B");
    skelda::InternalParam counter ("internal", "--", "", 0.0, 100.0, 0.0, 0.0, 0.0);

    // Floats show two decimals, and maximumLength cuts 1234.50 down to 123. Integers round, so
    // 504.6 shows as 505. The internal parameter shows -- instead of its value.
    const std::tuple<const Param*, float, int, const char*> cases[] = {
        { &level, 12.0f, 0, "12.00" },
        { &level, 1.5f, 0, "1.50" },
        { &level, -3.25f, 0, "-3.25" },
        { &level, 0.0f, 0, "0.00" },
        { &level, 1234.5f, 3, "123" },
        { &count, 504.6f, 0, "505" },
        { &count, 10.0f, 0, "10" },
        { &flag, 1.0f, 0, "1" },
        { &counter, 42.0f, 0, "--" },
    };

    for (const auto& [param, value, maximumLength, expected] : cases)
        EXPECT_EQ (param->getText (value, maximumLength), expected) << value;
}

TEST (Param, ValueTextsReplaceTheNumberForTheRoundedValue)
{
    skelda::ParamFloat dry ("dry", "Dry", "dB", -61.0, 18.0, 0.1, 0.0, 0.0);
    dry.setValueText (-61, "-inf");

    // The -inf text covers every value that rounds to -61. -60.51 does, while -60.5 does not and
    // keeps its number.
    const std::pair<double, const char*> cases[] = {
        { -61.0, "-inf" }, { -60.7, "-inf" }, { -60.51, "-inf" }, { -60.5, "-60.50" }, { -60.4, "-60.40" }, { 0.0, "0.00" }
    };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (dry.getDisplayText (value), expected) << value;

    // A value with no text set gives an empty string.
    EXPECT_EQ (dry.findValueText (3), "");
}

TEST (Param, EditorChangesInOneTransactionUndoInOneStepWithTypeThree)
{
    auto level = makeLevel();
    RecordingListener listener;
    level.addListener (&listener);
    juce::UndoManager undo;

    undo.beginNewTransaction();
    level.setValue (Param::fromEditor, &undo, 2.0);
    level.setValue (Param::fromEditor, &undo, 3.0);
    // A host change inside the same transaction moves the value but adds no undo step of its own.
    level.setValue (Param::fromHost, &undo, 4.0);
    EXPECT_DOUBLE_EQ (level.getValue(), 4.0);

    // One undo reverses both editor edits and the host change, and it notifies with fromUndoRedo.
    ASSERT_TRUE (undo.undo());
    EXPECT_DOUBLE_EQ (level.getValue(), 1.0) << "back to the value before the first edit";
    EXPECT_EQ (listener.changes.back().type, Param::fromUndoRedo);
    EXPECT_FALSE (undo.canUndo()) << "host changes record no undo step";

    ASSERT_TRUE (undo.redo());
    // Redo brings back the last editor value, 3, not the host's 4.
    EXPECT_DOUBLE_EQ (level.getValue(), 3.0);
    EXPECT_EQ (listener.changes.back().type, Param::fromUndoRedo);
}

TEST (Param, OnlyEditorAndLinkChangesRecordUndo)
{
    for (int type = 0; type <= 5; ++type)
    {
        auto level = makeLevel();
        juce::UndoManager undo;
        // No transaction is begun here. Still, fromEditor and fromLink leave an undo step, and
        // every type applies the value.
        level.setValue (type, &undo, 5.0);
        EXPECT_EQ (undo.canUndo(), type == Param::fromEditor || type == Param::fromLink) << type;
        EXPECT_DOUBLE_EQ (level.getValue(), 5.0);
    }
}

TEST (Param, AddListenerDeliversTheCurrentValueEvenTwice)
{
    auto level = makeLevel();
    RecordingListener listener;
    level.addListener (&listener);
    // Adding the same listener again sends another fromState value but does not register it twice.
    level.addListener (&listener);
    ASSERT_EQ (listener.changes.size(), 2u);
    EXPECT_EQ (listener.changes[0].type, Param::fromState);

    level.setValue (Param::fromHost, nullptr, 2.0);
    EXPECT_EQ (listener.changes.size(), 3u) << "the listener is registered once";
}

TEST (Param, ListenersAreCalledLastFirstAndMayRemoveThemselves)
{
    auto level = makeLevel();
    std::vector<int> order;

    struct Ordered : Param::Listener
    {
        Ordered (std::vector<int>& o, int i) : order (o), index (i) {}
        void paramChanged (Param* p, int type, double, double) override
        {
            if (type == Param::fromState)
                return;

            order.push_back (index);

            if (removeSelf)
                p->removeListener (this);
        }
        std::vector<int>& order;
        int index;
        bool removeSelf = false;
    };

    Ordered a (order, 0), b (order, 1), c (order, 2);
    level.addListener (&a);
    level.addListener (&b);
    level.addListener (&c);
    b.removeSelf = true;

    level.setValue (Param::fromHost, nullptr, 2.0);
    // Called from c back to a. b removes itself during the first call, so the second reaches only
    // c and a.
    EXPECT_EQ (order, (std::vector<int> { 2, 1, 0 }));

    order.clear();
    level.setValue (Param::fromHost, nullptr, 3.0);
    EXPECT_EQ (order, (std::vector<int> { 2, 0 }));
}

TEST (Param, MidiValuesMapThroughTheNormalisedRange)
{
    skelda::ParamInt count ("n", "N", "", 10.0, 1000.0, 1.0, 200.0, 200.0);
    // 127 maps to normalised 1 and so to the maximum 1000, and 0 maps to the minimum 10.
    count.setValueFromMidi (127, Param::fromMidi);
    EXPECT_DOUBLE_EQ (count.getValue(), 1000.0);
    count.setValueFromMidi (0, Param::fromMidi);
    EXPECT_DOUBLE_EQ (count.getValue(), 10.0);

    count.setValueFromMidi (127, Param::fromEditor);
    EXPECT_DOUBLE_EQ (count.getValue(), 10.0) << "an editor-typed MIDI value only moves meta parameters";
    // Once the parameter is meta, the same fromEditor request moves it to 1000.
    count.meta = true;
    count.setValueFromMidi (127, Param::fromEditor);
    EXPECT_DOUBLE_EQ (count.getValue(), 1000.0);
}

TEST (Param, LockFreezeAndFreezableFlags)
{
    auto level = makeLevel();

    struct FlagListener : Param::Listener
    {
        void paramChanged (Param*, int, double, double) override {}
        void paramFrozenChanged (Param*, bool frozen) override { frozenCalls.push_back (frozen); }
        std::vector<bool> frozenCalls;
    } listener;

    level.addListener (&listener);
    level.setLocked (true);
    level.setValue (Param::fromHost, nullptr, 5.0);
    EXPECT_DOUBLE_EQ (level.getValue(), 1.0) << "a locked parameter ignores every request";
    level.setLocked (false);

    level.setFrozen (true);
    // A second setFrozen (true) sends no call. setFreezable (false) unfreezes and sends false, so
    // the calls are true then false.
    level.setFrozen (true);
    level.setFreezable (false);
    EXPECT_FALSE (level.isFrozen());
    EXPECT_EQ (listener.frozenCalls, (std::vector<bool> { true, false }));
}
