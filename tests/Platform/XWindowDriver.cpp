/*
 * Implements the header's window search and synthetic input for X. FindWindowTitled walks the
 * window tree depth first through XQueryTree and stops at the first exact title match. The send
 * functions build button or client-message events by hand and deliver them with XSendEvent.
 * SendClick flushes its events itself, but SendClose leaves flushing to the caller.
 */
#include "XWindowDriver.h"

#include <X11/Xlib.h>

#include <string>

namespace testsupport {

::Window FindWindowTitled(Display* d, ::Window w, const char* title) {
    char* name = nullptr;
    // XFetchName allocates the name, so it is copied for the comparison before XFree releases it.
    if (XFetchName(d, w, &name) && name != nullptr) {
        const bool match = std::string(name) == title;
        XFree(name);
        if (match) {
            return w;
        }
    }
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        // The search stops as soon as any child's subtree returns a non-zero window.
        for (unsigned i = 0; i < count && !found; ++i) {
            found = FindWindowTitled(d, children[i], title);
        }
        if (children) {
            XFree(children);
        }
    }
    return found;
}

void SendClick(Display* d, ::Window w, int x, int y, unsigned button) {
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = button;
        // A release reports the button as still held, as a real one would; any button other than
        // Button1 gets Button3Mask.
        e.xbutton.state =
            type == ButtonRelease ? (button == Button1 ? Button1Mask : Button3Mask) : 0;
        e.xbutton.same_screen = True;
        // An empty event mask sends the event to the client that created the window.
        XSendEvent(d, w, False, 0, &e);
    }
    XFlush(d);
}

void SendClose(Display* d, ::Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, w, False, 0, &event);
}

// Xlib ignores the handler's return value.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace testsupport
