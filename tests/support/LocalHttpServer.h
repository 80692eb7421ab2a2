/*
 * Serves canned HTTP answers on loopback from a thread of its own. start binds a system-chosen
 * port and starts the thread; run polls the listener so that stop can end it within a poll. serve
 * reads one request up to its blank line, takes the path from the request line, counts it and
 * copies its answer under the lock, optionally waits, then writes the reply and drops the
 * connection. Tests set answers and read counts from their own thread, so answers and counts are
 * shared only under the lock, and holding is atomic.
 */
#pragma once

// Header-only so that both test binaries can use it.
#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

#include <sys/socket.h>

namespace testing_support
{
    /** An HTTP/1.1 server on 127.0.0.1 for tests: canned answers per path, optionally late, one connection at a time;
        counts the requests it receives. Unknown paths get a 404. */
    class LocalHttpServer : private juce::Thread
    {
    public:
        struct Answer
        {
            // Below 400 the reason phrase is "OK", otherwise "Error".
            int status = 200;
            juce::String body;
            /** How long to wait before answering (the request has been read by then). */
            int delayMs = 0;
            /** Extra header lines, e.g. "Location: /elsewhere". */
            juce::StringArray headers;
        };

        LocalHttpServer() : juce::Thread ("Local HTTP server") {}
        // Joins the server thread before the sockets are destroyed.
        ~LocalHttpServer() override { stop(); }

        /** Listens on a free port chosen by the system. */
        bool start()
        {
            // Port 0 lets the system pick a free one.
            if (! listener.createListener (0, "127.0.0.1"))
                return false;

            // Read before the thread starts, so getPort is valid once start returns true.
            port = listener.getBoundPort();
            return startThread();
        }

        /** Closes the port: later connections are refused. */
        void stop()
        {
            // The loops in run and serve check threadShouldExit every 10 or 20 ms, well within
            // this wait.
            stopThread (5000);
            listener.close();
        }

        int getPort() const noexcept { return port; }
        juce::String getAddress (const juce::String& path) const { return "http://127.0.0.1:" + juce::String (port) + path; }

        // May be called while serving; replaces any earlier answer for the same path, matched
        // exactly, query string included.
        void setAnswer (const juce::String& path, const Answer& answer)
        {
            const juce::ScopedLock sl (lock);
            answers[path] = answer;
        }

        // A path never requested reads 0.
        int getRequestCount (const juce::String& path) const
        {
            const juce::ScopedLock sl (lock);
            const auto found = counts.find (path);
            return found == counts.end() ? 0 : found->second;
        }

        int getTotalRequests() const
        {
            const juce::ScopedLock sl (lock);
            int total = 0;

            for (const auto& c : counts)
                total += c.second;

            return total;
        }

        /** Whether the server is between reading a request and sending its answer. */
        bool isHoldingAnAnswer() const noexcept { return holding; }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                // The 20 ms timeout keeps the exit check running; only 1 means a connection is
                // waiting.
                if (listener.waitUntilReady (true, 20) != 1)
                    continue;

                // Connections are served one at a time, so a delayed answer holds up other
                // clients; the unique_ptr closes each when served.
                if (std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() })
                    serve (*client);
            }
        }

        void serve (juce::StreamingSocket& client)
        {
            juce::MemoryBlock request;
            // Only the head is read, within 30 seconds; once the deadline passes, whatever arrived
            // is answered.
            const auto deadline = juce::Time::getMillisecondCounter() + 30000;

            while (! request.toString().contains ("\r\n\r\n") && juce::Time::getMillisecondCounter() < deadline && ! threadShouldExit())
            {
                if (client.waitUntilReady (true, 20) != 1)
                    continue;

                char buffer[1024];
                const auto n = client.read (buffer, (int) sizeof (buffer), false);

                // A closed or failed connection is neither counted nor answered.
                if (n <= 0)
                    return;

                request.append (buffer, (size_t) n);
            }

            const auto requestLine = request.toString().upToFirstOccurrenceOf ("\r\n", false, false);
            // "GET /a?b=1 HTTP/1.1" gives the path "/a?b=1".
            const auto path = requestLine.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
            Answer answer { 404, "not found", 0, {} };

            {
                const juce::ScopedLock sl (lock);
                // Counted before any delay, so a request shows up even if stop drops its answer.
                ++counts[path];

                // The answer is copied, so setAnswer may change it during the delay.
                if (const auto found = answers.find (path); found != answers.end())
                    answer = found->second;
            }

            holding = true;

            // The delay passes in 10 ms steps: 25 ms waits 30.
            for (int waited = 0; waited < answer.delayMs && ! threadShouldExit(); waited += 10)
                juce::Thread::sleep (10);

            holding = false;

            // On stop during the delay the connection is closed unanswered.
            if (threadShouldExit())
                return;

            const auto body = answer.body.toStdString();
            juce::String head;
            // Content-Length is the byte count of the UTF-8 body.
            head << "HTTP/1.1 " << answer.status << (answer.status < 400 ? " OK" : " Error") << "\r\n"
                 << "Content-Type: text/plain; charset=utf-8\r\n"
                 << "Content-Length: " << (int) body.size() << "\r\n"
                 << "Connection: close\r\n";

            for (const auto& h : answer.headers)
                head << h << "\r\n";

            head << "\r\n";
            const auto all = head.toStdString() + body;
            const char* data = all.data();
            auto left = all.size();

            // MSG_NOSIGNAL: a client that hung up must not kill the test process with SIGPIPE.
            while (left > 0 && ! threadShouldExit())
            {
                const auto ready = client.waitUntilReady (false, 20);

                // A negative result means a socket error.
                if (ready < 0)
                    return;

                if (ready == 0)
                    continue;

                // send may write part of the buffer; the rest goes on later passes.
                const auto sent = ::send (client.getRawSocketHandle(), data, left, MSG_NOSIGNAL);

                if (sent <= 0)
                    return;

                data += sent;
                left -= (size_t) sent;
            }
        }

        juce::StreamingSocket listener;
        int port = 0;
        mutable juce::CriticalSection lock;
        std::map<juce::String, Answer> answers;
        std::map<juce::String, int> counts;
        // Atomic because tests read it while the server thread writes it.
        std::atomic<bool> holding { false };
    };
} // namespace testing_support
