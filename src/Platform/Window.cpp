// The top-level window over Xlib and the translation of X events into plain window
// events: keys become Windows virtual-key codes, typed text Unicode characters
// (through the input method), wheel buttons 4 and 5 steps of +-120 units.
#include "Platform/Window.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <utf8.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <deque>
#include <iterator>
#include <vector>

#include "ErrorDialogOwner.h"
#include "Platform/VirtualKeys.h"
#include "X11Support.h"

namespace Platform {

namespace {

constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | FocusChangeMask | ExposureMask |
                            StructureNotifyMask | PropertyChangeMask;

// _NET_WM_STATE client-message actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

// Reads a 32-bit-format property (CARDINAL or ATOM lists arrive as longs).
std::vector<long> ReadLongProperty(Display* display, ::Window window, Atom property, Atom type) {
    std::vector<long> values;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (actualType == type && actualFormat == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

bool QueryWorkArea(Display* display, ScreenArea& area) {
    const int screen = DefaultScreen(display);
    ::Window root = RootWindow(display, screen);
    std::vector<long> workArea =
        ReadLongProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL);
    // One rectangle per virtual desktop; window managers give them all the same
    // panels, so the first one stands for the desktop in use.
    if (workArea.size() >= 4 && workArea[2] > 0 && workArea[3] > 0) {
        area = {static_cast<int>(workArea[0]), static_cast<int>(workArea[1]),
                static_cast<int>(workArea[2]), static_cast<int>(workArea[3])};
    } else {
        area = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    }
    return true;
}

// Appends the code points of UTF-8 text; invalid bytes become U+FFFD.
void AppendCodePoints(const std::string& text, std::vector<uint32_t>& out) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFDu);
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
}

}  // namespace

struct Window::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    XIM inputMethod = nullptr;
    XIC inputContext = nullptr;
    Cursor arrowCursor = 0;
    Cursor blankCursor = 0;

    Atom wmProtocols = None;
    Atom wmDeleteWindow = None;
    Atom netWmState = None;
    Atom netWmStateFullscreen = None;
    Atom netWmStateMaxVert = None;
    Atom netWmStateMaxHorz = None;
    Atom netWmName = None;
    Atom utf8String = None;
    Atom netActiveWindow = None;
    Atom netFrameExtents = None;

    int xkbEventBase = -1;

    bool lost = false;
    bool fullscreen = false;
    bool mapped = false;
    bool focused = false;
    bool maximized = false;
    int width = 0;
    int height = 0;
    int windowedWidth = 0;
    int windowedHeight = 0;

    std::bitset<256> keysDown;
    std::deque<WindowEvent> pending;

    bool HasWindowManager() const {
        ::Window root = DefaultRootWindow(display);
        Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        return !ReadLongProperty(display, root, check, XA_WINDOW).empty();
    }

    void SetFixedSize(int w, int h) {
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize | PWinGravity;
        hints->min_width = hints->max_width = w;
        hints->min_height = hints->max_height = h;
        hints->win_gravity = NorthWestGravity;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }

    void ClearFixedSize() {
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PWinGravity;
        hints->win_gravity = NorthWestGravity;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }

    void SendStateMessage(long action, Atom state) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = netWmState;
        message.xclient.format = 32;
        message.xclient.data.l[0] = action;
        message.xclient.data.l[1] = static_cast<long>(state);
        message.xclient.data.l[2] = 0;
        message.xclient.data.l[3] = 1;  // a normal application asks
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
    }

    void Push(const WindowEvent& event) { pending.push_back(event); }

    // A key release that the server sent between two auto-repeated presses: the next
    // event is a press of the same key at the same time.
    bool IsAutoRepeatRelease(const XKeyEvent& release) {
        if (XEventsQueued(display, QueuedAfterReading) == 0) {
            return false;
        }
        XEvent next;
        XPeekEvent(display, &next);
        return next.type == KeyPress && next.xkey.keycode == release.keycode &&
               next.xkey.time - release.time <= 1;
    }

    int VirtualKeyOf(XKeyEvent& key) {
        KeySym keysym = XLookupKeysym(&key, 0);
        // Keypad keys are digits while NumLock is on: their second level.
        if (keysym >= XK_KP_Space && keysym <= XK_KP_9 && (key.state & Mod2Mask) != 0) {
            KeySym shifted = XLookupKeysym(&key, 1);
            if ((shifted >= XK_KP_0 && shifted <= XK_KP_9) || shifted == XK_KP_Decimal) {
                keysym = shifted;
            }
        }
        return VirtualKeyFromKeysym(keysym);
    }

    // The system keys, as Windows counts them, which never reach the key scripts or
    // the screen: everything pressed with Alt held, Alt itself, F10.
    static bool IsSystemKey(XKeyEvent& key, int virtualKey) {
        if ((key.state & Mod1Mask) != 0 || virtualKey == VK_F10) {
            return true;
        }
        const KeySym keysym = XLookupKeysym(&key, 0);
        return keysym == XK_Alt_L || keysym == XK_Alt_R || keysym == XK_Meta_L ||
               keysym == XK_Meta_R;
    }

    void TypedCharacters(XKeyEvent& key) {
        std::string text;
        if (inputContext != nullptr) {
            std::vector<char> buffer(64);
            KeySym keysym = NoSymbol;
            Status status = 0;
            int length = Xutf8LookupString(inputContext, &key, buffer.data(),
                                           static_cast<int>(buffer.size()), &keysym, &status);
            if (status == XBufferOverflow) {
                buffer.resize(static_cast<size_t>(length) + 1);
                length = Xutf8LookupString(inputContext, &key, buffer.data(),
                                           static_cast<int>(buffer.size()), &keysym, &status);
            }
            if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
                text.assign(buffer.data(), static_cast<size_t>(length));
            }
        } else {
            // Without an input method: Latin-1 bytes, converted to UTF-8.
            char buffer[32];
            int length = XLookupString(&key, buffer, sizeof(buffer), nullptr, nullptr);
            for (int i = 0; i < length; ++i) {
                utf8::append(static_cast<unsigned char>(buffer[i]), std::back_inserter(text));
            }
        }
        std::vector<uint32_t> codePoints;
        AppendCodePoints(text, codePoints);
        for (uint32_t c : codePoints) {
            WindowEvent event;
            event.type = WindowEvent::Type::Char;
            event.character = c;
            Push(event);
        }
    }

    void OnKeyPress(XEvent& xevent) {
        XKeyEvent& key = xevent.xkey;
        const bool filtered = XFilterEvent(&xevent, None) == True;
        // The input method hands composed text back as a press without a keycode.
        if (key.keycode == 0) {
            if (!filtered) {
                TypedCharacters(key);
            }
            return;
        }
        const int virtualKey = VirtualKeyOf(key);
        const bool repeat = keysDown.test(key.keycode & 0xFF);
        keysDown.set(key.keycode & 0xFF);
        if (IsSystemKey(key, virtualKey)) {
            if (virtualKey != VK_NONE) {
                WindowEvent event;
                event.type = WindowEvent::Type::SysKeyDown;
                event.key = virtualKey;
                event.repeat = repeat;
                Push(event);
            }
            return;
        }
        if (virtualKey != VK_NONE) {
            WindowEvent event;
            event.type = WindowEvent::Type::KeyDown;
            event.key = virtualKey;
            event.repeat = repeat;
            Push(event);
        }
        // Delete types no character, as on Windows (X gives DEL, 0x7F).
        if (!filtered && virtualKey != VK_DELETE) {
            TypedCharacters(key);
        }
    }

    void OnKeyRelease(XEvent& xevent) {
        XKeyEvent& key = xevent.xkey;
        if (IsAutoRepeatRelease(key)) {
            return;  // the key stays down; the following press is a repeat
        }
        keysDown.reset(key.keycode & 0xFF);
        const int virtualKey = VirtualKeyOf(key);
        if (virtualKey == VK_NONE) {
            return;
        }
        WindowEvent event;
        event.type =
            IsSystemKey(key, virtualKey) ? WindowEvent::Type::SysKeyUp : WindowEvent::Type::KeyUp;
        event.key = virtualKey;
        Push(event);
    }

    void OnButton(const XButtonEvent& button, bool pressed) {
        WindowEvent event;
        event.x = button.x;
        event.y = button.y;
        switch (button.button) {
            case Button1:
                event.button = MouseButton::Left;
                break;
            case Button2:
                event.button = MouseButton::Middle;
                break;
            case Button3:
                event.button = MouseButton::Right;
                break;
            case Button4:
            case Button5:
                // The wheel arrives as presses (and releases) of buttons 4 and 5.
                if (pressed) {
                    event.type = WindowEvent::Type::Wheel;
                    event.wheelDelta = button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
                    Push(event);
                }
                return;
            default:
                return;
        }
        event.type = pressed ? WindowEvent::Type::ButtonDown : WindowEvent::Type::ButtonUp;
        Push(event);
    }

    // Notes a focus change; notify false only records it, for a change the caller
    // reports itself.
    void OnFocus(const XFocusChangeEvent& focus, bool in, bool notify = true) {
        // Grabs (window-manager key bindings) and focus moving between our own
        // subwindows or to the pointer do not change whether the window is active.
        if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab ||
            focus.detail == NotifyInferior || focus.detail == NotifyPointer) {
            return;
        }
        if (!in) {
            // Releases of keys held now go to another window: the next press of any
            // key is a fresh one, not a repeat.
            keysDown.reset();
        }
        if (in == focused) {
            return;
        }
        focused = in;
        if (inputContext != nullptr) {
            in ? XSetICFocus(inputContext) : XUnsetICFocus(inputContext);
        }
        if (!notify) {
            return;
        }
        WindowEvent event;
        event.type = in ? WindowEvent::Type::Activate : WindowEvent::Type::Deactivate;
        Push(event);
    }

    // Takes the focus changes of this window that have reached the client, without
    // events for them, and answers whether the window holds the focus. The server
    // handles requests in order and sends the focus change a focus request makes
    // before it answers a later request, so after a round trip the change that our
    // own request made is here.
    bool TakeFocusChanges() {
        XSync(display, False);
        XEvent xevent;
        while (XCheckIfEvent(display, &xevent, &Impl::IsFocusChangeOf,
                             reinterpret_cast<XPointer>(&window))) {
            OnFocus(xevent.xfocus, xevent.type == FocusIn, false);
        }
        return focused;
    }

    static Bool IsFocusChangeOf(Display*, XEvent* xevent, XPointer target) {
        return (xevent->type == FocusIn || xevent->type == FocusOut) &&
               xevent->xfocus.window == *reinterpret_cast<::Window*>(target);
    }

    void OnWmState() {
        std::vector<long> states = ReadLongProperty(display, window, netWmState, XA_ATOM);
        auto has = [&](Atom atom) {
            return std::find(states.begin(), states.end(), static_cast<long>(atom)) != states.end();
        };
        const bool nowMaximized = has(netWmStateMaxVert) && has(netWmStateMaxHorz);
        if (nowMaximized && !maximized && !fullscreen) {
            WindowEvent event;
            event.type = WindowEvent::Type::Maximize;
            Push(event);
        }
        maximized = nowMaximized;
    }

    // Another client destroyed the window (our own Destroy closes the connection,
    // so no notice of it is read). The id names nothing now: it is forgotten, so
    // that no later call sends a request for it, Destroy included.
    void OnDestroyedFromOutside() {
        ClearErrorDialogOwner(static_cast<uintptr_t>(window));
        window = 0;
        mapped = focused = maximized = false;
        keysDown.reset();
        WindowEvent event;
        event.type = WindowEvent::Type::Destroyed;
        Push(event);
    }

    // Xlib does nothing on a lost connection any more (X11Support.h): the window
    // is gone, and its owner hears it once.
    void OnDisplayLost() {
        ClearErrorDialogOwner(static_cast<uintptr_t>(window));
        lost = true;
        window = 0;
        mapped = focused = maximized = false;
        keysDown.reset();
        pending.clear();
        WindowEvent event;
        event.type = WindowEvent::Type::DisplayLost;
        Push(event);
    }

    // Whether the connection to the display is lost, asked before each group of
    // requests: none may be made over a lost connection (X11Support.h). A loss seen
    // first here ends the window as one seen by Fill does.
    bool Lost() {
        if (!lost && display != nullptr && X11::ConnectionLost(display)) {
            OnDisplayLost();
        }
        return lost;
    }

    // Whether requests for the window may be made: it exists and its connection holds.
    bool Usable() { return window != 0 && !Lost(); }

    void Translate(XEvent& xevent) {
        switch (xevent.type) {
            case KeyPress:
                OnKeyPress(xevent);
                break;
            case KeyRelease:
                OnKeyRelease(xevent);
                break;
            case ButtonPress:
                OnButton(xevent.xbutton, true);
                break;
            case ButtonRelease:
                OnButton(xevent.xbutton, false);
                break;
            case MotionNotify: {
                WindowEvent event;
                event.type = WindowEvent::Type::MouseMove;
                event.x = xevent.xmotion.x;
                event.y = xevent.xmotion.y;
                Push(event);
                break;
            }
            case FocusIn:
                OnFocus(xevent.xfocus, true);
                break;
            case FocusOut:
                OnFocus(xevent.xfocus, false);
                break;
            case Expose:
                if (xevent.xexpose.count == 0) {
                    WindowEvent event;
                    event.type = WindowEvent::Type::Exposed;
                    Push(event);
                }
                break;
            case ConfigureNotify:
                if (xevent.xconfigure.width != width || xevent.xconfigure.height != height) {
                    width = xevent.xconfigure.width;
                    height = xevent.xconfigure.height;
                    WindowEvent event;
                    event.type = WindowEvent::Type::Resize;
                    event.width = width;
                    event.height = height;
                    Push(event);
                }
                break;
            case DestroyNotify:
                if (xevent.xdestroywindow.window == window) {
                    OnDestroyedFromOutside();
                }
                break;
            case MapNotify:
                mapped = true;
                break;
            case UnmapNotify:
                mapped = false;
                break;
            case PropertyNotify:
                if (xevent.xproperty.atom == netWmState) {
                    OnWmState();
                }
                break;
            case ClientMessage:
                if (xevent.xclient.message_type == wmProtocols &&
                    static_cast<Atom>(xevent.xclient.data.l[0]) == wmDeleteWindow) {
                    WindowEvent event;
                    event.type = WindowEvent::Type::Close;
                    Push(event);
                }
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&xevent.xmapping);
                break;
            default:
                // A changed keyboard layout: the keysym lookups must see the new map.
                if (xevent.type == xkbEventBase &&
                    reinterpret_cast<XkbAnyEvent&>(xevent).xkb_type == XkbMapNotify) {
                    XkbRefreshKeyboardMapping(reinterpret_cast<XkbMapNotifyEvent*>(&xevent));
                }
                break;
        }
    }

    // Moves events from the connection into the queue until one is there or the
    // connection has nothing more.
    bool Fill() {
        // Asked once a fill, as each frame fills: once Xlib meets the loss while it
        // reads, XPending answers 0.
        Lost();
        while (!lost && pending.empty() && XPending(display) > 0) {
            XEvent xevent;
            XNextEvent(display, &xevent);
            Translate(xevent);
        }
        return !pending.empty();
    }
};

Window::Window() : impl_(new Impl) {}

Window::~Window() {
    Destroy();
}

bool Window::GetWorkArea(ScreenArea& area) {
    Display* display = X11::OpenDisplay();
    if (display == nullptr) {
        return false;
    }
    QueryWorkArea(display, area);
    X11::CloseDisplay(display);
    return true;
}

bool Window::GetScreenSize(int& width, int& height) {
    Display* display = X11::OpenDisplay();
    if (display == nullptr) {
        return false;
    }
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    X11::CloseDisplay(display);
    return true;
}

bool Window::Create(const std::string& title, int width, int height, bool fullscreen) {
    Destroy();
    Impl& d = *impl_;
    d.display = X11::OpenDisplay();
    if (d.display == nullptr) {
        return false;
    }
    const int screen = DefaultScreen(d.display);
    d.wmProtocols = XInternAtom(d.display, "WM_PROTOCOLS", False);
    d.wmDeleteWindow = XInternAtom(d.display, "WM_DELETE_WINDOW", False);
    d.netWmState = XInternAtom(d.display, "_NET_WM_STATE", False);
    d.netWmStateFullscreen = XInternAtom(d.display, "_NET_WM_STATE_FULLSCREEN", False);
    d.netWmStateMaxVert = XInternAtom(d.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    d.netWmStateMaxHorz = XInternAtom(d.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    d.netWmName = XInternAtom(d.display, "_NET_WM_NAME", False);
    d.utf8String = XInternAtom(d.display, "UTF8_STRING", False);
    d.netActiveWindow = XInternAtom(d.display, "_NET_ACTIVE_WINDOW", False);
    d.netFrameExtents = XInternAtom(d.display, "_NET_FRAME_EXTENTS", False);

    d.windowedWidth = std::max(width, 1);
    d.windowedHeight = std::max(height, 1);
    d.fullscreen = fullscreen;
    int x = 0;
    int y = 0;
    if (fullscreen) {
        d.width = DisplayWidth(d.display, screen);
        d.height = DisplayHeight(d.display, screen);
    } else {
        d.width = d.windowedWidth;
        d.height = d.windowedHeight;
    }

    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(d.display, screen);
    attributes.border_pixel = 0;
    attributes.event_mask = kEventMask;
    d.window = XCreateWindow(d.display, RootWindow(d.display, screen), x, y,
                             static_cast<unsigned>(d.width), static_cast<unsigned>(d.height), 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    if (d.window == 0) {
        X11::CloseDisplay(d.display);
        d.display = nullptr;
        return false;
    }

    XStoreName(d.display, d.window, title.c_str());
    XChangeProperty(d.display, d.window, d.netWmName, d.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XSetWMProtocols(d.display, d.window, &d.wmDeleteWindow, 1);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint | StateHint;
    wmHints->input = True;
    wmHints->initial_state = NormalState;
    XSetWMHints(d.display, d.window, wmHints);
    XFree(wmHints);
    if (fullscreen) {
        d.ClearFixedSize();
        long state = static_cast<long>(d.netWmStateFullscreen);
        XChangeProperty(d.display, d.window, d.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state), 1);
    } else {
        d.SetFixedSize(d.width, d.height);
    }

    // Held keys repeat as presses only; servers without the option are handled when
    // the releases arrive.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d.display, True, &supported);
    int opcode = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(d.display, &opcode, &d.xkbEventBase, &errorBase, &major, &minor)) {
        XkbSelectEvents(d.display, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
    } else {
        d.xkbEventBase = -1;
    }

    XSetLocaleModifiers("@im=none");
    d.inputMethod = XOpenIM(d.display, nullptr, nullptr, nullptr);
    if (d.inputMethod != nullptr) {
        d.inputContext =
            XCreateIC(d.inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                      XNClientWindow, d.window, XNFocusWindow, d.window, nullptr);
    }

    d.arrowCursor = XCreateFontCursor(d.display, XC_left_ptr);
    static const char blank[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(d.display, d.window, blank, 1, 1);
    XColor black{};
    d.blankCursor = XCreatePixmapCursor(d.display, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(d.display, pixmap);
    XDefineCursor(d.display, d.window, d.arrowCursor);

    SetErrorDialogOwner(static_cast<uintptr_t>(d.window));
    XFlush(d.display);
    return true;
}

bool Window::IsCreated() const {
    return impl_->window != 0;
}

bool Window::Show() {
    Impl& d = *impl_;
    if (!d.Usable()) {
        return false;
    }
    XMapRaised(d.display, d.window);
    XFlush(d.display);
    // Wait for the map so that the first frame and a focus request find the window
    // viewable; a window manager that never maps it does not hang the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!d.mapped && std::chrono::steady_clock::now() < deadline) {
        if (d.Lost()) {
            return false;
        }
        XEvent xevent;
        if (XCheckTypedWindowEvent(d.display, d.window, MapNotify, &xevent)) {
            d.mapped = true;
            break;
        }
        pollfd fd{ConnectionNumber(d.display), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    // A shown window is the active one, as on Windows; without a window manager
    // nothing else would give it the keyboard.
    Focus();
    return d.mapped && !d.Lost() && d.TakeFocusChanges();
}

void Window::Destroy() {
    Impl& d = *impl_;
    if (d.display == nullptr) {
        return;
    }
    ClearErrorDialogOwner(static_cast<uintptr_t>(d.window));
    // The local input method (@im=none) sends the server nothing as it ends: it is
    // ended over a lost connection too, which frees its memory.
    if (d.inputContext != nullptr) {
        XDestroyIC(d.inputContext);
        d.inputContext = nullptr;
    }
    if (d.inputMethod != nullptr) {
        XCloseIM(d.inputMethod);
        d.inputMethod = nullptr;
    }
    // The server may end between two requests: the loss is asked before each.
    if (d.Usable()) {
        XDestroyWindow(d.display, d.window);
    }
    d.window = 0;
    for (Cursor* cursor : {&d.arrowCursor, &d.blankCursor}) {
        if (*cursor != 0 && !d.Lost()) {
            XFreeCursor(d.display, *cursor);
        }
        *cursor = 0;
    }
    X11::CloseDisplay(d.display);
    d.display = nullptr;
    d.lost = false;
    d.mapped = d.focused = d.maximized = false;
    d.keysDown.reset();
    d.pending.clear();
}

void Window::SetFullscreen(bool fullscreen) {
    Impl& d = *impl_;
    if (fullscreen == d.fullscreen || !d.Usable()) {
        return;
    }
    d.fullscreen = fullscreen;
    const bool managed = d.HasWindowManager();
    if (d.Lost()) {
        return;
    }
    if (fullscreen) {
        // A fixed maximum size would keep the window manager from covering the screen.
        d.ClearFixedSize();
        if (d.mapped && managed) {
            d.SendStateMessage(kStateAdd, d.netWmStateFullscreen);
        } else {
            long state = static_cast<long>(d.netWmStateFullscreen);
            XChangeProperty(d.display, d.window, d.netWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&state), 1);
        }
        if (!managed) {
            const int screen = DefaultScreen(d.display);
            XMoveResizeWindow(d.display, d.window, 0, 0,
                              static_cast<unsigned>(DisplayWidth(d.display, screen)),
                              static_cast<unsigned>(DisplayHeight(d.display, screen)));
        }
    } else {
        if (d.mapped && managed) {
            d.SendStateMessage(kStateRemove, d.netWmStateFullscreen);
        } else {
            XDeleteProperty(d.display, d.window, d.netWmState);
        }
        d.SetFixedSize(d.windowedWidth, d.windowedHeight);
        XResizeWindow(d.display, d.window, static_cast<unsigned>(d.windowedWidth),
                      static_cast<unsigned>(d.windowedHeight));
    }
    XFlush(d.display);
}

bool Window::IsFullscreen() const {
    return impl_->fullscreen;
}

void Window::SetClientSize(int width, int height) {
    Impl& d = *impl_;
    d.windowedWidth = std::max(width, 1);
    d.windowedHeight = std::max(height, 1);
    if (d.fullscreen || !d.Usable()) {
        return;
    }
    d.SetFixedSize(d.windowedWidth, d.windowedHeight);
    XResizeWindow(d.display, d.window, static_cast<unsigned>(d.windowedWidth),
                  static_cast<unsigned>(d.windowedHeight));
    XFlush(d.display);
}

void Window::GetClientSize(int& width, int& height) const {
    width = impl_->width;
    height = impl_->height;
}

void Window::Move(int x, int y) {
    Impl& d = *impl_;
    if (!d.Usable()) {
        return;
    }
    XMoveWindow(d.display, d.window, x, y);
    XFlush(d.display);
}

FrameExtents Window::GetFrameExtents() const {
    const Impl& d = *impl_;
    FrameExtents extents;
    if (d.window == 0 || X11::ConnectionLost(d.display)) {
        return extents;
    }
    std::vector<long> values =
        ReadLongProperty(d.display, d.window, d.netFrameExtents, XA_CARDINAL);
    if (values.size() >= 4) {
        extents.left = static_cast<int>(values[0]);
        extents.right = static_cast<int>(values[1]);
        extents.top = static_cast<int>(values[2]);
        extents.bottom = static_cast<int>(values[3]);
    }
    return extents;
}

void Window::Focus() {
    Impl& d = *impl_;
    if (!d.mapped || !d.Usable()) {
        return;
    }
    XRaiseWindow(d.display, d.window);
    const bool managed = d.HasWindowManager();
    if (d.Lost()) {
        return;
    }
    if (managed) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = d.window;
        message.xclient.message_type = d.netActiveWindow;
        message.xclient.format = 32;
        message.xclient.data.l[0] = 1;  // a normal application asks
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(d.display, DefaultRootWindow(d.display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
    }
    XSetInputFocus(d.display, d.window, RevertToParent, CurrentTime);
    XFlush(d.display);
}

void Window::SetCursorVisible(bool visible) {
    Impl& d = *impl_;
    if (!d.Usable()) {
        return;
    }
    XDefineCursor(d.display, d.window, visible ? d.arrowCursor : d.blankCursor);
    XFlush(d.display);
}

bool Window::PollEvent(WindowEvent& event) {
    Impl& d = *impl_;
    if (d.display == nullptr || !d.Fill()) {
        return false;
    }
    event = d.pending.front();
    d.pending.pop_front();
    return true;
}

bool Window::WaitEvent(WindowEvent& event, int timeoutMs) {
    Impl& d = *impl_;
    if (d.display == nullptr) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!PollEvent(event)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd fd{ConnectionNumber(d.display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    return true;
}

bool Window::IsDisplayLost() const {
    const Impl& d = *impl_;
    return d.lost || (d.display != nullptr && X11::ConnectionLost(d.display));
}

void* Window::NativeDisplay() const {
    return impl_->display;
}

uintptr_t Window::NativeWindow() const {
    return static_cast<uintptr_t>(impl_->window);
}

}  // namespace Platform
