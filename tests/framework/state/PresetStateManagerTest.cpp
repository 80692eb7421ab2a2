/*
 * Tests the PresetStateManager base through a local GainManager and a SkeldaFunction curve.
 * GainManager keeps one double in a "PARAMS" element. LoggingListener records each
 * presetStateChanged call by tag, so a test can count notifications per manager and check their
 * order. The tests cover four areas: loading from a parent element (found, missing, missing but
 * accepted, typed container), saving appended children, listener order with self-removal during a
 * call, and a WeakReference that clears when its manager is destroyed.
 */
#include "framework/state/PresetStateManager.h"
#include "framework/params/SkeldaFunction.h"

#include <gtest/gtest.h>

#include <algorithm>

using skelda::PresetStateManager;
using skelda::SkeldaFunction;

namespace
{
    /** A parameter-set-like manager holding one number in a "PARAMS" element. */
    struct GainManager : PresetStateManager
    {
        // Registers under the tag "PARAMS". The save test expects exactly that tag, with no type
        // attribute.
        GainManager()
            : PresetStateManager ("PARAMS", {})
        {
        }
        void writeState (juce::XmlElement& e) override { e.setAttribute ("gain", gain); }
        void readState (const juce::XmlElement& e) override { gain = e.getDoubleAttribute ("gain"); }
        // With acceptMissing set, the table expects a parent without a PARAMS child to report
        // loaded and notify once, while gain stays 0.0.
        bool acceptsMissingState() const override { return acceptMissing; }

        double gain = 0.0;
        bool acceptMissing = false;
    };

    /** Logs each call under its tag; can remove itself from the manager when called. */
    struct LoggingListener : PresetStateManager::Listener
    {
        LoggingListener (std::vector<std::string>& logToUse, std::string tagToUse)
            : log (logToUse), tag (std::move (tagToUse))
        {
        }

        void presetStateChanged (PresetStateManager* m) override
        {
            log.push_back (tag);

            // A listener removes itself during its own notification. The listener-order test
            // relies on this being allowed mid-call.
            if (removeSelf)
                m->removeListener (this);
        }

        std::vector<std::string>& log;
        const std::string tag;
        bool removeSelf = false;
    };

    std::unique_ptr<SkeldaFunction> makeCurve (const juce::String& name)
    {
        // A freshly made curve has points at x 0 and 1. The table treats this as the state of a
        // curve nothing was loaded into.
        return std::make_unique<SkeldaFunction> (name, 20.0f, 20000.0f, true, 0.0f, 1.0f, false);
    }

    std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }
} // namespace

TEST (PresetStateManager, LoadFindsEachManagersElementOrLeavesItUntouched)
{
    // The loaded flags are the expected loadFromXml results, the call counts are expected
    // notifications per listener, and curveXs lists the curve's point x values after loading.
    struct Case
    {
        const char* parent;
        bool acceptMissing;
        bool gainLoaded, curveLoaded;
        double gain;
        int gainCalls, curveCalls;
        std::vector<float> curveXs;
    };

    // The child is tagged decayFunction, not densityFunction, so a successful load shows the curve
    // is found through the container's type attribute rather than its own name.
    const auto* typedContainer = R"(<file type="function"><decayFunction norm="1">)"
                                 R"(<point x="0" y="0" curve="0"/><point x="0.4" y="1" curve="0"/><point x="1" y="0" curve="0"/>)"
                                 R"(</decayFunction></file>)";

    // In the typed case, three points give four curve notifications. An empty typed container
    // still reports loaded, yet sends none and keeps the 0 and 1 points.
    const std::vector<Case> cases = {
        { R"(<doc><PARAMS gain="3"/><other/></doc>)", false, true, false, 3.0, 1, 0, { 0.0f, 1.0f } },
        { R"(<doc><other/></doc>)", false, false, false, 0.0, 0, 0, { 0.0f, 1.0f } },
        { R"(<doc><other/></doc>)", true, true, false, 0.0, 1, 0, { 0.0f, 1.0f } },
        // A typed container restores the curve from its first child whatever its tag.
        { typedContainer, false, false, true, 0.0, 0, 4, { 0.0f, 0.4f, 1.0f } },
        { R"(<file type="function"/>)", false, false, true, 0.0, 0, 0, { 0.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parent);
        GainManager gain;
        gain.acceptMissing = c.acceptMissing;
        auto curve = makeCurve ("densityFunction");
        std::vector<std::string> log;
        LoggingListener gainListener (log, "gain"), curveListener (log, "curve");
        gain.addListener (&gainListener);
        curve->addListener (&curveListener);

        const auto parent = parse (c.parent);
        EXPECT_EQ (gain.loadFromXml (*parent), c.gainLoaded);
        EXPECT_EQ (curve->loadFromXml (*parent), c.curveLoaded);

        EXPECT_DOUBLE_EQ (gain.gain, c.gain);
        EXPECT_EQ (std::count (log.begin(), log.end(), "gain"), c.gainCalls);
        // One call per loaded point, then one for the restore.
        EXPECT_EQ (std::count (log.begin(), log.end(), "curve"), c.curveCalls);

        std::vector<float> xs;
        for (const auto& p : curve->getPoints())
            xs.push_back (p.x);
        EXPECT_EQ (xs, c.curveXs);
    }
}

TEST (PresetStateManager, SaveAppendsNamedElementWithTypeLast)
{
    auto curve = makeCurve ("densityFunction");
    GainManager gain;
    gain.gain = 0.25;

    // The second round saves again from the same managers into a fresh parent and must produce
    // identical children.
    for (int round = 0; round < 2; ++round)
    {
        juce::XmlElement parent ("doc");
        gain.saveToXml (parent);
        curve->saveToXml (parent);

        ASSERT_EQ (parent.getNumChildElements(), 2);
        const auto* params = parent.getChildElement (0);
        EXPECT_EQ (params->getTagName(), "PARAMS");
        EXPECT_FALSE (params->hasAttribute ("type"));
        EXPECT_DOUBLE_EQ (params->getDoubleAttribute ("gain"), 0.25);

        const auto* curveXml = parent.getChildElement (1);
        EXPECT_EQ (curveXml->getTagName(), "densityFunction");
        // "type" must be the last attribute of the curve element, after everything the curve
        // writes itself.
        const auto last = curveXml->getNumAttributes() - 1;
        EXPECT_EQ (curveXml->getAttributeName (last), "type");
        EXPECT_EQ (curveXml->getAttributeValue (last), "function");
    }
}

TEST (PresetStateManager, ListenersAreCalledLastAddedFirstAndMayRemoveThemselves)
{
    GainManager manager;
    std::vector<std::string> log;
    LoggingListener a (log, "a"), b (log, "b"), c (log, "c");
    manager.addListener (&a);
    manager.addListener (&b);
    manager.addListener (&c);
    // Listeners added a, b, c are called c, b, a. c and b remove themselves during the first load,
    // so the second load reaches only a, and the log reads c, b, a, a.
    c.removeSelf = true;
    b.removeSelf = true;

    const auto parent = parse (R"(<doc><PARAMS gain="1"/></doc>)");
    manager.loadFromXml (*parent);
    manager.loadFromXml (*parent);

    EXPECT_EQ (log, (std::vector<std::string> { "c", "b", "a", "a" }));
}

TEST (PresetStateManager, WeakReferenceReadsNullAfterDestruction)
{
    auto manager = std::make_unique<GainManager>();
    juce::WeakReference<PresetStateManager> ref (manager.get());
    EXPECT_EQ (ref.get(), manager.get());

    // Destroying the manager makes the existing reference read nullptr.
    manager.reset();
    EXPECT_EQ (ref.get(), nullptr);
}
