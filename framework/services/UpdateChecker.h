#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace skelda
{
    /** Asks the maker's site, on a thread of its own, for the latest release and its change log; results reach the
        listeners on the message thread. */
    class UpdateChecker : public juce::Thread,
                          private juce::Thread::Listener,
                          private juce::AsyncUpdater
    {
    public:
        /** A release number; a release ranks above every beta of the same number. */
        struct Version
        {
            int major = 0, minor = 0, patch = 0;
            /** 99 for a release. */
            int betaNumber = 0;
            bool isBeta = false;

            /** "1.2.1" or "1.2.1 beta 3"; missing or unreadable pieces count as 0. */
            static Version parse (const juce::String& text);
            /** Major, minor, patch, then release over beta, then beta number: 1.10.0 is newer than 1.9.0, older than 2.0.0. */
            bool isNewerThan (const Version& other) const noexcept;
        };

        /** Message thread. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            /** releaseDate: milliseconds since 1970, 0 when the site gave none. */
            virtual void versionCheckFinished (UpdateChecker*, bool newVersionAvailable, juce::int64 releaseDate) = 0;
            virtual void changeLogReceived (UpdateChecker*, const juce::String& changeLog) = 0;
        };

        UpdateChecker (const juce::String& name, const juce::String& currentVersionText, Listener* firstListener);
        /** Stops a running transfer and waits for the thread (at most 15 s, in practice about a second at worst). */
        ~UpdateChecker() override;

        void addListener (Listener* l) { listeners.add (l); }
        void removeListener (Listener* l) { listeners.remove (l); }

        /** The folder the two scripts are asked for under; set before the first request. */
        void setBaseAddress (const juce::URL& address);
        juce::URL getBaseAddress() const;

        /** Message thread: queue a version check or a change-log fetch; each runs once per call. */
        void startVersionCheck() { request (Job::versionCheck); }
        void startChangeLogFetch() { request (Job::changeLog); }

        const Version& getCurrentVersion() const noexcept { return currentVersion; }

        /** The part of the version answer that is used: "macVersion" and "macReleaseDate" among key:value pairs. */
        struct VersionAnswer
        {
            Version version;
            juce::int64 releaseDate = 0;
        };
        static VersionAnswer parseVersionAnswer (const juce::String& body);

        /** Answers larger than this are refused rather than held in memory. */
        static constexpr int maxAnswerBytes = 1 << 20;

    private:
        enum class Job
        {
            none,
            versionCheck,
            changeLog
        };

        void request (Job job);
        void run() override;
        void downloadVersionInfos();
        void getChangeLog();
        /** GETs the script under the base address; false when no answer arrived whole with a success status. */
        bool fetch (const juce::String& scriptName, juce::String& body);
        void exitSignalSent() override;
        void handleAsyncUpdate() override;

        juce::ListenerList<Listener> listeners;
        const Version currentVersion;
        std::atomic<Job> pendingJob { Job::none };

        // The results and the base address, shared with the thread.
        juce::CriticalSection resultLock;
        juce::String baseAddress;
        Version remoteVersion;
        bool newVersionAvailable = false;
        juce::int64 releaseDate = 0;
        juce::String changeLog;
        bool versionResultReady = false, changeLogReady = false;

        // The transfer in progress, so that a stop request can cut it short.
        juce::CriticalSection streamLock;
        juce::WebInputStream* activeStream = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
    };
} // namespace skelda
