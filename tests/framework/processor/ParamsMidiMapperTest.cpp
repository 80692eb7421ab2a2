/*
 * Tests the MIDI controller mapper: setMapping and removeMapping on the message thread,
 * handleController on the audio thread, and saveToXml/loadFromXml for preset state.
 * handleController scales a 0..127 controller value onto each mapped parameter's range. When it is
 * given a parameter to learn, it moves that parameter at once and queues the mapping, which
 * handlePendingLearns or the message loop applies later. The tests check listener notifications,
 * the saved attribute order, that the audio path allocates nothing, and that concurrent changes
 * leave the audio side and the saved mapping in agreement.
 */
#include "framework/processor/ParamsMidiMapper.h"
#include "framework/params/ParamFloat.h"
#include "framework/params/ParamInt.h"
#include "framework/processor/PluginProcessor.h"
#include "support/AllocationCounter.h"

#include "support/ParamsOnlyProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using skelda::Param;
using skelda::ParamsMidiMapper;

namespace
{
    /** Four parameters shaped like the plug-in's. */
    struct ParamsOnlyProcessor : testing_support::ParamsOnlyProcessor
    {
        ParamsOnlyProcessor()
        {
            // Ranges are chosen so scaling is easy to check: numModes spans 1 to 1000 as an
            // integer, and the three floats span -50 to 150 and start at 10.
            getParamSet().addParam (new skelda::ParamInt ("numModes", "Modes", "", 1.0, 1000.0, 1.0, 100.0, 100.0));
            for (const auto* id : { "width", "dry", "wet" })
                getParamSet().addParam (new skelda::ParamFloat (id, id, "", -50.0, 150.0, 0.0, 10.0, 10.0));
        }
    };

    struct Recorder : ParamsMidiMapper::Listener,
                      skelda::PresetStateManager::Listener
    {
        void mappingChanged (ParamsMidiMapper*, const juce::String& id, int controller) override
        {
            // Recorded as "id=controller", with -1 when a mapping is removed.
            calls.add (id + "=" + juce::String (controller));
            // Once any call arrives off the message thread the flag stays set, so a single stray
            // notification fails the test.
            offMessageThread = offMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        void presetStateChanged (skelda::PresetStateManager*) override { ++stateCalls; }

        juce::StringArray calls;
        int stateCalls = 0;
        bool offMessageThread = false;
    };

    struct MidiMapping : testing::Test
    {
        MidiMapping()
        {
            // Registered here and removed in the destructor body, which runs before the members
            // are destroyed, so the mapper never holds a dangling recorder.
            mapper.addListener (static_cast<ParamsMidiMapper::Listener*> (&recorder));
            mapper.addListener (static_cast<skelda::PresetStateManager::Listener*> (&recorder));
        }

        ~MidiMapping() override
        {
            mapper.removeListener (static_cast<skelda::PresetStateManager::Listener*> (&recorder));
            mapper.removeListener (static_cast<ParamsMidiMapper::Listener*> (&recorder));
        }

        Param& param (const char* id) { return *processor->getParamSet().getParam (id); }
        double value (const char* id) { return param (id).getValue(); }

        juce::String savedMapping()
        {
            juce::XmlElement parent ("Corvel");
            mapper.saveToXml (parent);
            return parent.getChildByName ("MIDImapping")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        }

        static std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }

        const juce::ScopedJuceInitialiser_GUI juceInit;
        // Built before mapper, which is constructed from it, and destroyed after it.
        const std::unique_ptr<ParamsOnlyProcessor> processor = std::make_unique<ParamsOnlyProcessor>();
        ParamsMidiMapper mapper { *processor };
        Recorder recorder;
    };
} // namespace

TEST_F (MidiMapping, ControllerValueSetsMappedParameterThroughItsRange)
{
    // Controller 7 drives two parameters, controller 8 is mapped to an id that is no parameter,
    // and controller 9 is never mapped.
    mapper.setMapping (7, "width");
    mapper.setMapping (7, "numModes");
    mapper.setMapping (8, "notAParameter");

    struct Case
    {
        int value;
        double width, numModes;
    };

    // Value 64 gives width -50 + 200 * 64 / 127 ≈ 50.79 and numModes 1 + 999 * 64 / 127 ≈ 504.43,
    // which the integer parameter holds as 504.
    for (const auto& c : { Case { 127, 150.0, 1000.0 }, Case { 0, -50.0, 1.0 }, Case { 64, -50.0 + 200.0 * 64.0 / 127.0, 504.0 } })
    {
        SCOPED_TRACE (c.value);
        mapper.handleController (7, c.value, nullptr);
        // Controllers 8 and 9 get the opposite value; dry and wet staying at 10 shows that neither
        // reaches a parameter.
        mapper.handleController (8, 127 - c.value, nullptr);
        mapper.handleController (9, 127 - c.value, nullptr);
        EXPECT_FLOAT_EQ (value ("width"), c.width); // parameters hold floats
        EXPECT_DOUBLE_EQ (value ("numModes"), c.numModes);
        EXPECT_DOUBLE_EQ (value ("dry"), 10.0);
        EXPECT_DOUBLE_EQ (value ("wet"), 10.0);
    }
}

TEST_F (MidiMapping, ControllerDrivesSeveralParametersAndRelearnMovesOne)
{
    // Mapping the same pair twice changes nothing the second time: only one "wet=1" is recorded.
    mapper.setMapping (1, "width");
    mapper.setMapping (1, "wet");
    mapper.setMapping (1, "wet");
    mapper.handleController (1, 127, nullptr);
    EXPECT_DOUBLE_EQ (value ("width"), 150.0);
    EXPECT_DOUBLE_EQ (value ("wet"), 150.0);

    // Mapping width to 2 moves it off 1, so controller 1 then drives wet alone and width keeps
    // 150.
    mapper.setMapping (2, "width");
    mapper.handleController (1, 0, nullptr);
    EXPECT_DOUBLE_EQ (value ("width"), 150.0);
    EXPECT_DOUBLE_EQ (value ("wet"), -50.0);
    EXPECT_EQ (mapper.getMappedController ("width"), 2);

    // The second removal finds nothing and adds no notification, so the four calls and four state
    // changes match the four real changes.
    mapper.removeMapping ("wet");
    mapper.removeMapping ("wet");
    mapper.handleController (1, 127, nullptr);
    EXPECT_DOUBLE_EQ (value ("wet"), -50.0);
    EXPECT_EQ (mapper.getMappedController ("wet"), -1);

    EXPECT_EQ (recorder.calls, juce::StringArray ({ "width=1", "wet=1", "width=2", "wet=-1" }));
    EXPECT_EQ (recorder.stateCalls, 4);
}

TEST_F (MidiMapping, StateListsLastParameterFirstAndLoadReplacesTheMapping)
{
    mapper.setMapping (20, "numModes");
    mapper.setMapping (7, "wet");
    // The element lists the most recently mapped parameter first.
    EXPECT_EQ (savedMapping(), R"(<MIDImapping wet="7" numModes="20"/>)");

    struct Case
    {
        const char* state;
        bool loaded;
        const char* saved;
    };

    // A successful load replaces the whole mapping: dry's 5 and numModes's 20 go unless the state
    // names them, -1 and unknown ids are dropped, and an empty element clears everything. Without
    // a MIDImapping child the load returns false and keeps the mapping.
    const std::vector<Case> cases = {
        { R"(<p><MIDImapping wet="3" width="-1" unknown="5"/></p>)", true, R"(<MIDImapping wet="3"/>)" },
        { R"(<p><MIDImapping numModes="4" dry="4" width="9"/></p>)", true, R"(<MIDImapping dry="4" width="9" numModes="4"/>)" },
        { R"(<p><MIDImapping/></p>)", true, R"(<MIDImapping/>)" },
        { R"(<p><other dry="1"/></p>)", false, R"(<MIDImapping dry="5" numModes="20"/>)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        // Each case starts from numModes on 20 and dry on 5.
        mapper.setMapping (20, "numModes");
        mapper.setMapping (5, "dry");
        EXPECT_EQ (mapper.loadFromXml (*parse (c.state)), c.loaded);
        EXPECT_EQ (savedMapping(), c.saved);
    }

    // The audio side follows the last load: dry and numModes on 4, width on 9.
    mapper.loadFromXml (*parse (cases[1].state));
    mapper.handleController (4, 127, nullptr);
    // Controllers 5 and 20 held dry and numModes before this load; sending 0 on them would drive
    // those parameters to their minimum if the old entries had survived.
    mapper.handleController (5, 0, nullptr);
    mapper.handleController (20, 0, nullptr);
    EXPECT_DOUBLE_EQ (value ("dry"), 150.0);
    EXPECT_DOUBLE_EQ (value ("numModes"), 1000.0);
    // Width stays at its initial 10 because only controller 9 drives it now.
    EXPECT_DOUBLE_EQ (value ("width"), 10.0);
}

TEST_F (MidiMapping, LearnOnTheAudioThreadActsAtOnceAndMapsOnTheMessageThread)
{
    // Dry is on 6 before learning, so the second learn shares a controller with an existing
    // mapping.
    mapper.setMapping (6, "dry");

    std::thread audio ([this] {
                           // While wet is being learned, each incoming controller moves wet at
                           // once: 127 on 5 and then 0 on 6 leave it at -50, and controller 6 also
                           // drives dry to -50.
                           mapper.handleController (5, 127, &param ("wet"));
                           mapper.handleController (6, 0, &param ("wet")); });
    audio.join();

    EXPECT_DOUBLE_EQ (value ("wet"), -50.0);
    EXPECT_DOUBLE_EQ (value ("dry"), -50.0);
    // The mapping itself is not stored yet when the audio thread has finished.
    EXPECT_EQ (mapper.getMappedController ("wet"), -1);

    // Pumps the message loop for up to 100 × 20 ms until the queued learns have been applied.
    for (int i = 0; i < 100 && mapper.getMappedController ("wet") != 6; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (mapper.getMappedController ("wet"), 6);
    // Both learns are applied in order on the message thread, so wet ends on 6, the later one.
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "dry=6", "wet=5", "wet=6" }));
    EXPECT_FALSE (recorder.offMessageThread);

    // Controller 6 now drives both dry and wet.
    mapper.handleController (6, 127, nullptr);
    EXPECT_DOUBLE_EQ (value ("wet"), 150.0);
    EXPECT_DOUBLE_EQ (value ("dry"), 150.0);
}

TEST_F (MidiMapping, ControllersAndLearnsDoNotAllocate)
{
    // Controller 3 drives three parameters, so each call does the full fan-out.
    for (const auto* id : { "numModes", "width", "dry" })
        mapper.setMapping (3, id);

    auto* learning = &param ("wet");
    // Counts allocations from here to the end of scope, which covers only the audio-side calls.
    testing_support::ScopedAllocationCounter allocations;

    for (int v = 0; v < 128; ++v)
    {
        mapper.handleController (3, v, nullptr);
        // Learns wet on every controller number from 0 to 127, each with a different value; the
        // last call, 127, leaves wet at its maximum.
        mapper.handleController (v, v, learning);
    }

    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_DOUBLE_EQ (value ("dry"), 150.0);
    EXPECT_DOUBLE_EQ (value ("wet"), 150.0);
}

TEST_F (MidiMapping, AudioThreadSeesWholeMappingsWhileTheMessageThreadChangesThem)
{
    std::atomic<bool> done { false };

    std::thread audio ([this, &done] {
                           // Sends every value on controllers 0 to 3 and learns wet on one call in
                           // fifty, while the loop below remaps, removes, applies learns and
                           // serialises at the same time.
                           for (int i = 0; i < 200000; ++i)
                               mapper.handleController (i % 4, i % 128, i % 50 == 0 ? &param ("wet") : nullptr);
                           done = true; });

    for (int i = 0; ! done; ++i)
    {
        // Mappings stay within controllers 0 to 3, so each change can collide with the audio
        // thread's traffic.
        mapper.setMapping (i % 4, i % 3 == 0 ? "dry" : "width");
        if (i % 5 == 0)
            mapper.removeMapping ("numModes");
        else
            mapper.setMapping ((i + 1) % 4, "numModes");

        mapper.handlePendingLearns();
        savedMapping();
    }

    audio.join();
    // Applies any learns still queued after the audio thread has finished.
    mapper.handlePendingLearns();

    // After the race the published copy must agree with the tables: exactly the mapped parameters move.
    const auto saved = parse (savedMapping().toRawUTF8());
    const auto ids = { "numModes", "width", "dry", "wet" };

    // Resetting every parameter means that any movement after driving 0..3 shows which parameters
    // are mapped.
    for (const auto* id : ids)
        param (id).setValue (Param::fromHost, nullptr, 10.0);

    for (int controller = 0; controller < 4; ++controller)
        mapper.handleController (controller, 127, nullptr);

    for (const auto* id : ids)
    {
        SCOPED_TRACE (id);
        const auto controller = saved->getIntAttribute (id, -1);
        EXPECT_EQ (mapper.getMappedController (id), controller);
        // A parameter mapped into 0..3 must reach its maximum from 127, and an unmapped one (-1)
        // keeps 10, so the saved state, getMappedController and the audio side must all agree.
        EXPECT_DOUBLE_EQ (value (id), controller >= 0 && controller < 4 ? param (id).maximum : 10.0);
    }
}
