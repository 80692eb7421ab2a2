/*
 * Tests how a ParamSet turns its parameters into XML and back. Saved parameters become attributes
 * of a PARAMS element in the order they were added. When state is read, meta parameters are
 * applied before the others, and parameters marked unsaved or frozen keep their values. Every
 * change reaches the set's preset-state listeners.
 */
#include "framework/params/ParamSet.h"
#include "framework/params/ParamBool.h"
#include "framework/params/ParamFloat.h"

#include <gtest/gtest.h>

using skelda::Param;

namespace
{
    struct OrderRecorder : Param::Listener
    {
        // Logs ids only for fromState, the type readState sends, so the log shows the order in
        // which a restore applies values.
        void paramChanged (Param* p, int type, double, double) override
        {
            if (type == Param::fromState)
                order.add (p->id);
        }
        juce::StringArray order;
    };

    struct StateCounter : skelda::PresetStateManager::Listener
    {
        void presetStateChanged (skelda::PresetStateManager*) override { ++calls; }
        int calls = 0;
    };

    /** A small set shaped like the plug-in's: levels, a meta link and an unsaved counter. */
    struct ParamSetState : testing::Test
    {
        ParamSetState()
        {
            set.addParam (width = new skelda::ParamFloat ("width", "Width", "%", 0.0, 100.0, 0.1, 0.0, 0.0));
            set.addParam (dry = new skelda::ParamFloat ("dry", "Dry", "dB", -61.0, 18.0, 0.1, 0.0, 0.0));
            set.addParam (link = new skelda::ParamBool ("dryWetLink", "Dry/Wet Link"));
            set.addParam (counter = new skelda::ParamFloat ("internal", "--", "", 0.0, 100.0, 0.0, 0.0, 0.0));
            // As a meta parameter the link is applied first on restore, and when it is missing it
            // drops to its minimum rather than its default.
            link->meta = true;
            // Kept out of saved state: saveToXml writes no attribute for it and readState ignores
            // one if present.
            counter->savedInState = false;
        }

        static std::unique_ptr<juce::XmlElement> parse (const char* text) { return juce::parseXML (juce::String (text)); }

        skelda::ParamSet set;
        Param *width, *dry, *link, *counter;
    };
}

TEST_F (ParamSetState, WritesSavedParametersAsDoublesInOrder)
{
    width->setValue (Param::fromHost, nullptr, 50.0);
    dry->setValue (Param::fromHost, nullptr, -3.5);
    counter->setValue (Param::fromHost, nullptr, 7.0);
    juce::XmlElement parent ("Corvel");
    set.saveToXml (parent);

    // Each value is written as a double, the bool link as 0.0. internal is absent although it was
    // set to 7.
    EXPECT_EQ (parent.getChildByName ("PARAMS")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PARAMS width=\"50.0\" dry=\"-3.5\" dryWetLink=\"0.0\"/>");
}

TEST_F (ParamSetState, MissingMetaLandsOnItsMinimumOthersOnTheirDefault)
{
    width->setValue (Param::fromHost, nullptr, 50.0);
    link->setValue (Param::fromHost, nullptr, 1.0);
    dry->setValue (Param::fromHost, nullptr, -10.0);

    // Only dry is present. The meta link falls to 0 though it was 1, and width returns to its
    // default of 0 instead of keeping 50.
    set.readState (*parse ("<PARAMS dry=\"-3\"/>"));
    EXPECT_EQ (link->getValue(), 0.0);
    EXPECT_EQ (width->getValue(), 0.0);
    EXPECT_EQ (dry->getValue(), -3.0);
}

TEST_F (ParamSetState, MetaParametersArriveFirstAndUnsavedOnesAreLeftAlone)
{
    OrderRecorder recorder;
    counter->setValue (Param::fromHost, nullptr, 5.0);

    for (auto* p : { width, dry, link, counter })
        p->addListener (&recorder);

    // addListener already sent four fromState values. Clearing them leaves only what readState
    // sends.
    recorder.order.clear();
    set.readState (*parse ("<PARAMS width=\"20\" dry=\"-6\" dryWetLink=\"1\" internal=\"9\"/>"));
    EXPECT_EQ (recorder.order.joinIntoString (","), "dryWetLink,width,dry");
    EXPECT_EQ (counter->getValue(), 5.0);

    for (auto* p : { width, dry, link, counter })
        p->removeListener (&recorder);
}

TEST_F (ParamSetState, StoredValuesArriveInFloatPrecision)
{
    // 0.1 is stored as the nearest float to 0.1. Text that is no number gives 0, which lies inside
    // dry's range of -61 to 18.
    set.readState (*parse ("<PARAMS width=\"0.1\" dry=\"bogus\"/>"));
    EXPECT_EQ (width->getValue(), static_cast<double> (0.1f));
    EXPECT_EQ (dry->getValue(), 0.0) << "text that is no number reads as 0";
}

TEST_F (ParamSetState, FrozenParametersKeepTheirValues)
{
    width->setValue (Param::fromHost, nullptr, 42.0);
    width->setFrozen (true);
    set.readState (*parse ("<PARAMS width=\"10\" dry=\"-20\"/>"));
    EXPECT_EQ (width->getValue(), 42.0);
    EXPECT_EQ (dry->getValue(), -20.0);
}

TEST_F (ParamSetState, EveryChangeOfAnyKindIsAPresetStateChange)
{
    StateCounter counted;
    set.addListener (&counted);

    // Types 0 to 5 each move width to a new value, 10 up to 60, so all six count.
    for (int type = 0; type <= 5; ++type)
        width->setValue (type, nullptr, 10.0 * (type + 1));

    EXPECT_EQ (counted.calls, 6);
    // loadFromXml takes the PARAMS child of the root. Width moving from 60 to 1 adds one call, and
    // the restore itself adds another.
    EXPECT_TRUE (set.loadFromXml (*parse ("<Corvel><PARAMS width=\"1\"/></Corvel>")));
    EXPECT_EQ (counted.calls, 8) << "one for the value, one for the restore";
    set.removeListener (&counted);
}
