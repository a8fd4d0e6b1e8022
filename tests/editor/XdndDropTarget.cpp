// A minimal XDND drop target, so that a test can check what an external drag hands over.
//
// Usage: ZarnixXdndTarget x y width height timeoutSeconds
// Maps a top-level window at the given place and prints "ready" once it is visible. It accepts a copy of
// "text/uri-list", prints "position N" for the N-th position message it answered, and on the drop prints the
// dropped URI list followed by a line "dropped", then exits with 0. Exits with 2 when no drop came in time.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>

namespace
{
// The atoms of the XDND protocol plus one property of this program's own. Passing False creates a
// name that the server does not know yet, so it does not matter whether the drag source or this
// program starts first.
struct Atoms
{
    explicit Atoms (Display* display)
        : aware (XInternAtom (display, "XdndAware", False)), enter (XInternAtom (display, "XdndEnter", False)),
          position (XInternAtom (display, "XdndPosition", False)), status (XInternAtom (display, "XdndStatus", False)),
          leave (XInternAtom (display, "XdndLeave", False)), drop (XInternAtom (display, "XdndDrop", False)),
          finished (XInternAtom (display, "XdndFinished", False)),
          selection (XInternAtom (display, "XdndSelection", False)),
          actionCopy (XInternAtom (display, "XdndActionCopy", False)),
          uriList (XInternAtom (display, "text/uri-list", False)),
          property (XInternAtom (display, "ZARNIX_DROP_DATA", False))
    {
    }

    // The last one names the property on the target window into which the source puts the dropped
    // data.
    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, uriList, property;
};

// Sends one XDND message to the drag source. The first data field carries the sender's window, as
// the protocol wants; the meaning of the other four depends on the message type.
void sendClientMessage (Display* display, Window to, Window from, Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    // With format 32 Xlib takes the data as five longs, even where a long has 64 bits.
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) from;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent (display, to, False, NoEventMask, &event);
    // Without the flush the message could stay in Xlib's buffer while the source waits for the
    // answer.
    XFlush (display);
}

// Fetches the property as bytes and deletes it. Gives an empty string when the property does not
// exist or cannot be read.
std::string readDropData (Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is counted in units of 32 bits, so 1 << 20 allows 4 MiB. True deletes the
    // property once it has been read to its end.
    if (XGetWindowProperty (display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                            &remaining, &data) == Success &&
        data != nullptr)
    {
        // The count is in items, not bytes: 300 items of format 8 are 300 * (8 / 8) = 300 bytes.
        text.assign (reinterpret_cast<const char*> (data), count * (size_t) (format / 8));
        XFree (data);
    }
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: %s x y width height timeoutSeconds\n", argv[0]);
        return 1;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no display\n");
        return 1;
    }

    const Atoms atoms (display);
    const int screen = DefaultScreen (display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x3050a0;
    attributes.override_redirect = True; // stays exactly where asked, with or without a window manager
    // StructureNotifyMask brings the MapNotify on which "ready" is printed.
    attributes.event_mask = StructureNotifyMask | PropertyChangeMask;
    const Window window =
        XCreateWindow (display, RootWindow (display, screen), std::atoi (argv[1]), std::atoi (argv[2]),
                       (unsigned) std::atoi (argv[3]), (unsigned) std::atoi (argv[4]), 0, CopyFromParent, InputOutput,
                       CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);

    // A long, because Xlib reads format 32 properties from an array of longs. The property is set
    // before the window is mapped, so that a source never meets the visible window without it.
    const long version = 5;
    XChangeProperty (display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&version), 1);
    XMapRaised (display, window);
    XFlush (display);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (std::atoi (argv[5]));
    Window source = None;
    bool offersUriList = false;
    int positions = 0;

    for (;;)
    {
        // XPending also counts events that Xlib has already read from the connection. Those no
        // longer make the socket readable, so select may be used only once the queue is empty.
        while (XPending (display) == 0)
        {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
            {
                std::fprintf (stderr, "no drop before the deadline\n");
                return 2;
            }
            fd_set fds;
            FD_ZERO (&fds);
            FD_SET (ConnectionNumber (display), &fds);
            // Waits at most 100 ms, so the deadline is noticed even when no event arrives. Set up
            // anew in each round because select may change both the set and the timeout.
            timeval wait{0, 100000};
            select (ConnectionNumber (display) + 1, &fds, nullptr, nullptr, &wait);
        }

        XEvent event;
        XNextEvent (display, &event);

        if (event.type == MapNotify)
        {
            std::printf ("ready\n");
            // Output to a pipe is buffered, so a waiting test would not see the line without the
            // flush.
            std::fflush (stdout);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.enter)
        {
            source = (Window) event.xclient.data.l[0];
            // Up to three types ride in the message itself; more would be in the source's XdndTypeList.
            offersUriList = false;
            for (int i = 2; i < 5; ++i)
                offersUriList = offersUriList || (Atom) event.xclient.data.l[i] == atoms.uriList;
            std::fprintf (stderr, "enter from 0x%lx, uri list offered: %d\n", source, offersUriList ? 1 : 0);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.position)
        {
            source = (Window) event.xclient.data.l[0];
            // The first value accepts or refuses the drop. The two zeros describe an empty
            // rectangle, which asks the source to keep sending positions for further moves. The
            // last value is the action, None when refused.
            sendClientMessage (display, source, window, atoms.status, offersUriList ? 1 : 0, 0, 0,
                               offersUriList ? (long) atoms.actionCopy : (long) None);
            std::printf ("position %d\n", ++positions);
            std::fflush (stdout);
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.leave)
        {
            // Not the end: the loop goes on waiting, and a later enter sets the source and the
            // offered types again.
            std::fprintf (stderr, "leave\n");
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.drop)
        {
            source = (Window) event.xclient.data.l[0];
            // The drop message carries no data. This asks the source to convert its selection into
            // the property, using the time stamp from the drop; the answer comes as a
            // SelectionNotify.
            XConvertSelection (display, atoms.selection, atoms.uriList, atoms.property, window,
                               (Time) event.xclient.data.l[2]);
            XFlush (display);
        }
        else if (event.type == SelectionNotify)
        {
            // None means that the source could not deliver the list, which is treated like an
            // empty drop.
            const auto data = event.xselection.property == None
                                  ? std::string()
                                  : readDropData (display, window, event.xselection.property);
            // Sent after a failed transfer too, with 0 and None, so that the source can end its
            // drag.
            sendClientMessage (display, source, window, atoms.finished, data.empty() ? 0 : 1,
                               data.empty() ? (long) None : (long) atoms.actionCopy, 0, 0);
            std::printf ("%s\ndropped\n", data.c_str());
            std::fflush (stdout);
            XCloseDisplay (display);
            // "dropped" is printed in both cases; status 3 tells a drop without data from a
            // complete one.
            return data.empty() ? 3 : 0;
        }
    }
}
