// The Retry/Cancel dialog: unattended runs answer Retry at once; with a display the
// dialog waits for an answer, which this test gives as a user would, or ends as
// Cancel when the process is interrupted.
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
#include <string>
#include <thread>

#include "Platform/ErrorDialog.h"
#include "Platform/QuitMessage.h"
#include "Platform/Window.h"
#include "Support/Wait.h"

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

// Finds a top-level window named "Error!" below the root (the dialog).
::Window FindDialog(Display* display) {
    ::Window root = DefaultRootWindow(display);
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            char* name = nullptr;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                if (std::string(name) == "Error!")
                    found = children[i];
                XFree(name);
            }
        }
        if (children != nullptr)
            XFree(children);
    }
    return found;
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

void SendClose(Display* display, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, 0, &event);
}

TEST(ErrorDialog, WaitsForTheUsersAnswer) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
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
        {"close", SendClose, ErrorChoice::Cancel},
    };
    // The server may be resetting after another test's last client left.
    Display* user = nullptr;
    testsupport::WaitUntil([&] { return (user = XOpenDisplay(nullptr)) != nullptr; }, 10.0,
                           std::chrono::milliseconds(10));
    ASSERT_NE(user, nullptr);
    // The dialog stays over the program's window.
    Platform::Window program;
    ASSERT_TRUE(program.Create("Program", 200, 100, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::future<ErrorChoice> answer = std::async(std::launch::async, [] {
            return Platform::AskRetryOrCancel(
                "Assersion failed\np != nullptr\n\nsrc/Some/File.cpp(12)");
        });
        ::Window dialog = 0;
        testsupport::WaitUntil([&] { return (dialog = FindDialog(user)) != 0; },
                               testsupport::kPatienceSeconds, std::chrono::milliseconds(20));
        if (dialog == 0) {
            // The dialog never appeared: nothing can answer it, so stop here rather
            // than wait on it forever.
            XCloseDisplay(user);
            FAIL() << "the dialog did not appear";
        }
        ::Window owner = 0;
        EXPECT_NE(XGetTransientForHint(user, dialog, &owner), 0);
        EXPECT_EQ(owner, static_cast<::Window>(program.NativeWindow()));
        c.answer(user, dialog);
        XSync(user, False);
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.expected);
        // The dialog is gone before the next one opens.
        XSync(user, False);
        EXPECT_EQ(FindDialog(user), 0u);
    }
    XCloseDisplay(user);
}

// Restores the actions of the termination signals that the test routes to the
// quit message.
class SavedSignalActions {
public:
    SavedSignalActions() {
        for (size_t i = 0; i < kCount; ++i) {
            sigaction(kSignals[i], nullptr, &saved_[i]);
        }
    }
    ~SavedSignalActions() {
        for (size_t i = 0; i < kCount; ++i) {
            sigaction(kSignals[i], &saved_[i], nullptr);
        }
    }

private:
    static constexpr size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved_[kCount] = {};
};

TEST(ErrorDialog, InterruptWhileOpenAnswersCancel) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "no X display";
    }
    ScopedEnv ci("CI", nullptr);
    SavedSignalActions savedActions;
    // As the application does from its start on.
    Platform::RouteTerminationSignalsToQuitMessage();
    Display* user = nullptr;
    testsupport::WaitUntil([&] { return (user = XOpenDisplay(nullptr)) != nullptr; }, 10.0,
                           std::chrono::milliseconds(10));
    ASSERT_NE(user, nullptr);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        std::future<ErrorChoice> answer = std::async(std::launch::async, [] {
            return Platform::AskRetryOrCancel("Halt occured\nstart.lua not found\n\nfile(1)");
        });
        ::Window dialog = 0;
        testsupport::WaitUntil([&] { return (dialog = FindDialog(user)) != 0; },
                               testsupport::kPatienceSeconds, std::chrono::milliseconds(20));
        ASSERT_NE(dialog, 0u) << "the dialog did not appear";
        kill(getpid(), signal);
        const bool answered =
            answer.wait_for(std::chrono::duration<double>(testsupport::kPatienceSeconds)) ==
            std::future_status::ready;
        if (!answered) {
            // Answered as a user would, so that the dialog's thread ends.
            SendKey(user, dialog, XK_Escape);
            XSync(user, False);
        }
        EXPECT_TRUE(answered) << "the dialog stayed open after the signal";
        EXPECT_EQ(answer.get(), ErrorChoice::Cancel);
        // The program's message loop still finds the quit message.
        EXPECT_TRUE(Platform::TakeQuitMessage());
        XSync(user, False);
        EXPECT_EQ(FindDialog(user), 0u);
    }
    XCloseDisplay(user);
}

}  // namespace
