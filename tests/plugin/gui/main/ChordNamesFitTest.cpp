/*
 * Checks that fit keeps chord names from the lowest up while they fit the room and replaces the
 * rest with "+n". Width is one unit per character. Example: the whole chord needs 14, so at 13.9
 * it drops to "C3 E3 G3 +2" (11). The lowest name shows even when the room is too small for it.
 */
#include "plugin/gui/ChordNamesFit.h"

#include <gtest/gtest.h>

using nv::corvel::ChordNamesFit;

TEST (ChordNamesFit, NamesFromTheLowestUpThenHowManyMore)
{
    // One unit a character.
    const auto width = [] (const juce::String& text) { return (float) text.length(); };
    const auto chord = juce::StringArray ({ "C3", "E3", "G3", "B3", "D4" });

    struct Case
    {
        float room;
        const char* shown;
    };

    for (const auto& c : { Case { 14.0f, "C3 E3 G3 B3 D4" }, Case { 13.9f, "C3 E3 G3 +2" }, Case { 8.0f, "C3 E3 +3" }, Case { 5.0f, "C3 +4" },
                           Case { 1.0f, "C3 +4" } })
        EXPECT_EQ (ChordNamesFit::fit (chord, c.room, width), c.shown) << "room " << c.room;

    EXPECT_EQ (ChordNamesFit::fit ({ "A4" }, 1.0f, width), "A4");
    // An empty chord gives empty text.
    EXPECT_EQ (ChordNamesFit::fit ({}, 10.0f, width), "");
}
