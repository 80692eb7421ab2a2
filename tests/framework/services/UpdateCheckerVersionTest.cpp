/*
 * These tests check how UpdateChecker's Version parses version text, how it orders two versions,
 * and how parseVersionAnswer pulls a version and a release date out of a key:value answer body.
 * Each test walks a table of cases and streams the input text into every expectation, so a failure
 * names the case that broke. Only isNewerThan is exposed for ordering, so two versions count as
 * equal when neither is newer than the other.
 */
#include "framework/services/UpdateChecker.h"

#include <gtest/gtest.h>

using Version = skelda::UpdateChecker::Version;

TEST (UpdateCheckerVersion, ParsesReleasesAndBetas)
{
    struct Case
    {
        const char* text;
        // In the table below, every release expects betaNumber 99, while a bare "beta" suffix with
        // no number expects 0.
        int major, minor, patch, betaNumber;
        bool isBeta;
    };

    // Surrounding spaces and newlines are ignored, missing fields read as 0 (for example "3" gives
    // 3.0.0), and empty or non-numeric text gives 0.0.0 as a release.
    const Case cases[] = {
        { "1.2.1", 1, 2, 1, 99, false },
        { "1.2.1 beta 3", 1, 2, 1, 3, true },
        { "  2.0 \n", 2, 0, 0, 99, false },
        { "1.2.1beta", 1, 2, 1, 0, true },
        { "3", 3, 0, 0, 99, false },
        { "", 0, 0, 0, 99, false },
        { "garbage", 0, 0, 0, 99, false },
    };

    for (const auto& c : cases)
    {
        // Each field is checked on its own, so a single wrong field shows up by name instead of as
        // one failed comparison.
        const auto v = Version::parse (c.text);
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
        EXPECT_EQ (v.betaNumber, c.betaNumber) << c.text;
        EXPECT_EQ (v.isBeta, c.isBeta) << c.text;
    }
}

TEST (UpdateCheckerVersion, ComparesFieldByFieldWithReleasesAboveTheirBetas)
{
    struct Case
    {
        const char *current, *remote;
        bool remoteIsNewer;
    };

    // Versions compare major, then minor, then patch as whole numbers. At an equal number, a beta
    // sits below its release, and betas of the same release order by beta number.
    const Case cases[] = {
        { "1.2.1", "1.2.1", false },
        { "1.2.1", "1.2.2", true },
        { "1.2.1", "1.2.1 beta 7", false },
        { "1.2.1 beta 3", "1.2.1", true },
        { "1.2.1 beta 3", "1.2.1 beta 4", true },
        { "1.2.1 beta 3", "1.2.1 beta 3", false },
        { "1.2.1", "1.3", true },
        { "1.2.1", "0.0.0", false },
        // Fields do not carry into each other: 1.10.0 is not 2.0.0.
        { "1.9.0", "1.10.0", true },
        { "1.10.0", "2.0.0", true },
        { "2.0.0", "1.10.0", false },
        { "1.2.1", "1.1.15", false },
        // A beta never passes its own release, whatever its number.
        { "1.2.1", "1.2.1 beta 150", false },
        { "1.2.0", "1.2.1 beta 1", true },
    };

    // The order of the operands matters here: the remote is asked whether it is newer than the
    // current version, never the reverse.
    for (const auto& c : cases)
        EXPECT_EQ (Version::parse (c.remote).isNewerThan (Version::parse (c.current)), c.remoteIsNewer) << c.current << " against " << c.remote;

    // A default-constructed Version must never count as newer, so the checker offers no update
    // before any answer has arrived.
    EXPECT_FALSE (Version().isNewerThan (Version::parse ("1.2.1"))) << "the remote version before any answer";
}

TEST (UpdateCheckerVersion, ReadsOnlyTheExactKeysOfTheVersionAnswer)
{
    struct Case
    {
        const char* body;
        const char* version;
        juce::int64 releaseDate;
    };

    // MACVERSION is still read, so key matching ignores case. A non-numeric date reads as 0, a
    // trailing newline is dropped from a value, and a body with no matching key gives 0.0.0 with
    // date 0.
    const Case cases[] = {
        { "macVersion:1.2.2;macReleaseDate:1700000000000", "1.2.2", 1700000000000 },
        { "winVersion:9.9.9;MACVERSION:1.3.0;other:x", "1.3.0", 0 },
        { "macReleaseDate:abc;macVersion:1.2.1 beta 7", "1.2.1 beta 7", 0 },
        { "macVersion:2.0.0\n;macReleaseDate:42\n", "2.0.0", 42 },
        // Keys are not trimmed: a space on either side of a key makes another key.
        { " macVersion:9.0.0", "0.0.0", 0 },
        { "macVersion :9.0.0", "0.0.0", 0 },
        { "macVersion", "0.0.0", 0 },
        { "<html>oops</html>", "0.0.0", 0 },
        { "", "0.0.0", 0 },
    };

    for (const auto& c : cases)
    {
        const auto answer = skelda::UpdateChecker::parseVersionAnswer (c.body);
        const auto expected = Version::parse (c.version);
        // Equality is tested as neither version being newer, and isBeta is compared separately
        // because it is set even when no beta number is given.
        EXPECT_FALSE (answer.version.isNewerThan (expected) || expected.isNewerThan (answer.version)) << c.body;
        EXPECT_EQ (answer.version.isBeta, expected.isBeta) << c.body;
        EXPECT_EQ (answer.releaseDate, c.releaseDate) << c.body;
    }
}
