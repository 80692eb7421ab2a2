// The checker against a server on 127.0.0.1, through the real network code.
#include "framework/services/UpdateChecker.h"
#include "support/LocalHttpServer.h"
#include "support/gui/EditorHarness.h"

using testing_support::LocalHttpServer;
using testing_support::waitFor;

namespace
{
    // Counts each listener callback and keeps the values of the last one.
    struct Recorder : skelda::UpdateChecker::Listener
    {
        void versionCheckFinished (skelda::UpdateChecker*, bool isNew, juce::int64 date) override
        {
            ++versionChecks;
            newVersion = isNew;
            releaseDate = date;
        }

        void changeLogReceived (skelda::UpdateChecker*, const juce::String& log) override
        {
            ++changeLogs;
            changeLog = log;
        }

        int versionChecks = 0, changeLogs = 0;
        bool newVersion = false;
        // Starts at -1, so a reported date of 0 can be told apart from no report at all.
        juce::int64 releaseDate = -1;
        juce::String changeLog;
    };

    struct CheckerFixture : testing::Test
    {
        CheckerFixture()
        {
            EXPECT_TRUE (server.start());
            // Every script the checker asks for is appended under this base path.
            checker.setBaseAddress (juce::URL (server.getAddress ("/releaseNotes/corvel")));
        }

        // Maps a script name to the full path the checker requests under the base address.
        void answer (const juce::String& script, const LocalHttpServer::Answer& a) { server.setAnswer ("/releaseNotes/corvel/" + script, a); }

        bool checkVersion()
        {
            const auto before = recorder.versionChecks;
            checker.startVersionCheck();
            // Compares with the count taken before the start, so an earlier report cannot satisfy
            // the wait.
            return waitFor ([&] { return recorder.versionChecks > before; });
        }

        const juce::ScopedJuceInitialiser_GUI gui;
        LocalHttpServer server;
        Recorder recorder;
        // Declared after the recorder, so the checker is destroyed first while its listener still
        // exists.
        skelda::UpdateChecker checker { "Web Updater", "1.2.1", &recorder };
    };
}

TEST_F (CheckerFixture, ReportsWhetherTheServedVersionIsNewerWithItsReleaseDate)
{
    struct Case
    {
        const char* name;
        LocalHttpServer::Answer answer;
        bool newVersion;
        juce::int64 releaseDate;
    };

    // The running version is 1.2.1. 1.2.2 is newer, and the same version or a beta of it is not.
    // The date is reported whether or not the version key is present, and 0 is reported when no
    // date key matches. A key with a leading space matches neither key.
    const Case cases[] = {
        { "newer release", { 200, "macVersion:1.2.2;macReleaseDate:1700000000000", 0, {} }, true, 1700000000000 },
        { "same version", { 200, "macVersion:1.2.1;macReleaseDate:1600000000000", 0, {} }, false, 1600000000000 },
        { "beta of the running release", { 200, "macVersion:1.2.1 beta 7;macReleaseDate:5", 0, {} }, false, 5 },
        { "garbage", { 200, "\x01\x02 <html>nothing here</html>", 0, {} }, false, 0 },
        { "no macVersion", { 200, "winVersion:9.9.9;macReleaseDate:7", 0, {} }, false, 7 },
        { "key with a space", { 200, " macVersion:9.9.9", 0, {} }, false, 0 },
    };

    for (const auto& c : cases)
    {
        // Each case uses a new checker that shares the recorder and the fixture's base address.
        skelda::UpdateChecker fresh ("Web Updater", "1.2.1", &recorder);
        fresh.setBaseAddress (checker.getBaseAddress());
        answer ("lastVersion.php", c.answer);
        const auto before = recorder.versionChecks;
        fresh.startVersionCheck();
        ASSERT_TRUE (waitFor ([&] { return recorder.versionChecks > before; })) << c.name;
        EXPECT_EQ (recorder.newVersion, c.newVersion) << c.name;
        EXPECT_EQ (recorder.releaseDate, c.releaseDate) << c.name;
    }

    // The count of requests equals the count of cases, so no case retries.
    EXPECT_EQ (server.getRequestCount ("/releaseNotes/corvel/lastVersion.php"), (int) std::size (cases)) << "one plain GET each";
    // The thread name is the first constructor argument.
    EXPECT_EQ (checker.getThreadName(), "Web Updater");
}

TEST_F (CheckerFixture, AServerErrorOrARedirectLoopIsNoAnswer)
{
    // An error page that happens to carry the key must not count as the site's answer.
    answer ("lastVersion.php", { 500, "macVersion:9.9.9", 0, {} });
    // A 500 answer still produces a report, but the version is not counted as new.
    ASSERT_TRUE (checkVersion());
    EXPECT_FALSE (recorder.newVersion);

    // /loop redirects to itself, and the script redirects into it.
    server.setAnswer ("/loop", { 302, "", 0, { "Location: /loop" } });
    answer ("lastVersion.php", { 302, "", 0, { "Location: /loop" } });
    ASSERT_TRUE (checkVersion());
    EXPECT_FALSE (recorder.newVersion);
    EXPECT_EQ (server.getRequestCount ("/loop"), 5) << "at most five redirects are followed";
}

TEST_F (CheckerFixture, FollowsARedirect)
{
    server.setAnswer ("/moved/lastVersion.php", { 200, "macVersion:1.3.0;macReleaseDate:11", 0, {} });
    // After a 301 the checker reads the page at the new location.
    answer ("lastVersion.php", { 301, "", 0, { "Location: /moved/lastVersion.php" } });
    ASSERT_TRUE (checkVersion());
    EXPECT_TRUE (recorder.newVersion);
    EXPECT_EQ (recorder.releaseDate, 11);
}

TEST_F (CheckerFixture, WithoutAServerTheLastAnswerThatCameDecides)
{
    server.stop(); // the port is closed: connections are refused
    // A refused connection still reports, and the new version is false.
    ASSERT_TRUE (checkVersion()) << "a failed request still reports";
    EXPECT_FALSE (recorder.newVersion);

    LocalHttpServer second;
    ASSERT_TRUE (second.start());
    second.setAnswer ("/releaseNotes/corvel/lastVersion.php", { 200, "macVersion:1.2.2;macReleaseDate:3", 0, {} });
    // Points the same checker at a second server that answers with a newer version.
    checker.setBaseAddress (juce::URL (second.getAddress ("/releaseNotes/corvel")));
    ASSERT_TRUE (checkVersion());
    EXPECT_TRUE (recorder.newVersion);

    second.stop();
    // The request now fails, yet the report repeats the remote version and date of the last
    // success.
    ASSERT_TRUE (checkVersion());
    EXPECT_TRUE (recorder.newVersion) << "the remote version of the last success stays";
    EXPECT_EQ (recorder.releaseDate, 3);
}

TEST_F (CheckerFixture, ChangeLogIsTheWholeBodyUnlessThePageIsMissing)
{
    struct Case
    {
        const char* name;
        LocalHttpServer::Answer answer;
        const char* expected;
    };

    // A body is returned as is, semicolons and colons included. A body with the missing-page text
    // gives an empty log, and so does any non-200 status.
    const Case cases[] = {
        { "plain text", { 200, "Version 1.2.2\n- fixes; more: fixes\n", 0, {} }, "Version 1.2.2\n- fixes; more: fixes\n" },
        { "missing page", { 200, "<h1>Sorry, the page you're looking for is not available</h1>", 0, {} }, "" },
        { "empty body", { 200, "", 0, {} }, "" },
        { "server error", { 500, "Internal error", 0, {} }, "" },
        { "not found", { 404, "Not here", 0, {} }, "" },
    };

    for (const auto& c : cases)
    {
        answer ("changeLogMac.php", c.answer);
        const auto before = recorder.changeLogs;
        checker.startChangeLogFetch();
        ASSERT_TRUE (waitFor ([&] { return recorder.changeLogs > before; })) << c.name;
        EXPECT_EQ (recorder.changeLog, juce::String (c.expected)) << c.name;
    }

    EXPECT_EQ (recorder.versionChecks, 0) << "a change-log fetch is not a version check";
}

TEST_F (CheckerFixture, RefusesAnAnswerTooLargeToHold)
{
    // One byte over maxAnswerBytes makes the delivered log empty.
    answer ("changeLogMac.php", { 200, juce::String::repeatedString ("x", skelda::UpdateChecker::maxAnswerBytes + 1), 0, {} });
    checker.startChangeLogFetch();
    ASSERT_TRUE (waitFor ([&] { return recorder.changeLogs > 0; }));
    EXPECT_TRUE (recorder.changeLog.isEmpty());
}

TEST_F (CheckerFixture, DestructionCutsASlowAnswerShort)
{
    // The server holds this answer for 5000 ms.
    answer ("lastVersion.php", { 200, "macVersion:9.9.9", 5000, {} });
    auto slow = std::make_unique<skelda::UpdateChecker> ("Web Updater", "1.2.1", &recorder);
    slow->setBaseAddress (checker.getBaseAddress());
    slow->startVersionCheck();
    ASSERT_TRUE (waitFor ([&] { return server.isHoldingAnAnswer(); })) << "the request reached the server";

    const auto start = std::chrono::steady_clock::now();
    // Destroys the checker while the server still holds the answer.
    slow.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Correctness bound, not a speed measure: far under the five seconds the answer would take.
    EXPECT_LT (elapsed, std::chrono::milliseconds (2000));
    // Whatever the checker posted before it went is delivered now, and must report nothing.
    ASSERT_TRUE (testing_support::deliverPostedMessages());
    EXPECT_EQ (recorder.versionChecks, 0) << "nothing is reported after destruction";
}
