// The modal Retry/Cancel dialog of failed checks, drawn with core X11 calls on its
// own display connection so that any thread can ask.
#include "Platform/ErrorDialog.h"

#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <utf8.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "ErrorDialogOwner.h"
#include "Platform/Debugger.h"
#include "Platform/QuitMessage.h"
#include "QuitMessageWakeup.h"
#include "X11Support.h"

namespace Platform {

namespace {

// The X window id that the dialog is made transient for, where 0 means none. It is atomic because
// program windows set and clear it while any thread may show the dialog.
std::atomic<uintptr_t> g_owner{0};

// Layout in pixels. kMinTextWidth keeps the dialog at least this wide even for short text.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr int kMinTextWidth = 260;

// Text drawing with a core font: a Unicode ("iso10646") one where the server has
// it, else "fixed", which shows Latin-1 and puts "?" for other characters.
class DialogFont {
public:
    // Tries the Unicode font first; unicode_ records whether it was found, which sets the
    // character range that Convert keeps. With neither font loaded, the default ascent of 10 and
    // line height of 15 remain, widths are estimated at 6 pixels per character, and Draw draws
    // nothing.
    explicit DialogFont(Display* display) : display_(display) {
        font_ = XLoadQueryFont(display, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1");
        unicode_ = font_ != nullptr;
        if (font_ == nullptr) {
            font_ = XLoadQueryFont(display, "fixed");
        }
        if (font_ != nullptr) {
            ascent_ = font_->ascent;
            // Adds 2 pixels of spacing between lines.
            lineHeight_ = font_->ascent + font_->descent + 2;
        }
    }
    ~DialogFont() {
        if (font_ != nullptr)
            X11::FreeFont(display_, font_);
    }
    // Not copyable, since two copies would both free the same font in their destructors.
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    // Measures the converted characters, so invalid bytes and characters the font cannot show are
    // measured as '?'.
    int Width(const std::string& text) const {
        std::vector<XChar2b> chars = Convert(text);
        if (font_ == nullptr) {
            return static_cast<int>(chars.size()) * 6;
        }
        return XTextWidth16(font_, chars.data(), static_cast<int>(chars.size()));
    }
    void Draw(Drawable target, GC gc, int x, int baseline, const std::string& text) const {
        if (font_ == nullptr) {
            return;
        }
        std::vector<XChar2b> chars = Convert(text);
        XSetFont(display_, gc, font_->fid);
        XDrawString16(display_, target, gc, x, baseline, chars.data(),
                      static_cast<int>(chars.size()));
    }
    int Ascent() const { return ascent_; }
    int LineHeight() const { return lineHeight_; }

private:
    // UTF-8 to the font's two-byte characters.
    std::vector<XChar2b> Convert(const std::string& text) const {
        // Invalid UTF-8 is replaced first, because utf8to32 throws on invalid input.
        std::string valid;
        utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), '?');
        std::vector<uint32_t> codePoints;
        utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(codePoints));
        std::vector<XChar2b> chars;
        chars.reserve(codePoints.size());
        // The Unicode font covers U+0000 to U+FFFF, while "fixed" covers only 0 to 255. For
        // example, U+20AC becomes bytes 0x20 and 0xAC with the Unicode font, but '?' with "fixed".
        const uint32_t limit = unicode_ ? 0xFFFF : 0xFF;
        for (uint32_t c : codePoints) {
            if (c > limit)
                c = '?';
            // XChar2b holds the high byte in byte1 and the low byte in byte2.
            chars.push_back({static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c)});
        }
        return chars;
    }

    Display* display_;
    XFontStruct* font_ = nullptr;
    bool unicode_ = false;
    int ascent_ = 10;
    int lineHeight_ = 15;
};

// Returns the index just past the UTF-8 character at pos by skipping continuation bytes
// (10xxxxxx). For example, "é" (0xC3 0xA9) at 0 gives 2. At the end of the text it returns size +
// 1, which ends the caller's loop.
size_t NextCharEnd(const std::string& text, size_t pos) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        ++pos;
    return pos;
}

// Breaks the report into lines no wider than maxWidth, at blanks where possible.
std::vector<std::string> WrapText(const std::string& text, const DialogFont& font, int maxWidth) {
    // Each '\n' starts a new paragraph. Empty text yields one empty line, and a trailing '\n'
    // yields a final empty line.
    std::vector<std::string> lines;
    size_t start = 0;
    // Uses <= so that text ending in '\n' still reaches the empty paragraph after it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? end : end - start);
        while (font.Width(paragraph) > maxWidth) {
            size_t fit = 0;
            size_t lastBlank = std::string::npos;
            // Grows the prefix one character at a time. fit ends as the longest prefix that fits,
            // and lastBlank as the longest fitting prefix that ends in a blank.
            for (size_t next = NextCharEnd(paragraph, 0); next <= paragraph.size();
                 next = NextCharEnd(paragraph, next)) {
                if (font.Width(paragraph.substr(0, next)) > maxWidth)
                    break;
                fit = next;
                if (paragraph[next - 1] == ' ')
                    lastBlank = next;
            }
            // Cuts after the last fitting blank, which stays at the end of that line. Without a
            // blank it cuts at the longest fit, and when not even one character fits it cuts at
            // least one byte, so each pass shortens the paragraph.
            size_t cut = lastBlank != std::string::npos ? lastBlank : std::max<size_t>(fit, 1);
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, cut);
        }
        lines.push_back(paragraph);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// A button's label, the choice it answers with, and its top-left corner. Contains tests the
// half-open rectangle of the fixed button size.
struct Button {
    const char* label;
    ErrorChoice choice;
    int x, y;
    bool Contains(int px, int py) const {
        return px >= x && px < x + kButtonWidth && py >= y && py < y + kButtonHeight;
    }
};

// Allocates the named color in the default colormap. The fallback is used when the name is unknown
// or the color cannot be allocated.
unsigned long NamedColor(Display* display, const char* name, unsigned long fallback) {
    XColor exact{}, screen{};
    Colormap colormap = DefaultColormap(display, DefaultScreen(display));
    if (XAllocNamedColor(display, colormap, name, &screen, &exact) != 0) {
        return screen.pixel;
    }
    return fallback;
}

// Whether the program was asked to end: a quit message is posted, or a termination
// signal came (its quit message may have been taken by the message loop already,
// which then waits for the thread that shows the dialog).
bool EndAsked() {
    return IsQuitMessagePosted() || TerminationSignalled();
}

// What ended a wait for the dialog's next event.
enum class Wait { Event, Quit, DisplayLost };

// Waits for the dialog's next event; no event is taken once the program was asked to
// end or the connection to the display is lost.
Wait NextEvent(Display* display, XEvent& event) {
    // The quit message's wake-up pipe, or -1 without one, in which case only the display
    // connection is polled.
    const int wakeup = QuitMessageWakeupFd();
    for (;;) {
        if (EndAsked()) {
            return Wait::Quit;
        }
        if (X11::ConnectionLost(display)) {
            return Wait::DisplayLost;
        }
        // Checked before polling because events Xlib has already read into its queue no longer
        // make the socket readable, so polling first could block with an event waiting.
        if (XPending(display) > 0) {
            XNextEvent(display, &event);
            return Wait::Event;
        }
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeup, POLLIN, 0}};
        // Waits without a timeout; a posted quit message ends the wait through the pipe. Any poll
        // error or interruption just loops back to the checks.
        poll(waits, wakeup >= 0 ? 2 : 1, -1);
        // A wake-up for a quit message that the message loop has taken since.
        if (wakeup >= 0 && (waits[1].revents & POLLIN) != 0 && !IsQuitMessagePosted()) {
            // Emptied so that the stale byte does not make every later poll return at once.
            DrainQuitMessageWakeup();
        }
    }
}

// Lays out the text, creates and shows the window, and handles events until an answer comes or the
// wait ends; it returns the choice. For example, on a 1920-pixel-wide screen textLeft is
// 16+32+16=64 and maxTextWidth is max(260, 1440-64-16) = 1360.
ErrorChoice RunDialog(Display* display, const std::string& text) {
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);
    DialogFont font(display);

    const int textLeft = kMargin + kIconSize + kMargin;
    const int maxTextWidth = std::max(kMinTextWidth, screenWidth * 3 / 4 - textLeft - kMargin);
    std::vector<std::string> lines = WrapText(text, font, maxTextWidth);
    int textWidth = kMinTextWidth;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth, font.Width(line));
    // Caps the text at three quarters of the screen height. For example, with 1080 rows and
    // 15-pixel lines it allows (810-48-26)/15 = 49 lines, and later lines are dropped.
    const int maxLines =
        std::max(1, (screenHeight * 3 / 4 - 3 * kMargin - kButtonHeight) / font.LineHeight());
    if (static_cast<int>(lines.size()) > maxLines)
        lines.resize(static_cast<size_t>(maxLines));
    const int textHeight = static_cast<int>(lines.size()) * font.LineHeight();

    const int width = textLeft + textWidth + kMargin;
    // For example, 3 lines of 15 pixels give 16+45+16+26+16 = 119, which puts the button row at
    // 119-16-26 = 77.
    const int height =
        kMargin + std::max(textHeight, kIconSize) + kMargin + kButtonHeight + kMargin;
    const int buttonsY = height - kMargin - kButtonHeight;
    // Both buttons are right-aligned with Retry to the left: Cancel starts at width-16-88, Retry
    // at width-16-176-10.
    Button buttons[2] = {
        {"Retry", ErrorChoice::Retry, width - kMargin - 2 * kButtonWidth - kButtonGap, buttonsY},
        {"Cancel", ErrorChoice::Cancel, width - kMargin - kButtonWidth, buttonsY},
    };
    int focusedButton = 0;  // Retry is the default button
    // Index of the button held down by the mouse, or -1 for none.
    int pressedButton = -1;

    const unsigned long white = WhitePixel(display, screen);
    const unsigned long black = BlackPixel(display, screen);
    // Falls back to white for the face and black for the icon when the named colors cannot be had.
    const unsigned long face = NamedColor(display, "gray90", white);
    const unsigned long red = NamedColor(display, "red3", black);

    XSetWindowAttributes attributes{};
    attributes.background_pixel = face;
    // StructureNotifyMask delivers the MapNotify and DestroyNotify events handled below.
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    ::Window window = XCreateWindow(display, RootWindow(display, screen), (screenWidth - width) / 2,
                                    (screenHeight - height) / 2, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                    CopyFromParent, CWBackPixel | CWEventMask, &attributes);

    // Registering WM_DELETE_WINDOW makes the window manager's close button send a ClientMessage
    // instead of ending the connection.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // Window type dialog, plus the modal and above states, ask the window manager to treat it as a
    // dialog kept on top.
    long dialogType = static_cast<long>(XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
    long states[2] = {static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MODAL", False)),
                      static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False))};
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(states), 2);
    // Made transient for the owner, when one is set, so the window manager keeps it over that
    // program window.
    if (uintptr_t owner = g_owner.load()) {
        XSetTransientForHint(display, window, static_cast<::Window>(owner));
    }
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum sizes make the dialog fixed-size.
    hints->flags = PPosition | PMinSize | PMaxSize;
    hints->x = (screenWidth - width) / 2;
    hints->y = (screenHeight - height) / 2;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);

    // Named last: whoever looks for the dialog by its caption finds it complete.
    const std::string caption = "Error!";
    XStoreName(display, window, caption.c_str());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()),
                    static_cast<int>(caption.size()));
    GC gc = XCreateGC(display, window, 0, nullptr);
    // Mapping brings the MapNotify, which sets the focus, and the Expose, which draws.
    XMapRaised(display, window);

    // Repaints the whole window: the face, the icon, the text lines, then both buttons. A held
    // button is filled with the face color and the focused one gets an inner frame.
    auto draw = [&] {
        XSetForeground(display, gc, face);
        XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        // The error icon: a white cross on a red disc.
        XSetForeground(display, gc, red);
        XFillArc(display, window, gc, kMargin, kMargin, kIconSize, kIconSize, 0, 360 * 64);
        XSetForeground(display, gc, white);
        XSetLineAttributes(display, gc, 3, LineSolid, CapRound, JoinRound);
        // With a 16-pixel margin and a 32-pixel icon, the cross runs from 26 to 38 on both axes.
        const int a = kMargin + 10;
        const int b = kMargin + kIconSize - 10;
        XDrawLine(display, window, gc, a, a, b, b);
        XDrawLine(display, window, gc, a, b, b, a);
        XSetLineAttributes(display, gc, 1, LineSolid, CapButt, JoinMiter);
        XSetForeground(display, gc, black);
        // The first baseline sits one ascent below the margin, so the tops of the letters meet the
        // margin.
        int baseline = kMargin + font.Ascent();
        for (const std::string& line : lines) {
            font.Draw(window, gc, textLeft, baseline, line);
            baseline += font.LineHeight();
        }
        for (int i = 0; i < 2; ++i) {
            const Button& button = buttons[i];
            XSetForeground(display, gc, pressedButton == i ? face : white);
            XFillRectangle(display, window, gc, button.x, button.y, kButtonWidth, kButtonHeight);
            XSetForeground(display, gc, black);
            XDrawRectangle(display, window, gc, button.x, button.y, kButtonWidth - 1,
                           kButtonHeight - 1);
            if (i == focusedButton) {
                XDrawRectangle(display, window, gc, button.x + 1, button.y + 1, kButtonWidth - 3,
                               kButtonHeight - 3);
            }
            const std::string label = button.label;
            // Centers the label horizontally by its width and vertically by the line height.
            font.Draw(window, gc, button.x + (kButtonWidth - font.Width(label)) / 2,
                      button.y + (kButtonHeight - font.LineHeight()) / 2 + font.Ascent(), label);
        }
        XFlush(display);
    };

    bool answered = false;
    // Cancel unless an event chooses otherwise.
    ErrorChoice choice = ErrorChoice::Cancel;
    while (!answered) {
        XEvent event;
        const Wait wait = NextEvent(display, event);
        if (wait != Wait::Event) {
            // Asked to end (a signal), the program goes on to its orderly end;
            // without a display nobody is there to answer any more. Both as unattended.
            WriteDebugOutput("Error!\n" + text + "\n");
            // Retry, as AskRetryOrCancel answers when no dialog can be shown.
            choice = ErrorChoice::Retry;
            break;
        }
        switch (event.type) {
            case MapNotify:
                // The focus is set only once the window is mapped, since X refuses focus for a
                // window that is not viewable.
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                break;
            case Expose:
                // Only the last Expose of a series redraws, so the window is painted once per
                // series.
                if (event.xexpose.count == 0)
                    draw();
                break;
            case KeyPress: {
                // Index 0 is the unshifted keysym, so Shift+R also reads as XK_r.
                KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Escape) {
                    choice = ErrorChoice::Cancel;
                    answered = true;
                } else if (key == XK_Return || key == XK_KP_Enter || key == XK_space) {
                    choice = buttons[focusedButton].choice;
                    answered = true;
                } else if (key == XK_Tab || key == XK_ISO_Left_Tab || key == XK_Left ||
                           key == XK_Right) {
                    // With two buttons, every one of these keys toggles between 0 and 1.
                    focusedButton = 1 - focusedButton;
                    draw();
                } else if (key == XK_r) {
                    choice = ErrorChoice::Retry;
                    answered = true;
                } else if (key == XK_c) {
                    choice = ErrorChoice::Cancel;
                    answered = true;
                }
                break;
            }
            case ButtonPress:
                // Only the left button counts. A press just marks the button under the pointer and
                // shows it pressed.
                if (event.xbutton.button == Button1) {
                    pressedButton = -1;
                    for (int i = 0; i < 2; ++i) {
                        if (buttons[i].Contains(event.xbutton.x, event.xbutton.y))
                            pressedButton = i;
                    }
                    draw();
                }
                break;
            case ButtonRelease:
                // Answers only if the release is over the same button that was pressed. Releasing
                // elsewhere drops the press and redraws.
                if (event.xbutton.button == Button1 && pressedButton >= 0) {
                    if (buttons[pressedButton].Contains(event.xbutton.x, event.xbutton.y)) {
                        choice = buttons[pressedButton].choice;
                        answered = true;
                    }
                    pressedButton = -1;
                    if (!answered)
                        draw();
                }
                break;
            case ClientMessage:
                // Closing the dialog is Cancel, as Windows' message box does.
                if (event.xclient.message_type == protocols &&
                    static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                    choice = ErrorChoice::Cancel;
                    answered = true;
                }
                break;
            // The window was destroyed by someone else, which counts as Cancel.
            case DestroyNotify:
                choice = ErrorChoice::Cancel;
                answered = true;
                break;
            default:
                break;
        }
    }
    // Nothing is sent over a lost connection (X11Support.h).
    X11::FreeGC(display, gc);
    if (!X11::ConnectionLost(display)) {
        XDestroyWindow(display, window);
        // Waits until the server has processed the destroy before the connection is closed.
        XSync(display, False);
    }
    return choice;
}

}  // namespace

void SetErrorDialogOwner(uintptr_t window) {
    g_owner.store(window);
}

// Clears only if this window is still the owner. For example, destroying an older window after a
// newer one was set keeps the newer one.
void ClearErrorDialogOwner(uintptr_t window) {
    uintptr_t expected = window;
    g_owner.compare_exchange_strong(expected, 0);
}

uintptr_t GetErrorDialogOwner() {
    return g_owner.load();
}

// With the CI variable set, or once ending was asked, no dialog is shown, and the same happens
// when no display connection opens: the text goes to stderr and the answer is Retry. Otherwise a
// display connection of its own is opened for the dialog and closed after it.
ErrorChoice AskRetryOrCancel(const std::string& text) {
    // Nobody is there to answer, or the program is ending: never block.
    Display* display = std::getenv("CI") != nullptr || EndAsked() ? nullptr : X11::OpenDisplay();
    if (display == nullptr) {
        WriteDebugOutput("Error!\n" + text + "\n");
        return ErrorChoice::Retry;
    }
    ErrorChoice choice = RunDialog(display, text);
    X11::CloseDisplay(display);
    return choice;
}

}  // namespace Platform
