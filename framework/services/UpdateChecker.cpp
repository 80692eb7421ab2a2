/*
 * Fetches the latest release number and the change log from two scripts under a base address on
 * its own thread, and reports them to listeners on the message thread. request puts a job in an
 * atomic slot and wakes or starts the thread; run hands it to downloadVersionInfos or
 * getChangeLog, which fetch, store a result and a ready flag under resultLock and trigger an async
 * update, and handleAsyncUpdate clears the flags and calls the listeners. A stop reaches a
 * transfer in progress through exitSignalSent.
 */
#include "framework/services/UpdateChecker.h"

#include <tuple>
#include <utility>

namespace skelda
{
    namespace
    {
        // A stop request ends a transfer that is sending; receiving ones are cancelled through the stream itself.
        struct StopAwareProgress : juce::WebInputStream::Listener
        {
            explicit StopAwareProgress (const juce::Thread& t) : thread (t) {}
            bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! thread.threadShouldExit(); }
            const juce::Thread& thread;
        };

        constexpr const char* missingPageMark = "the page you're looking for is not available";
    }

    // Text from the first "beta" on gives the beta number, text before it the dotted numbers:
    // "1.2.1 beta 3" gives 1, 2, 1 and beta 3; "2.0" gives 2, 0, 0 as a release, a missing piece
    // reading as an empty string.
    UpdateChecker::Version UpdateChecker::Version::parse (const juce::String& text)
    {
        Version v;
        auto numbers = text;

        if (text.contains ("beta"))
        {
            v.isBeta = true;
            v.betaNumber = text.fromFirstOccurrenceOf ("beta", false, false).trimStart().getIntValue();
            numbers = text.upToFirstOccurrenceOf ("beta", false, false).trim();
        }
        else
        {
            v.betaNumber = 99;
            numbers = text.trim();
        }

        juce::StringArray pieces;
        pieces.addTokens (numbers, ".", "\"");
        v.major = pieces[0].getIntValue();
        v.minor = pieces[1].getIntValue();
        v.patch = pieces[2].getIntValue();
        return v;
    }

    bool UpdateChecker::Version::isNewerThan (const Version& other) const noexcept
    {
        // Tuples compare piece by piece, so 1.2.1 beta 3, ranked (1, 2, 1, false, 3), is older
        // than 1.2.1, ranked (1, 2, 1, true, 99); equal ranks are not newer.
        const auto rank = [] (const Version& v) { return std::make_tuple (v.major, v.minor, v.patch, ! v.isBeta, v.betaNumber); };
        return rank (other) < rank (*this);
    }

    // Tokens split at ';', each at its first ':' into key and value; keys ignore case and a later
    // duplicate replaces an earlier one. "macVersion:1.3.0;macReleaseDate:12345" gives 1.3.0 and
    // 12345; a missing version reads as 0.0.0, a missing or non-numeric date as 0.
    UpdateChecker::VersionAnswer UpdateChecker::parseVersionAnswer (const juce::String& body)
    {
        juce::StringArray tokens;
        tokens.addTokens (body, ";", "\"");
        juce::StringPairArray pairs (true);

        // Keys and values are taken as written: " macVersion" is another key.
        for (const auto& token : tokens)
            pairs.set (token.upToFirstOccurrenceOf (":", false, false), token.fromFirstOccurrenceOf (":", false, false));

        VersionAnswer answer;
        answer.version = Version::parse (pairs.getValue ("macVersion", "0.0.0"));
        answer.releaseDate = pairs.getValue ("macReleaseDate", "0").getLargeIntValue();
        return answer;
    }

    UpdateChecker::UpdateChecker (const juce::String& name, const juce::String& currentVersionText, Listener* firstListener)
        : juce::Thread (name), currentVersion (Version::parse (currentVersionText))
    {
        // Listening to its own thread lets exitSignalSent cut a transfer short when a stop is
        // requested.
        juce::Thread::addListener (this);

        if (firstListener != nullptr)
            listeners.add (firstListener);
    }

    // The thread is stopped while still listened to, so its transfer is cancelled; any queued
    // listener call is then dropped so none runs after destruction.
    UpdateChecker::~UpdateChecker()
    {
        stopThread (15000);
        juce::Thread::removeListener (this);
        cancelPendingUpdate();
    }

    void UpdateChecker::setBaseAddress (const juce::URL& address)
    {
        // Kept as text: copy-assigning a URL copies its empty post data through a null pointer inside JUCE.
        const juce::ScopedLock sl (resultLock);
        baseAddress = address.toString (true);
    }

    juce::URL UpdateChecker::getBaseAddress() const
    {
        const juce::ScopedLock sl (resultLock);
        return juce::URL (baseAddress);
    }

    void UpdateChecker::request (Job job)
    {
        // One slot: a request made before the thread has taken the previous one replaces it.
        pendingJob = job;

        // The thread waits between jobs rather than ending, so that a job asked for while it finishes is never lost.
        if (isThreadRunning())
            notify();
        else
            startThread();
    }

    void UpdateChecker::run()
    {
        while (! threadShouldExit())
        {
            // Taken and cleared in one step; a notify sent before the wait leaves the event
            // signalled, so the wait returns at once and the new job is seen.
            const auto job = pendingJob.exchange (Job::none);

            if (job == Job::versionCheck)
                downloadVersionInfos();
            else if (job == Job::changeLog)
                getChangeLog();
            else
                wait (-1);
        }
    }

    void UpdateChecker::downloadVersionInfos()
    {
        // Leaves the editor a moment to open first.
        for (int i = 0; i < 49 && ! threadShouldExit(); ++i)
            juce::Thread::sleep (5);

        // The pause is 49 sleeps of 5 ms, about a quarter second; a stop during it stores no
        // result and tells no listener.
        if (threadShouldExit())
            return;

        juce::String body;
        const bool answered = fetch ("lastVersion.php", body);

        {
            const juce::ScopedLock sl (resultLock);

            if (answered)
            {
                const auto answer = parseVersionAnswer (body);
                remoteVersion = answer.version;
                releaseDate = answer.releaseDate;
            }

            // Without an answer the last one that came (initially 0.0.0, never newer) decides.
            newVersionAvailable = remoteVersion.isNewerThan (currentVersion);
            // Set on failure too, so a failed check still reaches the listeners.
            versionResultReady = true;
        }

        if (! threadShouldExit())
            triggerAsyncUpdate();
    }

    void UpdateChecker::getChangeLog()
    {
        juce::String body;
        const bool answered = fetch ("changeLogMac.php", body);

        {
            const juce::ScopedLock sl (resultLock);
            // A failed fetch or a missing-page answer still marks the log ready, with empty text.
            changeLog = answered && ! body.contains (missingPageMark) ? body : juce::String();
            changeLogReady = true;
        }

        if (! threadShouldExit())
            triggerAsyncUpdate();
    }

    bool UpdateChecker::fetch (const juce::String& scriptName, juce::String& body)
    {
        const auto url = getBaseAddress().getChildURL (scriptName);
        juce::WebInputStream stream (url, false);
        stream.withNumRedirectsToFollow (5);
        StopAwareProgress progress (*this);

        {
            const juce::ScopedLock sl (streamLock);
            activeStream = &stream;
        }

        bool complete = false;

        // A stop request made before the stream was registered is seen here; later ones cancel the stream.
        if (! threadShouldExit() && stream.connect (&progress) && ! stream.isError()
            && stream.getStatusCode() >= 200 && stream.getStatusCode() < 300)
        {
            juce::MemoryOutputStream received;
            char buffer[4096];
            bool tooLarge = false;

            while (! threadShouldExit())
            {
                const auto n = stream.read (buffer, (int) sizeof (buffer));

                if (n <= 0)
                    break;

                // Checked before writing: with 4096-byte chunks, 256 full ones fill the
                // 1048576-byte limit exactly and any further byte refuses the whole answer.
                if (received.getDataSize() + (size_t) n > (size_t) maxAnswerBytes)
                {
                    tooLarge = true;
                    break;
                }

                received.write (buffer, (size_t) n);
            }

            // An error here means the connection broke off mid-answer.
            complete = ! tooLarge && ! threadShouldExit() && ! stream.isError();

            if (complete)
                body = received.toString();
        }

        // Unregistered under the lock before the local stream is destroyed, so a concurrent
        // exitSignalSent never cancels a stream that no longer exists.
        const juce::ScopedLock sl (streamLock);
        activeStream = nullptr;
        return complete;
    }

    void UpdateChecker::exitSignalSent()
    {
        const juce::ScopedLock sl (streamLock);

        if (activeStream != nullptr)
            activeStream->cancel();
    }

    void UpdateChecker::handleAsyncUpdate()
    {
        bool versionReady, logReady, isNew;
        juce::int64 date;
        juce::String log;

        {
            // Copied and cleared under the lock and reported outside it, so a listener that starts
            // another job does not hold the lock the thread needs.
            const juce::ScopedLock sl (resultLock);
            versionReady = std::exchange (versionResultReady, false);
            logReady = std::exchange (changeLogReady, false);
            isNew = newVersionAvailable;
            date = releaseDate;
            log = changeLog;
        }

        if (versionReady)
            listeners.call ([&] (Listener& l) { l.versionCheckFinished (this, isNew, date); });

        if (logReady)
            listeners.call ([&] (Listener& l) { l.changeLogReceived (this, log); });
    }
} // namespace skelda
