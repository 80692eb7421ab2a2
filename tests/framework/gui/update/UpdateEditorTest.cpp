// The editor's side of the update check, against a server on 127.0.0.1 with a stand-in clock.
#include "support/LocalHttpServer.h"
#include "support/gui/EditorHarness.h"

#include <chrono>

using skelda::PluginEditor;
using testing_support::deliverPostedMessages;
using testing_support::EditorHarness;
using testing_support::LocalHttpServer;
using testing_support::runMessageLoop;
using testing_support::waitFor;

namespace
{
    // Times are in milliseconds: an hour is 3,600,000 and a day is 86,400,000.
    constexpr juce::int64 hour = 3600000, day = 24 * hour;
    // Ages that stand for stored times rather than times before now.
    constexpr juce::int64 never = std::numeric_limits<juce::int64>::min(), endOfTime = never + 1;
    // Both scripts sit under the base path that reopenAgainstServer gives the editor.
    const juce::String versionScript = "/releaseNotes/corvel/lastVersion.php", changeLogScript = "/releaseNotes/corvel/changeLogMac.php";

    /** Counts the change logs the editors' checkers deliver, heard beside the editor. */
    struct Reports : skelda::UpdateChecker::Listener
    {
        // Version reports are ignored here, and only change logs are counted.
        void versionCheckFinished (skelda::UpdateChecker*, bool, juce::int64) override {}
        void changeLogReceived (skelda::UpdateChecker*, const juce::String&) override { ++changeLogs; }
        int changeLogs = 0;
    };

    struct UpdateEditor : testing::Test
    {
        // The static hooks are saved, so the destructor can restore them for later tests.
        UpdateEditor() : savedAddress (PluginEditor::releaseNotesURLForTests), savedClock (PluginEditor::clockForTests)
        {
            EXPECT_TRUE (server.start());
            PluginEditor::releaseNotesURLForTests = [this] { return releaseNotes; };
            // The editor reads its current time from now, so a test moves time forward by adding
            // to it.
            PluginEditor::clockForTests = [this] { return now.load(); };
            // Opens without asking anything, so that a test can set the preferences first.
            h = std::make_unique<EditorHarness>();
            // onOpen runs on every opening, so each new editor's checker also reports to this
            // fixture.
            h->onOpen = [this] (nv::corvel::CorvelEditor& e) { e.getUpdateChecker().addListener (&reports); };
        }

        ~UpdateEditor() override
        {
            // The editor is closed before the hooks are restored, while they still point at this
            // fixture.
            h.reset();
            PluginEditor::releaseNotesURLForTests = savedAddress;
            PluginEditor::clockForTests = savedClock;
        }

        skelda::GlobalPreferences& prefs() { return h->processor.getGlobalPreferences(); }
        /** The time an age before now stands for; negative ages are in the future. */
        juce::int64 aged (juce::int64 age) const
        {
            // never maps to a stored 0 and endOfTime to the largest int64. Otherwise the result is
            // now minus the age: an age of hour gives now - 3,600,000, and -day gives now +
            // 86,400,000.
            return age == never ? 0 : age == endOfTime ? std::numeric_limits<juce::int64>::max()
                                                       : now - age;
        }
        juce::String pref (const char* key) { return prefs().getFile().getValue (key); }

        void serveVersion (const juce::String& version, juce::int64 releaseDate)
        {
            // The body has the form "macVersion:V;macReleaseDate:D".
            server.setAnswer (versionScript, { 200, "macVersion:" + version + ";macReleaseDate:" + juce::String (releaseDate), 0, {} });
        }

        void reopenAgainstServer()
        {
            // Close and open again, so the new editor reads the server's address, which is set in
            // between.
            h->close();
            releaseNotes = server.getAddress ("/releaseNotes/corvel");
            h->open();
        }

        /** Until the opening's check has been reported. */
        bool waitForCheck()
        {
            // The check counts as reported once the stored last-check time equals the current
            // clock.
            return waitFor ([&] { return prefs().getLastVersionCheck() == now.load(); });
        }
        /** A checker that never started its thread has asked nothing and never will. */
        bool startedNoCheck() { return ! h->editor->getUpdateChecker().isThreadRunning(); }

        const std::function<juce::String()> savedAddress;
        const std::function<juce::int64()> savedClock;
        LocalHttpServer server;
        juce::String releaseNotes;
        std::atomic<juce::int64> now { 1800000000000 };
        Reports reports;
        std::unique_ptr<EditorHarness> h;
    };

    // Every child except the overlay must have the given enabled state. A failure names the child.
    void expectOthersEnabled (juce::Component& editor, juce::Component& overlay, bool enabled)
    {
        for (auto* child : editor.getChildren())
            if (child != &overlay)
                EXPECT_EQ (child->isEnabled(), enabled) << child->getName();
    }
}

TEST_F (UpdateEditor, ANewReleaseShowsItsChangeLogOverTheDisabledEditorUntilClosed)
{
    // A release newer than 1.2.1 and an hour old leads to a change-log fetch at opening.
    serveVersion ("1.2.2", now - hour);
    server.setAnswer (changeLogScript, { 200, "Version 1.2.2\n- Resonators ring longer", 0, {} });
    reopenAgainstServer();

    auto& editor = *h->editor;
    auto& overlay = editor.getChangeLogOverlay();
    ASSERT_TRUE (waitFor ([&] { return editor.isChangeLogPending(); }));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getChangeLog(), "Version 1.2.2\n- Resonators ring longer");
    // The overlay covers the whole editor.
    EXPECT_EQ (overlay.getBounds(), editor.getLocalBounds());
    const auto& children = editor.getChildren();

    // Every child above the overlay in z-order must be hidden, so nothing draws over the log.
    for (auto i = children.indexOf (&overlay) + 1; i < children.size(); ++i)
        EXPECT_FALSE (children[i]->isVisible()) << typeid (*children[i]).name() << " shows above the change log";
    EXPECT_TRUE (overlay.isEnabled());
    expectOthersEnabled (editor, overlay, false);
    // Both stored times equal the clock at opening, and each script was requested once.
    EXPECT_EQ (pref ("lastVersionCheck"), juce::String (now.load()));
    EXPECT_EQ (pref ("lastChangeLogTime"), juce::String (now.load()));
    EXPECT_EQ (server.getRequestCount (versionScript), 1);
    EXPECT_EQ (server.getRequestCount (changeLogScript), 1);

    juce::Array<juce::URL> opened;
    // Records the URLs instead of opening them.
    overlay.openPage = [&] (const juce::URL& u) { opened.add (u); };
    auto& close = overlay.getCloseButton();
    h->mouse().click (close, close.getLocalBounds().getCentre().toFloat());

    EXPECT_FALSE (editor.isChangeLogPending());
    EXPECT_FALSE (overlay.isVisible());
    // Closing re-enables every child that the overlay disabled.
    expectOthersEnabled (editor, overlay, true);
    EXPECT_TRUE (opened.isEmpty()) << "close opens nothing";
}

TEST_F (UpdateEditor, ProceedingOpensTheProductPageAndCloses)
{
    auto& editor = *h->editor;
    auto& overlay = editor.getChangeLogOverlay();
    juce::Array<juce::URL> opened;
    overlay.openPage = [&] (const juce::URL& u) { opened.add (u); };
    // A child disabled for another reason before the change log came stays disabled after it.
    editor.getFooter().setEnabled (false);

    // Shows a log directly, with no server involved.
    editor.showChangeLog ("Version 1.2.2");
    expectOthersEnabled (editor, overlay, false);
    auto& download = overlay.getDownloadButton();
    h->mouse().click (download, download.getLocalBounds().getCentre().toFloat());

    ASSERT_EQ (opened.size(), 1);
    // The download button opens exactly one URL, the product page.
    EXPECT_EQ (opened[0].toString (false), "https://nuvara.audio/product/corvel");
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (editor.isChangeLogPending());
    EXPECT_TRUE (editor.getHeader().isEnabled());
    // The footer, disabled before the log came, stays disabled after it closes.
    EXPECT_FALSE (editor.getFooter().isEnabled());
}

TEST_F (UpdateEditor, AMissingOrEmptyChangeLogShowsNothing)
{
    // The missing-page text, an empty body and whitespace only all count as having no log.
    const char* bodies[] = { "<p>Sorry, the page you're looking for is not available.</p>", "", " \n " };

    for (const auto* body : bodies)
    {
        // Both times are cleared, so every opening checks and fetches again.
        prefs().setLastVersionCheck (0);
        prefs().setLastChangeLogTime (0);
        serveVersion ("1.2.2", now - hour);
        server.setAnswer (changeLogScript, { 200, body, 0, {} });
        const auto before = server.getRequestCount (changeLogScript);
        const auto logsBefore = reports.changeLogs;
        reopenAgainstServer();

        ASSERT_TRUE (waitFor ([&] { return server.getRequestCount (changeLogScript) > before; })) << body;
        // Waits for the log to be delivered before asserting that nothing is shown, so the
        // negative checks do not pass just by running too early.
        ASSERT_TRUE (waitFor ([&] { return reports.changeLogs > logsBefore; })) << body << ": the answer did not reach the editor";
        EXPECT_FALSE (h->editor->isChangeLogPending()) << body;
        EXPECT_FALSE (h->editor->getChangeLogOverlay().isVisible()) << body;
        expectOthersEnabled (*h->editor, h->editor->getChangeLogOverlay(), true);
    }
}

TEST_F (UpdateEditor, FetchesTheChangeLogForAFreshReleaseOrAfterAWeek)
{
    struct Case
    {
        const char* name;
        const char* version;
        juce::int64 releaseAge, lastChangeLogAge;
        bool fetches;
    };

    // A release an hour old or dated tomorrow leads to a fetch even when the log was fetched an
    // hour ago. At three days old, a fetch happens only when the last log is eight days old, was
    // never fetched, or is dated in the future. A release with no date, or the running version
    // itself, leads to no fetch.
    const Case cases[] = {
        { "release an hour old, log fetched an hour ago", "1.2.2", hour, hour, true },
        { "release dated tomorrow, log fetched an hour ago", "1.2.2", -day, hour, true },
        { "release three days old, log eight days old", "1.2.2", 3 * day, 8 * day, true },
        { "release three days old, log two days old", "1.2.2", 3 * day, 2 * day, false },
        { "release three days old, log never fetched", "1.2.2", 3 * day, never, true },
        { "release three days old, log dated next week", "1.2.2", 3 * day, -7 * day, true },
        { "release without a date, log two days old", "1.2.2", never, 2 * day, false },
        { "same version, released an hour ago", "1.2.1", hour, 8 * day, false },
    };

    for (const auto& c : cases)
    {
        now += day; // each case a day after the last, so that each opening checks
        // aged turns each age into the stored time that the case begins from.
        prefs().setLastChangeLogTime (aged (c.lastChangeLogAge));
        serveVersion (c.version, aged (c.releaseAge));
        server.setAnswer (changeLogScript, { 200, "log", 0, {} });
        const auto before = server.getRequestCount (changeLogScript);
        reopenAgainstServer();

        ASSERT_TRUE (waitForCheck()) << c.name;

        // The report that stored the check's time asked for the change log in the same call, or never will.
        if (c.fetches)
            ASSERT_TRUE (waitFor ([&] { return server.getRequestCount (changeLogScript) > before && h->editor->isChangeLogPending(); })) << c.name;

        EXPECT_EQ (server.getRequestCount (changeLogScript) - before, c.fetches ? 1 : 0) << c.name;
        // A fetch stores the clock as the last change-log time, and no fetch leaves the earlier
        // time.
        EXPECT_EQ (prefs().getLastChangeLogTime() == now, c.fetches) << c.name;
        EXPECT_EQ (h->editor->isChangeLogPending(), c.fetches) << c.name;
    }
}

TEST_F (UpdateEditor, AsksAtMostOnceADay)
{
    // The running version is served, so no change log joins in.
    serveVersion ("1.2.1", 0);
    struct Case
    {
        const char* name;
        juce::int64 lastCheckAge;
        bool asks;
    };

    // The check happens when a full day has passed, the boundary included. A stored time in the
    // future, even the largest one, does not hold the check back.
    const Case cases[] = {
        { "never asked", never, true },
        { "asked 23 hours ago", 23 * hour, false },
        { "asked exactly a day ago", day, true },
        { "asked 25 hours ago", 25 * hour, true },
        { "asked, by the file, in ten days", -10 * day, true },
        { "asked, by the file, at the end of time", endOfTime, true },
    };

    for (const auto& c : cases)
    {
        prefs().setLastVersionCheck (aged (c.lastCheckAge));
        const auto before = server.getRequestCount (versionScript);
        reopenAgainstServer();

        if (c.asks)
            ASSERT_TRUE (waitForCheck()) << c.name;
        else
            ASSERT_TRUE (startedNoCheck()) << c.name;

        EXPECT_EQ (server.getRequestCount (versionScript) - before, c.asks ? 1 : 0) << c.name;
    }

    // After a check, opening again an hour later asks nothing; a day after the check it asks again.
    prefs().setLastVersionCheck (0);
    reopenAgainstServer();
    ASSERT_TRUE (waitForCheck());
    const auto afterCheck = server.getRequestCount (versionScript);
    // An hour after the check, which is less than a day.
    now += hour;
    reopenAgainstServer();
    ASSERT_TRUE (startedNoCheck());
    EXPECT_EQ (server.getRequestCount (versionScript), afterCheck);
    // Now exactly a day after the check, so the editor asks again.
    now += day - hour;
    reopenAgainstServer();
    ASSERT_TRUE (waitForCheck());
    EXPECT_EQ (server.getRequestCount (versionScript), afterCheck + 1);
}

TEST_F (UpdateEditor, TurnedOffItAsksNothing)
{
    serveVersion ("1.2.2", now - hour);
    // The setter writes "0" to the preferences at once, before any reopening.
    h->editor->setCheckVersionOnStartup (false);
    EXPECT_EQ (pref ("checkVersionOnStartup"), "0");
    reopenAgainstServer();
    EXPECT_FALSE (h->editor->getCheckVersionOnStartup());
    ASSERT_TRUE (startedNoCheck());
    // Not one request reached the server.
    EXPECT_EQ (server.getTotalRequests(), 0);
    EXPECT_EQ (pref ("lastVersionCheck"), "") << "no check, no time";

    h->editor->setCheckVersionOnStartup (true);
    EXPECT_EQ (pref ("checkVersionOnStartup"), "1");
    reopenAgainstServer();
    ASSERT_TRUE (waitForCheck());
    EXPECT_EQ (server.getRequestCount (versionScript), 1);
}

TEST_F (UpdateEditor, OfflineTheTimeIsStillStoredSoTheNextTryWaitsADay)
{
    server.stop();
    reopenAgainstServer();
    ASSERT_TRUE (waitForCheck());
    EXPECT_EQ (pref ("lastVersionCheck"), juce::String (now.load()));
    EXPECT_FALSE (h->editor->isChangeLogPending());
}

TEST_F (UpdateEditor, ClosingDuringASlowAnswerReturnsAtOnce)
{
    // The server holds this answer for 5000 ms.
    server.setAnswer (versionScript, { 200, "macVersion:9.9.9", 5000, {} });
    reopenAgainstServer();
    ASSERT_TRUE (waitFor ([&] { return server.isHoldingAnAnswer(); })) << "the request reached the server";

    const auto start = std::chrono::steady_clock::now();
    // Closes the editor while its checker waits on the held answer.
    h->close();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // A correctness bound, not a speed measure: the answer would take five seconds.
    EXPECT_LT (elapsed, std::chrono::milliseconds (2000));
    ASSERT_TRUE (deliverPostedMessages());
    EXPECT_EQ (pref ("lastVersionCheck"), "") << "an interrupted check reports nothing";
}

TEST_F (UpdateEditor, TheOverlayCoversTheEditorWithItsPanelLaidOutInside)
{
    auto& editor = *h->editor;
    auto& overlay = editor.getChangeLogOverlay();
    // The overlay is shown directly, and the loop then resizes the editor under it.
    editor.showChangeLog ("line\n");

    for (const auto size : { juce::Point<int> (640, 670), juce::Point<int> (440, 460) })
    {
        editor.setSize (size.x, size.y);
        // Waits until the overlay's bounds have followed the resize before the checks below read
        // them.
        ASSERT_TRUE (waitFor ([&] { return overlay.getBounds() == editor.getLocalBounds(); })) << overlay.getBounds().toString();

        const auto w = (float) editor.getWidth(), ht = (float) editor.getHeight();
        const auto panel = overlay.getPanelBounds();
        // The panel sits 5% in, 30% down, and is 90% wide and 40% high. At 640×670 that gives (32,
        // 201, 576, 268).
        EXPECT_EQ (panel, juce::Rectangle<float> (0.05f * w, 0.3f * ht, 0.9f * w, 0.4f * ht).toNearestInt());

        const auto title = overlay.getTitle().getBounds(), text = overlay.getTextView().getBounds();
        const auto download = overlay.getDownloadButton().getBounds(), close = overlay.getCloseButton().getBounds();

        for (const auto& r : { title, text, download, close })
            EXPECT_TRUE (panel.contains (r)) << r.toString() << " in " << panel.toString();

        EXPECT_LT (title.getBottom(), text.getY());
        EXPECT_LT (text.getBottom(), download.getY());
        EXPECT_EQ (download.getY(), close.getY());
        EXPECT_LT (download.getRight(), close.getX()) << "download left of close, with a gap";
        // The close button's right edge is inset by the smaller of 5% of the panel's width and 5%
        // of its height. For a 576×268 panel that is min(28.8, 13.4) = 13.4, so the edge is about
        // 608 - 13.4 = 594.6.
        EXPECT_NEAR (close.getRight(), panel.getRight() - juce::jmin (0.05f * panel.getWidth(), 0.05f * panel.getHeight()), 1.5);
        EXPECT_GT (download.getWidth(), close.getWidth()) << "each button at the width its text needs";
    }
}
