/*
 * Tests a piecewise curve over normalised x from 0 to 1. It covers how getValueAt and sample
 * evaluate straight and bent segments, and how points are added, edited, clamped and kept in order
 * under undo. It also covers how state is read in normalised or real units and written back, the
 * order of its two kinds of listener, and how a curve element is found in a larger XML tree.
 * makeDensity builds a curve with x from 20 to 20000 on a log axis and y from 0 to 1, and
 * makeFunction then replaces its points.
 */
#include "framework/params/SkeldaFunction.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <cmath>

using skelda::SkeldaFunction;
using Point = SkeldaFunction::Point;

namespace
{
    std::unique_ptr<SkeldaFunction> makeDensity()
    {
        return std::make_unique<SkeldaFunction> ("densityFunction", 20.0f, 20000.0f, true, 0.0f, 1.0f, false);
    }

    std::unique_ptr<SkeldaFunction> makeFunction (std::initializer_list<Point> points)
    {
        auto f = makeDensity();
        f->restorePoints (juce::Array<Point> (points));
        return f;
    }

    std::vector<Point> pointsOf (const SkeldaFunction& f)
    {
        const auto points = f.getPoints();
        return { points.begin(), points.end() };
    }

    std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }

    /** Logs function and state notifications under its tag. */
    struct Recorder : SkeldaFunction::Listener, skelda::PresetStateManager::Listener
    {
        Recorder (std::vector<std::string>& logToUse, std::string tagToUse)
            : log (logToUse), tag (std::move (tagToUse))
        {
        }
        void functionChanged (SkeldaFunction*) override { log.push_back ("function " + tag); }
        void presetStateChanged (skelda::PresetStateManager*) override { log.push_back ("state " + tag); }

        std::vector<std::string>& log;
        const std::string tag;
    };

    // Four points with end points at x 0 and 1, the starting shape for the edit, drag and load
    // tests.
    const std::vector<Point> fourPoints { { 0.0f, 0.5f, 0.0f }, { 0.3f, 0.2f, 0.0f }, { 0.6f, 0.8f, 0.0f }, { 1.0f, 0.5f, 0.0f } };
} // namespace

TEST (SkeldaFunction, NewFunctionIsFlatAtOneHalf)
{
    const auto f = makeDensity();
    // A new curve holds only its two end points, both at 0.5 with no bend, so every value and
    // every sample is 0.5.
    EXPECT_EQ (pointsOf (*f), (std::vector<Point> { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.0f } }));

    for (auto x : { 0.0f, 0.001f, 0.5f, 0.999f, 1.0f })
        EXPECT_FLOAT_EQ (f->getValueAt (x), 0.5f) << x;

    std::vector<float> values (500, -1.0f);
    f->sample (values.data(), (int) values.size());
    for (auto v : values)
        ASSERT_FLOAT_EQ (v, 0.5f);
}

TEST (SkeldaFunction, CurveBendsTheSegmentAboveOrBelowTheLine)
{
    struct Case
    {
        float y0, y1, curve, x, expected;
    };

    // A positive curve bends the segment above the straight line whichever way it runs, and a
    // negative curve bends it below. At curve 1, rising from 0 to 1 gives 1 - 0.75^1000 at x 0.25,
    // and falling from 1 to 0 gives 1 - 0.25^1000. At curve 0.001 the exponent is only 1.999. A
    // flat segment stays flat at any curve.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.25f, 0.25f },
        { 0.0f, 1.0f, 1.0f, 0.25f, 1.0f - (float) std::pow (0.75, 1000.0) },
        { 0.0f, 1.0f, -1.0f, 0.25f, (float) std::pow (0.25, 1000.0) },
        { 0.0f, 1.0f, 0.001f, 0.5f, 1.0f - (float) std::pow (0.5, 1.999) },
        { 1.0f, 0.0f, 1.0f, 0.25f, 1.0f - (float) std::pow (0.25, 1000.0) },
        { 1.0f, 0.0f, -0.001f, 0.5f, (float) std::pow (0.5, 1.999) },
        { 0.3f, 0.3f, 1.0f, 0.7f, 0.3f },
    };

    for (const auto& c : cases)
    {
        const auto f = makeFunction ({ { 0.0f, c.y0, c.curve }, { 1.0f, c.y1, 0.0f } });
        EXPECT_NEAR (f->getValueAt (c.x), c.expected, 1.0e-6f) << c.y0 << " -> " << c.y1 << " curve " << c.curve;
    }
}

TEST (SkeldaFunction, SampleAgreesWithValueAtTheSamplePositions)
{
    struct Case
    {
        const char* name;
        std::vector<Point> points;
        int n;
    };

    const std::vector<Case> cases = {
        { "flat and straight", { { 0.0f, 0.2f, 0.0f }, { 0.4f, 0.2f, 0.0f }, { 1.0f, 0.9f, 0.0f } }, 500 },
        { "curved", { { 0.0f, 0.0f, 0.7f }, { 0.25f, 1.0f, -0.3f }, { 0.5f, 0.1f, 0.002f }, { 0.8f, 0.6f, -1.0f }, { 1.0f, 0.0f, 0.0f } }, 5000 },
        { "uneven count", { { 0.0f, 1.0f, 0.5f }, { 0.33f, 0.0f, 0.0f }, { 1.0f, 0.4f, 0.0f } }, 7 },
        { "last point before 1", { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.4f, 0.0f }, { 0.75f, 0.5f, 0.0f } }, 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = makeDensity();
        f->restorePoints (juce::Array<Point> (c.points.data(), (int) c.points.size()));

        std::vector<float> values ((size_t) c.n, -1.0f);
        f->sample (values.data(), c.n);

        // Positions are accumulated in single precision, as the builder's arrays are.
        auto s = 0.0f;
        // Position j is the float sum of j steps of 1 / n, so sample must match getValueAt at
        // exactly these rounded positions rather than at j / n.
        for (int j = 0; j < c.n; ++j, s += 1.0f / (float) c.n)
            ASSERT_NEAR (values[(size_t) j], f->getValueAt (s), 1.0e-6f) << "j " << j;
    }
}

TEST (SkeldaFunction, SamplePositionOnAPointBelongsToTheSegmentStartingThere)
{
    // A vertical jump at 0.5: getValueAt takes the segment ending there, sampling the one starting there.
    const auto f = makeFunction ({ { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.2f, 0.0f }, { 0.5f, 0.8f, 0.0f }, { 1.0f, 1.0f, 0.0f } });
    float values[4] {};
    f->sample (values, 4);

    // The positions are 0, 0.25, 0.5 and 0.75. 0.25 lies halfway up from 0 to 0.2, and 0.5 takes
    // 0.8 from the segment that starts there. 0.75 lies halfway from 0.8 to 1, giving 0.9.
    const float expected[] = { 0.0f, 0.1f, 0.8f, 0.9f };
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR (values[j], expected[j], 1.0e-6f) << j;

    EXPECT_NEAR (f->getValueAt (0.5f), 0.2f, 1.0e-6f);
}

TEST (SkeldaFunction, SampleDoesNotAllocate)
{
    const auto f = makeFunction ({ { 0.0f, 0.0f, 0.5f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } });
    std::vector<float> values (5000);

    // The curve and the output vector are built before this point, so the zero expected below
    // concerns sample alone.
    testing_support::ScopedAllocationCounter counter;
    f->sample (values.data(), (int) values.size());
    EXPECT_EQ (counter.count(), 0u);
}

TEST (SkeldaFunction, AddPointGoesBeforeTheFirstPointWithAtLeastItsX)
{
    struct Case
    {
        float x;
        int expectedIndex;
    };

    // New points at y 0.9 go among x 0, 0.5 and 1. 0.5 goes before the existing 0.5 at index 1,
    // and 1.0 goes before the end point at index 2. 0.0 goes before the first point, at index 0.
    // Each is added with curve 0.
    const Case cases[] = { { 0.5f, 1 }, { 0.4f, 1 }, { 0.7f, 2 }, { 1.0f, 2 }, { 0.0f, 0 } };

    for (const auto& c : cases)
    {
        const auto f = makeFunction ({ { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.2f, 0.0f }, { 1.0f, 0.5f, 0.0f } });
        const auto before = pointsOf (*f);
        juce::UndoManager undo;
        undo.beginNewTransaction();

        const auto added = f->addPoint (&undo, c.x, 0.9f);

        EXPECT_EQ (added, (Point { c.x, 0.9f, 0.0f }));
        ASSERT_EQ (f->getNumPoints(), 4);
        EXPECT_EQ (f->getPoint (c.expectedIndex), added) << c.x;

        // One undo removes the added point, leaving the original three.
        undo.undo();
        EXPECT_EQ (pointsOf (*f), before);
    }
}

TEST (SkeldaFunction, PointEditsClampKeepOrderAndIgnoreFixedEndPoints)
{
    enum Edit
    {
        remove,
        setX,
        setY,
        setCurve
    };

    struct Case
    {
        const char* name;
        Edit edit;
        int index;
        float value;
        bool bounded;
        std::vector<Point> expected;
    };

    const auto& p = fourPoints;
    // End points cannot be removed or moved along x, and setting a y to its current value is no
    // change. Such cases expect the points untouched, no notification and no undo step.
    const std::vector<Case> cases = {
        { "remove first", remove, 0, 0.0f, false, p },
        { "remove last", remove, 3, 0.0f, false, p },
        { "move first", setX, 0, 0.1f, false, p },
        { "move last", setX, 3, 0.9f, false, p },
        { "same y", setY, 1, 0.2f, false, p },
        { "remove inner", remove, 1, 0.0f, false, { p[0], p[2], p[3] } },
        { "x above 1", setX, 1, 1.5f, false, { p[0], p[2], { 1.0f, 0.2f, 0.0f }, p[3] } },
        { "x equal to an earlier x keeps order", setX, 2, 0.3f, false, { p[0], p[1], { 0.3f, 0.8f, 0.0f }, p[3] } },
        { "x bounded by neighbour", setX, 1, 0.9f, true, { p[0], { 0.6f, 0.2f, 0.0f }, p[2], p[3] } },
        { "y below 0", setY, 0, -2.0f, false, { { 0.0f, 0.0f, 0.0f }, p[1], p[2], p[3] } },
        { "curve above 1", setCurve, 2, 3.0f, false, { p[0], p[1], { 0.6f, 0.8f, 1.0f }, p[3] } },
    };

    for (const auto& c : cases)
    {
        for (const bool withUndo : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (withUndo ? " with undo" : ""));
            const auto f = makeFunction ({ p[0], p[1], p[2], p[3] });
            // When this is set, x stops at the next point, 0.6 for index 1. Without it, a point
            // passes its neighbours and is sorted again. An x above 1 clamps to 1 but still sorts
            // before the end point, and a point moved onto an earlier x stays after it.
            f->pointsBoundedByNeighbours = c.bounded;
            std::vector<std::string> log;
            Recorder recorder (log, "r");
            f->addListener (static_cast<SkeldaFunction::Listener*> (&recorder));
            juce::UndoManager undo;
            undo.beginNewTransaction();
            // Each case runs with and without an undo manager, and the points change the same way
            // either way.
            auto* undoManager = withUndo ? &undo : nullptr;

            switch (c.edit)
            {
                case remove:
                    f->removePoint (c.index, undoManager);
                    break;
                case setX:
                    f->setPointX (c.index, c.value, undoManager);
                    break;
                case setY:
                    f->setPointY (c.index, c.value, undoManager);
                    break;
                case setCurve:
                    f->setPointCurve (c.index, c.value, undoManager);
                    break;
            }

            // The curve changes exactly when a case's expected points differ from the start. Only
            // then is one notification sent and, with a manager, one undo step kept.
            const auto changed = c.expected != p;
            EXPECT_EQ (pointsOf (*f), c.expected);
            EXPECT_EQ (log.size(), changed ? 1u : 0u);
            EXPECT_EQ (undo.canUndo(), withUndo && changed);
        }
    }
}

TEST (SkeldaFunction, DragPastANeighbourUndoesAndRedoesAsOneStep)
{
    const auto f = makeFunction ({ fourPoints[0], fourPoints[1], fourPoints[2], fourPoints[3] });
    juce::UndoManager undo;
    undo.beginNewTransaction ("function change");

    // Moving index 1 to 0.5 keeps it second. Moving it to 0.7 passes the point at 0.6, so it
    // becomes index 2, and the next call addresses it there.
    f->setPointX (1, 0.5f, &undo);
    f->setPointX (1, 0.7f, &undo);
    EXPECT_EQ (f->getPoint (2), (Point { 0.7f, 0.2f, 0.0f }));
    f->setPointX (2, 0.9f, &undo);

    const std::vector<Point> dragged { fourPoints[0], fourPoints[2], { 0.9f, 0.2f, 0.0f }, fourPoints[3] };
    EXPECT_EQ (pointsOf (*f), dragged);
    // All three moves merge into one action in the open transaction, so a single undo restores the
    // four original points.
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (pointsOf (*f), fourPoints);
    EXPECT_FALSE (undo.canUndo());

    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (pointsOf (*f), dragged);
}

TEST (SkeldaFunction, ReadStateConvertsAndMergesPoints)
{
    struct Case
    {
        const char* name;
        const char* xml;
        std::vector<Point> expected;
    };

    // 632.46 is close to the square root of 20 * 20000, the middle of the log axis, so it reads as
    // x 0.5. x 5 and 90000 clamp to 0 and 1, and curve 4 clamps to 1. Normalised points are sorted
    // by x. Missing end points are added at y 0.5, and a point at x 1 takes the place of the
    // default end point.
    const std::vector<Case> cases = {
        { "real units on a log axis", R"(<f><point x="20" y="0" curve="0"/><point x="632.46" y="0.25" curve="-0.5"/><point x="20000" y="1" curve="0"/></f>)", { { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.25f, -0.5f }, { 1.0f, 1.0f, 0.0f } } },
        { "log x clamped, curve clamped", R"(<f><point x="5" y="0" curve="4"/><point x="90000" y="1" curve="0"/></f>)", { { 0.0f, 0.0f, 1.0f }, { 1.0f, 1.0f, 0.0f } } },
        { "unordered normalised", R"(<f norm="1"><point x="1" y="0.1"/><point x="0" y="0.9"/><point x="0.5" y="0.3"/></f>)", { { 0.0f, 0.9f, 0.0f }, { 0.5f, 0.3f, 0.0f }, { 1.0f, 0.1f, 0.0f } } },
        { "single point is added", R"(<f norm="1"><point x="0.25" y="1" curve="0"/></f>)", { { 0.0f, 0.5f, 0.0f }, { 0.25f, 1.0f, 0.0f }, { 1.0f, 0.5f, 0.0f } } },
        { "single other child", R"(<f norm="1"><other/></f>)", { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.0f } } },
        { "no point among several children", R"(<f norm="1"><a/><b/></f>)", { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.5f, 0.0f } } },
        { "one point among several children", R"(<f norm="1"><a/><point x="0.5" y="0.1"/></f>)", { { 0.0f, 0.5f, 0.0f }, { 0.5f, 0.1f, 0.0f }, { 1.0f, 0.5f, 0.0f } } },
        { "one end point among several children", R"(<f norm="1"><a/><point x="1" y="0.1"/></f>)", { { 0.0f, 0.5f, 0.0f }, { 1.0f, 0.1f, 0.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto f = makeDensity();
        f->readState (*parse (c.xml));

        const auto points = pointsOf (*f);
        ASSERT_EQ (points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            // x is compared loosely because the log conversion and 632.46 only approximate 0.5.
            EXPECT_NEAR (points[i].x, c.expected[i].x, 1.0e-4f) << i;
            EXPECT_NEAR (points[i].y, c.expected[i].y, 1.0e-6f) << i;
            EXPECT_FLOAT_EQ (points[i].curve, c.expected[i].curve) << i;
        }
    }
}

// A loaded curve need not start at 0 or end at 1; outside its points a bent segment holds its end value instead
// of raising a negative base to a fractional power.
TEST (SkeldaFunction, BentSegmentsStayFiniteOutsideTheLoadedPoints)
{
    auto f = makeDensity();
    // These points start at 0.4 and run past 1 to 5. Both bent segments must still give finite
    // values everywhere from 0 to 1.
    f->readState (*parse (R"(<f norm="1"><point x="0.4" y="1" curve="1"/><point x="0.7" y="0.4" curve="-1"/><point x="5" y="0.1"/></f>)"));
    std::array<float, 100> samples {};
    f->sample (samples.data(), static_cast<int> (samples.size()));

    for (const auto x : { 0.0f, 0.2f, 0.4f, 0.55f, 1.0f })
        EXPECT_TRUE (std::isfinite (f->getValueAt (x))) << x;
    for (const auto v : samples)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_FLOAT_EQ (f->getValueAt (0.0f), 1.0f) << "before the first point, the first segment's start value";

    // A number a float cannot hold leaves its point out.
    f->readState (*parse (R"(<f norm="1"><point x="0" y="0.2"/><point x="0.5" y="1e60"/><point x="1" y="0.4"/></f>)"));
    // 1e60 overflows a float, so only the points at 0 and 1 remain, and 0.5 lies halfway between
    // 0.2 and 0.4.
    EXPECT_EQ (pointsOf (*f).size(), 2u);
    EXPECT_FLOAT_EQ (f->getValueAt (0.5f), 0.3f);
}

TEST (SkeldaFunction, RealUnitsUseTheFunctionsYRange)
{
    SkeldaFunction decay ("decayFunction", 20.0f, 20000.0f, true, 10.0f, 200.0f, false);
    // y is read in the 10 to 200 range: 105 becomes (105 - 10) / 190 = 0.5, and 10 becomes 0.
    decay.readState (*parse (R"(<f><point x="20" y="105"/><point x="20000" y="10"/></f>)"));
    EXPECT_NEAR (decay.getPoint (0).y, 0.5f, 1.0e-6f);
    EXPECT_NEAR (decay.getPoint (1).y, 0.0f, 1.0e-6f);
}

TEST (SkeldaFunction, WrittenStateReadsBackExactly)
{
    // Values such as 0.123456 and 1 / 3 would show any loss in writing floats as text.
    const auto source = makeFunction ({ { 0.0f, 0.1f, 0.3f }, { 0.123456f, 0.987654f, -0.75f }, { 0.7f, 1.0f / 3.0f, 1.0f }, { 1.0f, 0.0f, 0.0f } });
    juce::XmlElement parent ("preset");
    source->saveToXml (parent);

    const auto* element = parent.getChildByName ("densityFunction");
    ASSERT_NE (element, nullptr);
    // norm set to 1 marks the points as normalised, so reading them back skips the unit
    // conversion.
    EXPECT_EQ (element->getStringAttribute ("norm"), "1");
    ASSERT_EQ (element->getNumChildElements(), 4);
    const auto* firstPoint = element->getChildElement (0);
    EXPECT_EQ (firstPoint->getTagName(), "point");
    EXPECT_EQ (firstPoint->getAttributeName (0), "x");
    EXPECT_EQ (firstPoint->getAttributeName (1), "y");
    EXPECT_EQ (firstPoint->getAttributeName (2), "curve");

    // Through text, as presets and host state are stored.
    const auto reparsed = parse (parent.toString().toRawUTF8());
    auto target = makeDensity();
    ASSERT_TRUE (target->loadFromXml (*reparsed));
    // The comparison is exact: every float must survive the trip through text unchanged.
    EXPECT_EQ (pointsOf (*target), pointsOf (*source));
}

TEST (SkeldaFunction, NotifiesFunctionListenersThenStateListenersLastRegisteredFirst)
{
    const auto f = makeDensity();
    std::vector<std::string> log;
    Recorder a (log, "a"), b (log, "b");
    f->addListener (static_cast<SkeldaFunction::Listener*> (&a));
    f->addListener (static_cast<skelda::PresetStateManager::Listener*> (&a));
    f->addListener (static_cast<SkeldaFunction::Listener*> (&b));
    f->addListener (static_cast<skelda::PresetStateManager::Listener*> (&b));

    // One change of y notifies each function listener, last added first, and then each state
    // listener in the same order.
    f->setPointY (1, 0.7f, nullptr);

    EXPECT_EQ (log, (std::vector<std::string> { "function b", "function a", "state b", "state a" }));
}

TEST (SkeldaFunction, LoadCurveIsOneUndoableTransaction)
{
    const auto loaded = parse (R"(<densityFunction norm="1" type="function"><point x="0" y="0"/><point x="0.5" y="1"/><point x="1" y="0"/></densityFunction>)");
    const std::vector<Point> expected { { 0.0f, 0.0f, 0.0f }, { 0.5f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.0f } };

    const auto f = makeFunction ({ fourPoints[0], fourPoints[1], fourPoints[2], fourPoints[3] });
    juce::UndoManager undo;
    // With a manager, the load becomes one transaction named load curve that is undone and redone
    // as a whole. With no manager, the points are simply replaced.
    f->loadStateWithUndo (*loaded, &undo);
    EXPECT_EQ (pointsOf (*f), expected);
    EXPECT_EQ (undo.getUndoDescription(), "load curve");

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (pointsOf (*f), fourPoints);
    ASSERT_TRUE (undo.redo());
    EXPECT_EQ (pointsOf (*f), expected);

    const auto direct = makeDensity();
    direct->loadStateWithUndo (*loaded, nullptr);
    EXPECT_EQ (pointsOf (*direct), expected);
}

TEST (SkeldaFunction, FindCurveElementPrefersTheNameThenATypedChild)
{
    struct Case
    {
        const char* root;
        const char* expectedTag;
    };

    // A child named densityFunction wins even when a typed child comes before it. Otherwise a
    // child whose type is function is taken, and the cases accept function and FUNCTION but not
    // Function.
    const Case cases[] = {
        { R"(<r><x type="function"/><densityFunction/></r>)", "densityFunction" },
        { R"(<r><PARAMS/><decayFunction type="function"/></r>)", "decayFunction" },
        { R"(<r><PARAMS/><old type="FUNCTION"/></r>)", "old" },
        { R"(<r><PARAMS/><old type="Function"/></r>)", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto root = parse (c.root);
        const auto* found = SkeldaFunction::findCurveElement (*root, "densityFunction");

        if (c.expectedTag == nullptr)
            EXPECT_EQ (found, nullptr) << c.root;
        else
            EXPECT_TRUE (found != nullptr && found->hasTagName (c.expectedTag)) << c.root;
    }
}
