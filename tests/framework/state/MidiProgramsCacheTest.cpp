/*
 * These tests cover MidiProgramsCache, which turns the "MIDI Programs" bank of the user presets
 * into program numbers. fill takes the preset manager that the fixture opened; getProgram then
 * maps a program number to a path and a parsed document, and findDocument maps a path back to that
 * same document. The tests also pin down two more rules: lookups after filling allocate nothing,
 * and a fill after the first reads nothing. PendingProgram is tested alone as a slot that keeps
 * the last program posted.
 */
#include "framework/state/MidiProgramsCache.h"
#include "framework/state/PresetFileManagerFixture.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using presets_test::PresetFiles;
using skelda::MidiProgramsCache;

namespace
{
    struct MidiPrograms : PresetFiles
    {
        // Passing an empty relative path returns the bank folder itself, which the fill test uses
        // to check that the folder exists.
        juce::File program (const char* relative) const { return user ("MIDI Programs").getChildFile (relative); }
        MidiProgramsCache cache;
    };
} // namespace

TEST_F (MidiPrograms, ProgramsAreTheValidPresetsInNaturalPathOrder)
{
    writePreset (program ("prog 1.nvpreset"), 1.0);
    writePreset (program ("prog 10.nvpreset"), 10.0);
    writePreset (program ("prog 2.nvpreset"), 2.0);
    writePreset (program ("zz bank/prog 0.nvpreset"), 20.0);
    writePreset (program (".hidden.nvpreset"), 30.0);
    writePreset (program ("notes.txt"), 40.0);
    writePreset (program ("foreign.nvpreset"), 50.0, "Other");
    ASSERT_TRUE (program ("broken.nvpreset").replaceWithText ("not xml"));
    writePreset (user ("elsewhere.nvpreset"), 60.0);

    // Of the nine files written, only four count. A hidden file, a non-.nvpreset file, a preset
    // saved for another root element ("Other"), a file that is not XML, and a preset outside the
    // bank are all skipped. A preset in a subfolder still counts.
    cache.fill (open());
    ASSERT_EQ (cache.size(), 4);

    struct Case
    {
        int program;
        juce::File file;
        double gain;
    };

    // Order is natural by path: "prog 2" comes before "prog 10", and the "zz bank" subfolder sorts
    // after the files at the bank's top level.
    for (const auto& c : { Case { 0, program ("prog 1.nvpreset"), 1.0 },
                           Case { 1, program ("prog 2.nvpreset"), 2.0 },
                           Case { 2, program ("prog 10.nvpreset"), 10.0 },
                           Case { 3, program ("zz bank/prog 0.nvpreset"), 20.0 } })
    {
        SCOPED_TRACE (c.program);
        juce::String path;
        const juce::XmlElement* document = nullptr;
        ASSERT_TRUE (cache.getProgram (c.program, path, document));
        EXPECT_EQ (path, c.file.getFullPathName());
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getChildByName ("PARAMS")->getDoubleAttribute ("gain"), c.gain);
        // findDocument must return the very pointer that getProgram gave for the same path, not a
        // second copy of the document.
        EXPECT_EQ (cache.findDocument (path), document);
    }

    juce::String path;
    const juce::XmlElement* document = nullptr;
    // From here on, misses (4 is one past the last program, plus -1 and 127) and a hit must not
    // allocate at all.
    testing_support::ScopedAllocationCounter allocations;

    for (const auto p : { 4, -1, 127 })
        EXPECT_FALSE (cache.getProgram (p, path, document));

    EXPECT_TRUE (cache.getProgram (2, path, document));
    EXPECT_EQ (allocations.count(), 0u);
    EXPECT_EQ (cache.findDocument (user ("elsewhere.nvpreset").getFullPathName()), nullptr);
}

TEST_F (MidiPrograms, FirstFillCreatesTheBankAndLaterFillsReadNothing)
{
    auto& presets = open();
    EXPECT_EQ (cache.size(), 0);
    ASSERT_FALSE (program ("").exists());

    // The first fill creates the missing bank folder and finds it empty.
    cache.fill (presets);
    EXPECT_TRUE (program ("").isDirectory());
    EXPECT_EQ (cache.size(), 0);

    writePreset (program ("late.nvpreset"), 1.0);
    // A preset written after the first fill is not seen, so a later fill does not rescan the
    // folder.
    cache.fill (presets);
    EXPECT_EQ (cache.size(), 0);
}

TEST (MidiProgramsPending, TakesTheLastPostedProgramOnce)
{
    // take returns -1 when nothing is pending. A second post replaces the first, and a take
    // empties the slot.
    MidiProgramsCache::PendingProgram pending;
    EXPECT_EQ (pending.take(), -1);

    pending.post (2);
    pending.post (0);
    EXPECT_EQ (pending.take(), 0);
    EXPECT_EQ (pending.take(), -1);
}
