// The X11 window under a real server (Xvfb): events sent to the window come out as
// plain window events with virtual keys, characters, wheel units and system keys.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/VirtualKeys.h"
#include "Platform/Window.h"
#include "Support/PrivateXServer.h"
#include "Support/Wait.h"

namespace {

using Platform::WindowEvent;
using Type = Platform::WindowEvent::Type;

// True only when DISPLAY is set and not empty; the tests that need a server skip rather than fail
// without one.
bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// Waits for an event of the type, passing over the others; false when none came.
bool WaitForEvent(Platform::Window& window, Type type) {
    WindowEvent event;
    const testsupport::Deadline deadline;
    // Each WaitEvent waits at most a second, so the deadline is checked again at least that often;
    // events of other types are thrown away, not kept for later.
    while (!deadline.Passed()) {
        if (window.WaitEvent(event, 1000) && event.type == type) {
            return true;
        }
    }
    return false;
}

// A shown window and a second connection that sends it events as the server would.
class WindowTest : public testing::Test {
protected:
    // The skip comes before anything is created, so TearDown then finds sender_ still null.
    void SetUp() override {
        if (!HaveDisplay()) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_TRUE(window_.Create("Window test", 320, 240, false));
        window_.Show();
        sender_ = XOpenDisplay(nullptr);
        ASSERT_NE(sender_, nullptr);
        // Events left from creating and showing the window are read up to a marker and thrown
        // away, so a test's first Collect sees only what the test itself sent.
        Drain();
    }
    // sender_ stays null when SetUp skipped or failed before opening it.
    void TearDown() override {
        if (sender_ != nullptr) {
            XCloseDisplay(sender_);
        }
    }

    ::Window Target() const { return static_cast<::Window>(window_.NativeWindow()); }

    // The keycode comes from the sender's current keyboard mapping, so a mapping changed on the
    // sender is used at once.
    void SendKey(bool press, KeySym keysym, unsigned state, Time time = CurrentTime) {
        SendKeycode(press, XKeysymToKeycode(sender_, keysym), state, time);
    }
    // With an event mask of 0 and no propagation the server delivers the event to the client that
    // created the target window, so only window_'s connection receives it.
    void SendKeycode(bool press, unsigned keycode, unsigned state, Time time) {
        // Zero-initialised, so the fields not set below (x, y, subwindow) are 0.
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = sender_;
        event.xkey.window = Target();
        event.xkey.root = DefaultRootWindow(sender_);
        // The time stamp matters only where a test passes one, for the repeat detection;
        // CurrentTime is 0.
        event.xkey.time = time;
        event.xkey.keycode = keycode;
        event.xkey.state = state;
        event.xkey.same_screen = True;
        XSendEvent(sender_, Target(), False, 0, &event);
    }
    // No state or time is set; buttons 4 and 5 are the wheel by X convention.
    void SendButton(bool press, unsigned button, int x, int y) {
        XEvent event{};
        event.xbutton.type = press ? ButtonPress : ButtonRelease;
        event.xbutton.display = sender_;
        event.xbutton.window = Target();
        event.xbutton.root = DefaultRootWindow(sender_);
        event.xbutton.button = button;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.same_screen = True;
        XSendEvent(sender_, Target(), False, 0, &event);
    }

    // Sends a marker (a press of Pause) after what the test sent and collects every
    // event up to it, so that the test sees all and only what its own events gave.
    std::vector<WindowEvent> Collect() {
        // The marker is pressed and released: only its release ends the loop below, and its press
        // is dropped by the check after that.
        SendKey(true, XK_Pause, 0);
        SendKey(false, XK_Pause, 0);
        // XSync makes the server process everything sent so far; one client's events arrive in the
        // order sent, so the marker comes after the test's own events.
        XSync(sender_, False);
        std::vector<WindowEvent> events;
        WindowEvent event;
        // Five seconds without an event ends the loop with what came so far, so a lost marker
        // makes Collect slow, not endless.
        while (window_.WaitEvent(event, 5000)) {
            if (event.type == Type::KeyUp && event.key == Platform::VK_PAUSE) {
                break;
            }
            // Drops the marker's press and any other event whose key is VK_PAUSE.
            if (event.key == Platform::VK_PAUSE) {
                continue;
            }
            // Focus and exposure depend on what else the server is doing.
            if (event.type != Type::Activate && event.type != Type::Deactivate &&
                event.type != Type::Exposed && event.type != Type::Resize) {
                events.push_back(event);
            }
        }
        return events;
    }
    void Drain() { Collect(); }

    Platform::Window window_;
    Display* sender_ = nullptr;
};

// GetWorkArea is static and asks the display itself; Destroy must then make IsCreated false.
TEST_F(WindowTest, CreatesWindowWithClientSize) {
    EXPECT_TRUE(window_.IsCreated());
    EXPECT_NE(window_.NativeDisplay(), nullptr);
    int width = 0;
    int height = 0;
    window_.GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    Platform::ScreenArea area;
    ASSERT_TRUE(Platform::Window::GetWorkArea(area));
    EXPECT_GT(area.width, 0);
    EXPECT_GT(area.height, 0);
    window_.Destroy();
    EXPECT_FALSE(window_.IsCreated());
}

// A wheel press gives one Wheel event, Button4 +120 and Button5 -120, and its release gives none,
// so four sends give two events, each at its press's position.
TEST_F(WindowTest, WheelStepsAreOneHundredTwentyUnits) {
    SendButton(true, Button4, 10, 20);
    SendButton(false, Button4, 10, 20);
    SendButton(true, Button5, 11, 21);
    SendButton(false, Button5, 11, 21);
    std::vector<WindowEvent> events = Collect();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, Type::Wheel);
    EXPECT_EQ(events[0].wheelDelta, 120);
    EXPECT_EQ(events[1].type, Type::Wheel);
    EXPECT_EQ(events[1].wheelDelta, -120);
    EXPECT_EQ(events[1].x, 11);
    EXPECT_EQ(events[1].y, 21);
}

// Ordinary buttons, unlike the wheel, report their release too; Button1 is Left and Button3 Right,
// and the third press stays unreleased.
TEST_F(WindowTest, MouseButtonsCarryTheirPosition) {
    SendButton(true, Button1, 5, 6);
    SendButton(false, Button1, 7, 8);
    SendButton(true, Button3, 9, 10);
    std::vector<WindowEvent> events = Collect();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, Type::ButtonDown);
    EXPECT_EQ(events[0].button, Platform::MouseButton::Left);
    EXPECT_EQ(events[0].x, 5);
    EXPECT_EQ(events[0].y, 6);
    EXPECT_EQ(events[1].type, Type::ButtonUp);
    EXPECT_EQ(events[1].x, 7);
    EXPECT_EQ(events[2].type, Type::ButtonDown);
    EXPECT_EQ(events[2].button, Platform::MouseButton::Right);
}

// Shifted a gives KeyDown 'A', Char 'A', KeyUp 'A' (three); 1 gives KeyDown and Char (two, no
// release sent); Delete gives only KeyDown: six in all.
TEST_F(WindowTest, KeysGiveVirtualKeysAndCharacters) {
    SendKey(true, XK_a, ShiftMask);
    SendKey(false, XK_a, ShiftMask);
    SendKey(true, XK_1, 0);
    SendKey(true, XK_Delete, 0);  // a key without a character
    std::vector<WindowEvent> events = Collect();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].type, Type::KeyDown);
    EXPECT_EQ(events[0].key, 'A');
    EXPECT_FALSE(events[0].repeat);
    EXPECT_EQ(events[1].type, Type::Char);
    EXPECT_EQ(events[1].character, static_cast<uint32_t>('A'));
    EXPECT_EQ(events[2].type, Type::KeyUp);
    EXPECT_EQ(events[2].key, 'A');
    EXPECT_EQ(events[3].type, Type::KeyDown);
    EXPECT_EQ(events[3].key, '1');
    EXPECT_EQ(events[4].type, Type::Char);
    EXPECT_EQ(events[4].character, static_cast<uint32_t>('1'));
    EXPECT_EQ(events[5].type, Type::KeyDown);
    EXPECT_EQ(events[5].key, Platform::VK_DELETE);
}

TEST_F(WindowTest, NonAsciiCharacterComesThroughInputMethod) {
    // Put e-acute on a keycode that has no symbols.
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(sender_, &minKeycode, &maxKeycode);
    int perKeycode = 0;
    KeySym* map = XGetKeyboardMapping(sender_, static_cast<KeyCode>(minKeycode),
                                      maxKeycode - minKeycode + 1, &perKeycode);
    int spare = 0;
    // Scans from the highest keycode down and stops at the first whose every symbol is NoSymbol; a
    // keycode's symbols start at (keycode - min) * perKeycode, e.g. keycode 10 with min 8 and 7
    // per keycode starts at 14.
    for (int keycode = maxKeycode; keycode >= minKeycode && spare == 0; --keycode) {
        bool empty = true;
        for (int i = 0; i < perKeycode; ++i) {
            empty = empty && map[(keycode - minKeycode) * perKeycode + i] == NoSymbol;
        }
        if (empty)
            spare = keycode;
    }
    XFree(map);
    if (spare == 0) {
        GTEST_SKIP() << "no free keycode";
    }
    KeySym symbols[2] = {XK_eacute, XK_Eacute};
    // One keycode with two symbols: e-acute unshifted, E-acute shifted.
    XChangeKeyboardMapping(sender_, spare, 2, symbols, 1);
    XSync(sender_, False);
    Drain();  // lets the window see the new mapping

    // State 0, so the unshifted symbol, e-acute, is the one looked up.
    SendKeycode(true, static_cast<unsigned>(spare), 0, CurrentTime);
    std::vector<WindowEvent> events = Collect();

    // The mapping is put back before the assertions, since a failed ASSERT returns at once and
    // would leave the keycode mapped on the display.
    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(sender_, spare, 2, none, 1);
    XSync(sender_, False);

    ASSERT_EQ(events.size(), 1u);  // no virtual key for it, but the character
    EXPECT_EQ(events[0].type, Type::Char);
    // 0xE9 is the code point of e-acute.
    EXPECT_EQ(events[0].character, 0xE9u);
}

// With Mod1 (Alt) held, keys come out as SysKeyDown and SysKeyUp with no Char, even for x; the key
// is still the uppercase 'X'. Press, release, press, press: four events.
TEST_F(WindowTest, AltCombinationsAreSystemKeys) {
    SendKey(true, XK_Return, Mod1Mask);
    SendKey(false, XK_Return, Mod1Mask);
    SendKey(true, XK_F4, Mod1Mask);
    SendKey(true, XK_x, Mod1Mask);
    std::vector<WindowEvent> events = Collect();
    ASSERT_EQ(events.size(), 4u);  // no KeyDown, no Char
    EXPECT_EQ(events[0].type, Type::SysKeyDown);
    EXPECT_EQ(events[0].key, Platform::VK_RETURN);
    EXPECT_EQ(events[1].type, Type::SysKeyUp);
    EXPECT_EQ(events[1].key, Platform::VK_RETURN);
    EXPECT_EQ(events[2].type, Type::SysKeyDown);
    EXPECT_EQ(events[2].key, Platform::VK_F4);
    EXPECT_EQ(events[3].type, Type::SysKeyDown);
    EXPECT_EQ(events[3].key, 'X');
}

// Press at 1000; release and press at 1030 fold into one repeat; the same at 1060; the release at
// 1200 is a real one: three KeyDowns, the first not a repeat, then one KeyUp.
TEST_F(WindowTest, HeldKeyRepeatsWithoutRelease) {
    // Without detectable auto-repeat the server sends a release and a press with one
    // time stamp for every repeat.
    SendKey(true, XK_b, 0, 1000);
    SendKey(false, XK_b, 0, 1030);
    SendKey(true, XK_b, 0, 1030);
    SendKey(false, XK_b, 0, 1060);
    SendKey(true, XK_b, 0, 1060);
    SendKey(false, XK_b, 0, 1200);
    std::vector<WindowEvent> events = Collect();
    // Char events are dropped because each KeyDown of b may also give one.
    std::vector<WindowEvent> keys;
    for (const WindowEvent& e : events) {
        if (e.type != Type::Char)
            keys.push_back(e);
    }
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].type, Type::KeyDown);
    EXPECT_FALSE(keys[0].repeat);
    EXPECT_EQ(keys[1].type, Type::KeyDown);
    EXPECT_TRUE(keys[1].repeat);
    EXPECT_EQ(keys[2].type, Type::KeyDown);
    EXPECT_TRUE(keys[2].repeat);
    EXPECT_EQ(keys[3].type, Type::KeyUp);
    EXPECT_EQ(keys[3].key, 'B');
}

// The window loses and regains the focus between two presses of c with no release; the second
// press must not count as a repeat of the first.
TEST_F(WindowTest, KeyHeldWhileFocusLeftIsPressedAfresh) {
    SendKey(true, XK_c, 0, 2000);
    // FocusOut first, then FocusIn; Collect drops the Activate and Deactivate they give.
    for (int type : {FocusOut, FocusIn}) {
        XEvent focus{};
        focus.xfocus.type = type;
        focus.xfocus.window = Target();
        focus.xfocus.mode = NotifyNormal;
        focus.xfocus.detail = NotifyNonlinear;
        XSendEvent(sender_, Target(), False, 0, &focus);
    }
    SendKey(true, XK_c, 0, 2500);  // its release went to another window
    std::vector<WindowEvent> keys;
    for (const WindowEvent& e : Collect()) {
        if (e.type == Type::KeyDown)
            keys.push_back(e);
    }
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FALSE(keys[0].repeat);
    EXPECT_FALSE(keys[1].repeat);
}

// The window manager's close request by the ICCCM protocol: WM_PROTOCOLS with WM_DELETE_WINDOW as
// first datum; it must give a single Close and no other event.
TEST_F(WindowTest, DeleteWindowMessageIsClose) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Target();
    event.xclient.message_type = XInternAtom(sender_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(sender_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(sender_, Target(), False, 0, &event);
    std::vector<WindowEvent> events = Collect();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::Close);
}

// After Destroyed the window forgets its handle: IsCreated is false and NativeWindow 0.
TEST_F(WindowTest, WindowDestroyedFromOutsideIsReportedAndLeftAlone) {
    // What `xdotool windowclose` does: another client destroys the window.
    XDestroyWindow(sender_, Target());
    XSync(sender_, False);
    ASSERT_TRUE(WaitForEvent(window_, Type::Destroyed));
    EXPECT_FALSE(window_.IsCreated());
    EXPECT_EQ(window_.NativeWindow(), 0u);

    // Nothing sends a request for the window any more. Closing the connection waits
    // for the server's answer to everything sent before, and the platform's error
    // handler writes out each error the server reports.
    testing::internal::CaptureStderr();
    // Show must return false, and each of these calls must send nothing for the destroyed window.
    EXPECT_FALSE(window_.Show());
    window_.SetCursorVisible(false);
    window_.SetClientSize(100, 80);
    window_.Move(10, 10);
    window_.Focus();
    window_.SetFullscreen(true);
    window_.Destroy();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("X11 error"), std::string::npos) << errors;
}

TEST_F(WindowTest, FullscreenCoversTheScreenAndWindowedRestoresTheSize) {
    int screenWidth = 0;
    int screenHeight = 0;
    // GetScreenSize is static; the fullscreen size must match it.
    ASSERT_TRUE(Platform::Window::GetScreenSize(screenWidth, screenHeight));
    window_.SetFullscreen(true);
    EXPECT_TRUE(window_.IsFullscreen());
    WindowEvent event;
    bool resized = false;
    // Ends on a Resize or after three seconds without any event; event then holds that Resize.
    while (!resized && window_.WaitEvent(event, 3000)) {
        resized = event.type == Type::Resize;
    }
    ASSERT_TRUE(resized);
    EXPECT_EQ(event.width, screenWidth);
    EXPECT_EQ(event.height, screenHeight);

    // Leaving fullscreen must bring back the 320 x 240 given to Create.
    window_.SetFullscreen(false);
    resized = false;
    while (!resized && window_.WaitEvent(event, 3000)) {
        resized = event.type == Type::Resize;
    }
    ASSERT_TRUE(resized);
    EXPECT_EQ(event.width, 320);
    EXPECT_EQ(event.height, 240);
}

TEST(WindowActivation, ShownWindowBecomesActive) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "no X display";
    }
    // A display of its own, where no window of another test takes the focus.
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.Started()) << "Xvfb did not start";
    Platform::Window window;
    ASSERT_TRUE(window.Create("Activation test", 64, 64, false));
    // Showing answers the activation itself, so it comes as no event: the first
    // focus event that follows is the loss of the focus to a second window.
    EXPECT_TRUE(window.Show());
    // The second window, shown on the same private display, takes the focus from the first.
    Platform::Window other;
    ASSERT_TRUE(other.Create("Activation test 2", 64, 64, false));
    EXPECT_TRUE(other.Show());
    WindowEvent event;
    bool focusEvent = false;
    // Ends on the first Activate or Deactivate, or after three seconds without an event.
    while (!focusEvent && window.WaitEvent(event, 3000)) {
        focusEvent = event.type == Type::Activate || event.type == Type::Deactivate;
    }
    ASSERT_TRUE(focusEvent);
    EXPECT_EQ(event.type, Type::Deactivate);
}

TEST(WindowDisplayLost, TheServersEndIsOneEventAndThenTheWindowIsLeftAlone) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "no X display";
    }
    std::unique_ptr<testsupport::PrivateXServer> server(new testsupport::PrivateXServer);
    ASSERT_TRUE(server->Started()) << "Xvfb did not start";
    Platform::Window window;
    ASSERT_TRUE(window.Create("Lost display test", 64, 64, false));
    window.Show();
    // A request the server never answers, still queued when it ends.
    window.SetCursorVisible(false);
    EXPECT_FALSE(window.IsDisplayLost());
    // Destroying the PrivateXServer ends the server while the cursor request is still unanswered.
    server.reset();

    // Xlib's own handling of the loss would end this process here.
    ASSERT_TRUE(WaitForEvent(window, Type::DisplayLost));
    EXPECT_TRUE(window.IsDisplayLost());
    EXPECT_FALSE(window.IsCreated());
    WindowEvent event;
    // DisplayLost is the last event: nothing more comes from the dead connection.
    EXPECT_FALSE(window.PollEvent(event)) << "an event after the loss";

    // After the loss every call must return without touching the dead connection, and Show must
    // fail.
    window.SetCursorVisible(true);
    window.SetClientSize(100, 80);
    window.Move(10, 10);
    window.Focus();
    window.SetFullscreen(true);
    EXPECT_FALSE(window.Show());
    window.Destroy();
    // Destroy clears the lost state as well.
    EXPECT_FALSE(window.IsDisplayLost());
}

TEST(WindowWithoutDisplay, CreateFailsWithoutDisplay) {
    const char* saved = std::getenv("DISPLAY");
    // DISPLAY's value is copied, because the pointer getenv returned may not outlive unsetenv.
    std::string display = saved ? saved : "";
    unsetenv("DISPLAY");
    Platform::Window window;
    EXPECT_FALSE(window.Create("no display", 64, 64, false));
    EXPECT_FALSE(window.IsCreated());
    Platform::ScreenArea area;
    EXPECT_FALSE(Platform::Window::GetWorkArea(area));
    // Restored only when it was set; EXPECT does not return early, so this is always reached.
    if (saved)
        setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
