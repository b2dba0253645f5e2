// The Retry/Cancel dialog: unattended runs answer Retry at once; with a display the
// dialog waits for an answer, which this test gives as a user would, or ends as
// Retry when the program is asked to end, so that it ends in order. The dialog is shown on a
// display of the test's own, both without a window manager and under one that puts windows into
// frames; a dialog that does not appear or answer fails the test, and is ended
// rather than waited for.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "Platform/ErrorDialog.h"
#include "Platform/QuitMessage.h"
#include "Platform/Window.h"
#include "ReparentingWindowManager.h"
#include "Support/Display.h"
#include "Support/PrivateXServer.h"
#include "Support/Wait.h"
#include "XWindowDriver.h"

namespace {

using Platform::ErrorChoice;

// Sets or removes an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        hadOld_ = old != nullptr;
        if (hadOld_)
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { hadOld_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

TEST(ErrorDialog, UnattendedRunsAnswerRetryAndWriteTheReport) {
    struct Case {
        const char* ci;
        const char* display;
    };
    const Case cases[] = {{"true", nullptr}, {"true", ":0"}, {nullptr, nullptr}, {nullptr, ""}};
    for (const Case& c : cases) {
        ScopedEnv ci("CI", c.ci);
        ScopedEnv display("DISPLAY", c.display);
        testing::internal::CaptureStderr();
        ErrorChoice choice = Platform::AskRetryOrCancel("Halt occured\nsomething\n\nfile(1)");
        std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(choice, ErrorChoice::Retry);
        EXPECT_NE(written.find("Error!\nHalt occured\nsomething\n\nfile(1)"), std::string::npos);
    }
}

// The dialog: the window captioned "Error!" wherever it stands in the tree, since a
// window manager puts it into a frame of its own. The server is held still while
// the tree is walked, so that no window goes away between being listed and being read.
::Window FindDialog(Display* display) {
    XGrabServer(display);
    const ::Window dialog =
        testsupport::FindWindowTitled(display, DefaultRootWindow(display), "Error!");
    XUngrabServer(display);
    XFlush(display);
    return dialog;
}

void SendKey(Display* display, ::Window window, KeySym keysym) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.keycode = XKeysymToKeycode(display, keysym);
        event.xkey.same_screen = True;
        XSendEvent(display, window, False, 0, &event);
    }
}

// The displays the dialog is shown on: one without a window manager, where it is
// a child of the root, and one whose manager puts it into a frame, as a desktop's
// does.
struct Desktop {
    const char* what;
    bool reparenting;
};
const Desktop kDesktops[] = {{"no window manager", false}, {"a reparenting window manager", true}};

// A display of the test's own, where no other test's window can be taken for the
// dialog, with or without a window manager, and the test's connection to it, which
// plays the user.
class DialogDisplay {
public:
    explicit DialogDisplay(const Desktop& desktop) {
        if (!_server.Started()) {
            _problem = "Xvfb did not start";
            return;
        }
        if (desktop.reparenting) {
            _manager.reset(new testsupport::ReparentingWindowManager);
            if (!_manager->Started()) {
                _problem = "twm did not start (scripts/install-deps.sh installs it)";
                return;
            }
        }
        _user = XOpenDisplay(nullptr);
        if (_user == nullptr) {
            _problem = "no connection to " + _server.Display();
        }
    }
    ~DialogDisplay() {
        if (_user != nullptr) {
            XCloseDisplay(_user);
        }
    }
    DialogDisplay(const DialogDisplay&) = delete;
    DialogDisplay& operator=(const DialogDisplay&) = delete;

    // The user's connection; null when the display could not be made (Problem()
    // says why).
    Display* User() const { return _user; }
    const std::string& Problem() const { return _problem; }

private:
    testsupport::PrivateXServer _server;
    std::unique_ptr<testsupport::ReparentingWindowManager> _manager;
    Display* _user = nullptr;
    std::string _problem;
};

// The dialog asked on a thread of its own, as a failed check on any thread asks it.
// However the test leaves, a failed assertion included, the dialog is ended before
// its answer is dropped: the quit message, which ends the dialog, is posted and
// taken again once the dialog has ended. A dialog that ends not even so
// is a failure and is left to its thread, so that the test still ends (Xlib then
// ends the process once the dialog's display goes away).
class AskedDialog {
public:
    explicit AskedDialog(const char* report) {
        std::promise<ErrorChoice> promise;
        _answer = promise.get_future();
        _thread = std::thread(
            [report](std::promise<ErrorChoice> answer) {
                answer.set_value(Platform::AskRetryOrCancel(report));
            },
            std::move(promise));
    }
    ~AskedDialog() {
        if (!Answered()) {
            Platform::PostQuitMessage();
            const bool ended = Answered(testsupport::kPatienceSeconds);
            Platform::TakeQuitMessage();
            if (!ended) {
                ADD_FAILURE() << "the dialog did not end on the quit message";
                _thread.detach();
                return;
            }
        }
        _thread.join();
    }
    AskedDialog(const AskedDialog&) = delete;
    AskedDialog& operator=(const AskedDialog&) = delete;

    // Waits up to `seconds` for the answer; true once it has come.
    bool Answered(double seconds = 0.0) const {
        return !_answer.valid() || _answer.wait_for(std::chrono::duration<double>(seconds)) ==
                                       std::future_status::ready;
    }
    // The answer, once Answered() is true.
    ErrorChoice Answer() { return _answer.get(); }

private:
    std::future<ErrorChoice> _answer;
    std::thread _thread;
};

// Waits for the dialog to appear, or for its thread to end without it; 0 when it
// did not appear.
::Window WaitForDialog(Display* user, const AskedDialog& asked) {
    ::Window dialog = 0;
    testsupport::WaitUntil([&] { return (dialog = FindDialog(user)) != 0 || asked.Answered(); },
                           testsupport::kPatienceSeconds, std::chrono::milliseconds(20));
    return dialog;
}

TEST(ErrorDialog, WaitsForTheUsersAnswer) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "no X display";
    }
    ScopedEnv ci("CI", nullptr);
    struct Case {
        const char* what;
        std::function<void(Display*, ::Window)> answer;
        ErrorChoice expected;
    };
    const Case cases[] = {
        {"Enter", [](Display* d, ::Window w) { SendKey(d, w, XK_Return); }, ErrorChoice::Retry},
        {"Escape", [](Display* d, ::Window w) { SendKey(d, w, XK_Escape); }, ErrorChoice::Cancel},
        {"Tab, Enter",
         [](Display* d, ::Window w) {
             SendKey(d, w, XK_Tab);
             SendKey(d, w, XK_Return);
         },
         ErrorChoice::Cancel},
        {"close", testsupport::SendClose, ErrorChoice::Cancel},
    };
    for (const Desktop& desktop : kDesktops) {
        SCOPED_TRACE(desktop.what);
        DialogDisplay display(desktop);
        Display* user = display.User();
        ASSERT_NE(user, nullptr) << display.Problem();
        // The dialog stays over the program's window.
        Platform::Window program;
        ASSERT_TRUE(program.Create("Program", 200, 100, false));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            AskedDialog asked("Assersion failed\np != nullptr\n\nsrc/Some/File.cpp(12)");
            const ::Window dialog = WaitForDialog(user, asked);
            ASSERT_NE(dialog, 0u) << "the dialog did not appear";
            ::Window owner = 0;
            EXPECT_NE(XGetTransientForHint(user, dialog, &owner), 0);
            EXPECT_EQ(owner, static_cast<::Window>(program.NativeWindow()));
            c.answer(user, dialog);
            XSync(user, False);
            ASSERT_TRUE(asked.Answered(testsupport::kPatienceSeconds)) << "no answer";
            EXPECT_EQ(asked.Answer(), c.expected);
            // The dialog is gone before the next one opens.
            EXPECT_EQ(FindDialog(user), 0u);
        }
    }
}

// Asked to end while the dialog waits, the program goes on to its orderly end: the
// dialog closes and answers Retry, and the quit message stays for the message loop.
TEST(ErrorDialog, AQuitMessageWhileOpenClosesItWithRetry) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "no X display";
    }
    ScopedEnv ci("CI", nullptr);
    for (const Desktop& desktop : kDesktops) {
        SCOPED_TRACE(desktop.what);
        DialogDisplay display(desktop);
        Display* user = display.User();
        ASSERT_NE(user, nullptr) << display.Problem();
        AskedDialog asked("Halt occured\nstart.lua not found\n\nfile(1)");
        const ::Window dialog = WaitForDialog(user, asked);
        ASSERT_NE(dialog, 0u) << "the dialog did not appear";
        Platform::PostQuitMessage();
        if (!asked.Answered(testsupport::kPatienceSeconds)) {
            Platform::TakeQuitMessage();
            // Answered as a user would, so that the dialog's thread ends.
            SendKey(user, dialog, XK_Escape);
            XSync(user, False);
            FAIL() << "the dialog stayed open after the quit message";
        }
        EXPECT_EQ(asked.Answer(), ErrorChoice::Retry);
        EXPECT_TRUE(Platform::TakeQuitMessage());
        EXPECT_EQ(FindDialog(user), 0u);
    }
}

// A signal's quit message may be taken by the message loop before a dialog on another
// thread sees it, while it waits or before it opens; the loop's shutdown then waits
// for that thread. So once a termination signal has come, a dialog closes with Retry,
// and one asked later answers at once. In a process of its own, whose first signal
// is its only one: a second would end it at once.
TEST(ErrorDialogDeathTest, OnceASignalCameNoDialogWaits) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "no X display";
    }
    ScopedEnv ci("CI", nullptr);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A dialog that waits on would hold the process: SIGALRM ends it instead.
            alarm(static_cast<unsigned>(testsupport::kPatienceSeconds));
            DialogDisplay display(kDesktops[0]);
            if (display.User() == nullptr) {
                _exit(3);
            }
            Platform::RouteTerminationSignalsToQuitMessage();
            AskedDialog asked("Halt occured\nstart.lua not found\n\nfile(1)");
            if (WaitForDialog(display.User(), asked) == 0) {
                _exit(4);
            }
            raise(SIGTERM);
            Platform::TakeQuitMessage();  // as the message loop does
            while (!asked.Answered(0.01)) {
            }
            if (asked.Answer() != ErrorChoice::Retry) {
                _exit(5);
            }
            _exit(Platform::AskRetryOrCancel("Halt occured\nlater\n\nfile(2)") == ErrorChoice::Retry
                      ? 0
                      : 6);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ErrorDialog, ALostDisplayAnswersRetryAndWritesTheReport) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "no X display";
    }
    ScopedEnv ci("CI", nullptr);
    std::unique_ptr<testsupport::PrivateXServer> server(new testsupport::PrivateXServer);
    ASSERT_TRUE(server->Started()) << "Xvfb did not start";
    Display* user = XOpenDisplay(nullptr);
    ASSERT_NE(user, nullptr);
    testing::internal::CaptureStderr();
    {
        AskedDialog asked("Halt occured\nthe display goes away\n\nfile(2)");
        const ::Window dialog = WaitForDialog(user, asked);
        XCloseDisplay(user);
        server.reset();
        // Xlib's own handling of the loss would end this process here.
        ASSERT_NE(dialog, 0u) << "the dialog did not appear";
        ASSERT_TRUE(asked.Answered(testsupport::kPatienceSeconds)) << "no answer";
        EXPECT_EQ(asked.Answer(), ErrorChoice::Retry);
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("the display goes away"), std::string::npos) << written;
}

}  // namespace
