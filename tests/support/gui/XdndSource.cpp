/*
 * Plays the source side of an XDND drag on a second Xlib connection of its own. Connection holds
 * the display, an unmapped 1×1 source window and the protocol's interned atoms, and XdndSource
 * drives it. A drag is dragOver followed by drop or leave: dragOver takes the selection and sends
 * XdndEnter and positions, and drop sends XdndDrop. Replies arrive on the source's connection and
 * handleEvents drains them: it answers the window's requests for the text/uri-list names and
 * records each XdndStatus and XdndFinished. Waits interleave that draining with the JUCE message
 * loop, so the window under test can answer meanwhile.
 */
#include "support/gui/XdndSource.h"
#include "support/gui/EditorHarness.h"

// After every JUCE header: Xlib defines macros named as some of JUCE's classes.
#include <X11/Xlib.h>

#include <vector>

namespace testing_support
{
    struct XdndSource::Connection
    {
        // XOpenDisplay with null uses the DISPLAY environment variable; when it fails, every
        // handle stays zero and isOpen reports false.
        Connection() : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            const auto root = DefaultRootWindow (display);
            // Never mapped: it only owns the selection and names itself in each message's first
            // word, so the target knows whom to answer.
            source = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);

            // False asks the server to create any atom that does not exist yet, so every handle is
            // valid on any display.
            const auto atom = [this] (const char* name) { return XInternAtom (display, name, False); };
            selection = atom ("XdndSelection");
            enter = atom ("XdndEnter");
            position = atom ("XdndPosition");
            status = atom ("XdndStatus");
            leave = atom ("XdndLeave");
            drop = atom ("XdndDrop");
            finished = atom ("XdndFinished");
            copy = atom ("XdndActionCopy");
            uriList = atom ("text/uri-list");
        }

        ~Connection()
        {
            if (display == nullptr)
                return;

            XDestroyWindow (display, source);
            XCloseDisplay (display);
        }

        // Every XDND client message goes to the target window in 32-bit format with the source
        // window in its first word; the other four words are the message's own fields. The flush
        // sends it at once, since nothing else flushes this connection.
        void send (Atom type, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = type;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) source;
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent (display, target, False, NoEventMask, &event);
            XFlush (display);
        }

        void sendPosition (juce::Point<int> local)
        {
            int rootX = 0, rootY = 0;
            Window child = 0;
            // XDND positions are in root-window coordinates: a local (100, 50) on a window whose
            // origin sits at root (40, 40) becomes (140, 90).
            XTranslateCoordinates (display, target, DefaultRootWindow (display), local.x, local.y, &rootX, &rootY, &child);
            // X goes in the high 16 bits and Y in the low: (140, 90) packs to 140 × 65536 + 90 =
            // 9175130. The action asked for is copy.
            send (position, 0, (rootX << 16) | rootY, CurrentTime, (long) copy);
        }

        // Takes what the server has for the source: the window's answers, and its requests for the dragged names.
        void handleEvents()
        {
            // Drains only what has already arrived, without blocking, so waits can interleave it
            // with the message loop.
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                // A SelectionRequest is the window asking for the dragged names; bit 0 of an
                // XdndStatus's second word says whether it would take the drop, kept in arrival
                // order.
                if (event.type == SelectionRequest)
                    giveNames (event.xselectionrequest);
                else if (event.type == ClientMessage && event.xclient.message_type == status)
                    answers.push_back ((event.xclient.data.l[1] & 1) != 0);
                else if (event.type == ClientMessage && event.xclient.message_type == finished)
                    dropFinished = true;
            }
        }

        void giveNames (const XSelectionRequestEvent& request)
        {
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None tells the requestor that the conversion failed; it stays so for any type but
            // text/uri-list.
            reply.xselection.property = None;

            if (request.target == uriList)
            {
                // The names go into the requestor's own property as 8-bit data, replacing whatever
                // it held; the reply then names that property.
                const auto text = uris.toRawUTF8();
                XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                 reinterpret_cast<const unsigned char*> (text), (int) uris.getNumBytesAsUTF8());
                reply.xselection.property = request.property;
            }

            XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            XFlush (display);
            // Counts each answered request, refused types included; dragOver waits on this to know
            // the window has asked.
            ++namesGiven;
        }

        template <typename Predicate>
        bool waitUntil (Predicate&& done)
        {
            // waitFor runs the JUCE message loop between checks, so the window can handle its
            // messages while this connection's replies are gathered; it gives up after waitFor's
            // default of 30 seconds.
            return waitFor ([&] {
                handleEvents();
                return done();
            });
        }

        Display* display = nullptr;
        Window source = 0, target = 0;
        Atom selection = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0, copy = 0, uriList = 0;
        juce::String uris;
        // One entry per XdndStatus received, in order; dragOver returns the last.
        std::vector<bool> answers;
        int namesGiven = 0;
        bool dropFinished = false;
    };

    XdndSource::XdndSource() : x (std::make_unique<Connection>()) {}
    XdndSource::~XdndSource() = default;

    bool XdndSource::isOpen() const noexcept { return x->display != nullptr; }

    bool XdndSource::dragOver (unsigned long window, const juce::StringArray& files, juce::Point<int> at)
    {
        // Resets every per-drag record, so a second drag on the same source starts with none of
        // the first's answers.
        x->target = (Window) window;
        x->answers.clear();
        x->namesGiven = 0;
        x->dropFinished = false;
        x->uris = {};

        // Each file becomes a file URL on a line ended by CR LF, as text/uri-list lines are.
        for (const auto& f : files)
            x->uris << juce::URL (juce::File (f)).toString (false) << "\r\n";

        // Owning XdndSelection first means the window's request for the names reaches this
        // source's connection.
        XSetSelectionOwner (x->display, x->selection, x->source, CurrentTime);
        // Protocol version 3 goes in the top byte of the second word. The bit for more than three
        // types stays clear, and the single type offered is text/uri-list.
        x->send (x->enter, 3L << 24, (long) x->uriList);
        x->sendPosition (at);

        // A source waits for the answer to each position before it sends the next.
        if (! x->waitUntil ([this] { return ! x->answers.empty() && x->namesGiven > 0; }))
            return false;

        // The window may have answered the first position before it read the names, so a second
        // position one pixel further draws an answer given after them. The wait's result is not
        // checked; on a timeout, the earlier answer is the one returned.
        const auto answered = x->answers.size();
        x->sendPosition (at + juce::Point<int> (1, 0));
        x->waitUntil ([this, answered] { return x->answers.size() > answered; });
        return x->answers.back();
    }

    bool XdndSource::drop()
    {
        // The third word carries the time; the drop counts only once the window sends
        // XdndFinished.
        x->send (x->drop, 0, CurrentTime);
        return x->waitUntil ([this] { return x->dropFinished; });
    }

    void XdndSource::leave()
    {
        // Pending replies are drained once, without waiting for the window to react.
        x->send (x->leave);
        x->handleEvents();
    }
}
