// The running application under a real X display: start-up and shutdown order as a
// delegate sees it, main-thread tasks, pause, the frame rate, the quit message, and
// the program itself started from a game folder.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/InputState.h"
#include "Core/Log.h"
#include "Core/MainWindow.h"
#include "Core/ResourceFactory.h"
#include "Core/Script.h"
#include "Core/TimeMachine.h"
#include "Core/Timer.h"
#include "Core/WidgetFactory.h"
#include "Flash/core/FlashSprite.h"
#include "GUI/Panel.h"
#include "IO/VirtualFileSystem.h"
#include "Platform/QuitMessage.h"
#include "Support/LogRecorder.h"
#include "Support/PrivateXServer.h"
#include "Support/ReportRecorder.h"
#include "Support/TempDir.h"
#include "Support/Display.h"

namespace {

// A widget type of the game that reuses a stock name.
GUI::Widget* CreateGamePanel(rapidxml::xml_node<char>*) {
    return new GUI::Widget("game panel");
}

// Records the hooks it hears; drives a few checks from inside the running frames
// and posts the quit message once the frame rate has been watched for a while.
class RecordingDelegate : public Core::EngineAppDelegate {
public:
    std::vector<std::string> hooks;
    int clientWidth = 0;
    int clientHeight = 0;
    // The frame whose update asks the application to quit.
    static constexpr int kLastFrame = 130;
    int frames = 0;
    int framesPerSecond = 0;
    bool pausedAfterTwoPauses = false;
    bool pausedAfterOneResume = true;
    bool quitTakenAfterLoop = true;
    std::string keyScript;
    // Loading steps per frame number (the frame's own and its limiter's).
    std::vector<int> loadingSteps = std::vector<int>(64, 0);
    bool queueZeroJobCompleted = false;
    int keyPresses = 0;
    IPoint mousePosition;
    ResourceFactory* factory = nullptr;
    CPrototype<FlashSprite>* heldSprite = nullptr;
    bool stockTypesBeforeStart = true;
    bool stockPanelReplaced = true;

    void OnPreStart() override { Hear("OnPreStart"); }
    void GetWindowed(int& windowed) override { Hear("GetWindowed " + std::to_string(windowed)); }
    void GetWindowSize(int maxWidth, int maxHeight, int& width, int& height) override {
        Hear("GetWindowSize " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_GT(maxWidth, 0);
        EXPECT_GT(maxHeight, 0);
    }
    void OnWindowCreated() override {
        Hear("OnWindowCreated");
        stockTypesBeforeStart = WidgetFactory::Instance().Find("Panel") != nullptr;
        Core::Application* app = static_cast<Core::Application*>(Core::appInstance);
        app->GetMainWindow()->GetPlatformWindow().GetClientSize(clientWidth, clientHeight);
    }
    void OnActivate() override { Hear("OnActivate"); }
    void OnDeactivate() override { Hear("OnDeactivate"); }
    // The engine registers its stock widget types and the video widget between the
    // window's creation and the delegate's own registration, which cannot replace
    // them.
    void RegisterWidgetTypes() override {
        bool stock = true;
        for (const char* type :
             {"Button", "OldButton", "EditBoxFT", "ListBox", "CheckBox", "Panel", "Slider", "Text",
              "RoundButton", "SolidRect", "Slideshow", "MessageWidget", "ProgressBar",
              "DelegateWidget", "StretchBoxPanel", "FlashWidget", "VideoWidget"}) {
            stock = stock && WidgetFactory::Instance().Find(type) != nullptr;
        }
        Hear(stock ? "RegisterWidgetTypes after the stock types" : "RegisterWidgetTypes");
        stockPanelReplaced = RegisterWidgetType("Panel", &CreateGamePanel);
    }
    void OnStarted() override {
        Hear("OnStarted");
        keyScript = Core::appInstance->GetKeyScript('Q');
        factory = resourceFactory;
    }
    void OnAfterStart() override {
        Hear("OnAfterStart");
        // A job far in the future, which only shutdown clears.
        Core::GlobalTimeMachine().doString("late = true", 1000000);
        // Display objects that only the collector's final pass lets go of: one held
        // here as well, one held by the collector alone.
        heldSprite = CreateStandAloneObject<CPrototype<FlashSprite>>();
        FlashMarkSweep::registerObject(GCRefOf(new CPrototype<FlashSprite>()));
    }
    void OnLoopEnded() override {
        Hear("OnLoopEnded");
        quitTakenAfterLoop = Platform::TakeQuitMessage();
    }
    void OnBeforeShutdown() override { Hear("OnBeforeShutdown"); }

    void OnFrameStart() override {
        ++frames;
        if (frames <= 3) {
            Hear("OnFrameStart");
        }
    }
    void OnLoadingStep() override {
        if (frames < static_cast<int>(loadingSteps.size())) {
            ++loadingSteps[frames];
        }
        if (frames <= 3) {
            Hear("OnLoadingStep");
        }
    }
    void Update(float dt) override {
        inUpdate_ = true;
        EXPECT_GT(dt, 0.0f);
        if (frames <= 3) {
            Hear("Update");
        }
        Core::ApplicationBase* app = Core::appInstance;
        if (frames == 1) {
            // Posted from another thread: runs at the start of the next frame.
            std::thread poster(
                [this, app] { app->PostToMainThread([this] { Hear("task from thread"); }); });
            poster.join();
        } else if (frames == 2) {
            // A task that posts a task: both run at the start of the next frame.
            app->PostToMainThread([this, app] {
                Hear("task");
                app->PostToMainThread([this] { Hear("nested task"); });
            });
        } else if (frames == 3) {
            // A pressed key runs its script; a held key's repeats run it again.
            Core::MainWindow* window = static_cast<Core::Application*>(app)->GetMainWindow();
            Platform::WindowEvent key;
            key.type = Platform::WindowEvent::Type::KeyDown;
            key.key = 'Q';
            window->HandleEvent(key);
            key.repeat = true;
            window->HandleEvent(key);
            key.key = 'W';
            window->HandleEvent(key);
            lua_State* L = Script::GetMainState();
            lua_getglobal(L, "keyPresses");
            keyPresses = static_cast<int>(lua_tointeger(L, -1));
            lua_pop(L, 1);
        } else if (frames == 4) {
            app->SetPaused(true);
            app->SetPaused(true);
            pausedAfterTwoPauses = AsyncWorkingQueue::Instance().IsPaused();
            app->SetPaused(false);
            pausedAfterOneResume = AsyncWorkingQueue::Instance().IsPaused() || app->IsPaused();
        } else if (frames == 5) {
            // Window pixels reach the input state as logical coordinates, y up,
            // through the bound device's screen viewport.
            app->SetPaused(false);
            Platform::WindowEvent move;
            move.type = Platform::WindowEvent::Type::MouseMove;
            move.x = 10;
            move.y = 20;
            static_cast<Core::Application*>(app)->GetMainWindow()->HandleEvent(move);
            mousePosition = InputState::Instance().GetMousePosition();
        } else if (frames == 6) {
            // A background job of queue 0 that only finishes when released; the
            // frame loop never completes queue-0 jobs, so it stays pending.
            jobId_ = AsyncWorkingQueue::Instance().AddJob(
                [this] {
                    while (!releaseJob_) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                },
                [this](bool failed, const char*) { queueZeroJobCompleted = !failed; }, 0);
        } else if (frames == 30) {
            app->SetPaused(false);  // a paused queue would not start the job
            releaseJob_ = true;
            AsyncWorkingQueue::Instance().CompleteJobNow(jobId_);
        } else if (frames == kLastFrame) {
            // Well past a second of frames without jobs: the counted rate is theirs.
            framesPerSecond = app->GetFramesPerSecond();
            Platform::PostQuitMessage();
        }
    }
    // Only the frame's own drawing is recorded: windows of other tests on the same
    // display may take the focus, and the paused application then also draws on
    // repaint requests.
    void OnBeforeDraw() override {
        if (frames <= 3 && inUpdate_) {
            Hear("OnBeforeDraw");
        }
    }
    void OnAfterDraw() override {
        if (frames <= 3 && inUpdate_) {
            Hear("OnAfterDraw");
        }
        inUpdate_ = false;
    }

private:
    void Hear(const std::string& hook) { hooks.push_back(hook); }

    bool inUpdate_ = false;
    std::atomic<bool> releaseJob_{false};
    int jobId_ = 0;
};

// The application's frame timer on a clock the test drives: every reading moves it
// on by one millisecond (the work between two readings) and a sleep by the time
// slept. Frame timing then no longer depends on how busy the machine is.
class SteppingClock {
public:
    static constexpr int64_t kTicksPerSecond = 1000000;
    static constexpr int64_t kTicksPerReading = 1000;

    SteppingClock() {
        Core::Timer::SetCounterSource([this] { return now_ += kTicksPerReading; }, kTicksPerSecond,
                                      [this](int64_t microseconds) { now_ += microseconds; });
    }
    ~SteppingClock() { Core::Timer::SetCounterSource(nullptr, 0); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

private:
    std::atomic<int64_t> now_{1000000};
};

TEST(Application, WithoutDelegateHalts) {
    testsupport::ReportRecorder rec;
    RunApplication(nullptr);
    EXPECT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "EngineAppDelegate is not specified");
    EXPECT_EQ(Core::appInstance, nullptr);
}

TEST(Application, RunsFramesAtSixtyAndShutsDownInOrderOnTheQuitMessage) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    // A display of its own: on the shared one, windows of other tests take the
    // keyboard focus whenever they are shown, and the hooks heard include the
    // activation.
    testsupport::PrivateXServer server;
    ASSERT_TRUE(server.Started()) << "Xvfb did not start";
    testsupport::TempDir dir;
    dir.Write("KeyMap.xml",
              "<keys><Key key='Q' script='keyPresses = (keyPresses or 0) + 1'/></keys>");
    IO::VirtualFileSystem::Instance().SetWriteDirectory(dir.Path());
    testsupport::LogRecorder::Instance().Clear();
    Core::WindowTitle() = "Application test";

    SteppingClock clock;
    RecordingDelegate delegate;
    RunApplication(&delegate);

    EXPECT_EQ(Core::appInstance, nullptr);
    EXPECT_EQ(delegate.clientWidth, 1024);
    EXPECT_EQ(delegate.clientHeight, 768);
    EXPECT_EQ(delegate.keyScript, "keyPresses = (keyPresses or 0) + 1");
    EXPECT_EQ(delegate.keyPresses, 2);
    // The application's own resource factory serves while it runs, and only then.
    EXPECT_NE(delegate.factory, nullptr);
    EXPECT_NE(delegate.factory, BuiltInResourceFactory());
    EXPECT_EQ(resourceFactory, BuiltInResourceFactory());
    EXPECT_EQ(delegate.mousePosition, IPoint(10, 747));

    const std::vector<std::string> frame = {"OnFrameStart", "OnLoadingStep", "Update",
                                            "OnBeforeDraw", "OnAfterDraw"};
    std::vector<std::string> expected = {"OnPreStart",
                                         "GetWindowed 1",
                                         "GetWindowSize 1024x768",
                                         "OnWindowCreated",
                                         "OnActivate",
                                         "RegisterWidgetTypes after the stock types",
                                         "OnStarted",
                                         "OnAfterStart"};
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back("task from thread");
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back("task");
    expected.push_back("nested task");
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back("OnLoopEnded");
    expected.push_back("OnBeforeShutdown");
    EXPECT_EQ(delegate.hooks, expected);
    EXPECT_FALSE(delegate.stockTypesBeforeStart);
    // The game's "Panel" was refused; layers still build stock panels.
    EXPECT_FALSE(delegate.stockPanelReplaced);
    {
        char panel[] = "<Panel name='p'/>";
        rapidxml::xml_document<char> doc;
        doc.parse<0>(panel);
        GUI::Widget::HardPtr widget(WidgetFactory::Instance().Create(doc.first_node()));
        EXPECT_NE(dynamic_cast<GUI::Panel*>(widget.get()), nullptr);
    }

    // Without jobs the limiter sleeps: one loading step per frame, the frame's own.
    // With a job pending in queue 0 (frames 6 to 29) it runs loading steps instead of
    // sleeping until the period is over: a frame's work takes a few readings of the
    // clock, each step one, so well over ten steps fit into 1/60 s.
    for (int frame : {2, 5, 30, 35, 60}) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(delegate.loadingSteps[frame], 1);
    }
    for (int frame = 6; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_GE(delegate.loadingSteps[frame], 10);
    }
    EXPECT_TRUE(delegate.queueZeroJobCompleted);

    EXPECT_TRUE(delegate.pausedAfterTwoPauses);
    EXPECT_FALSE(delegate.pausedAfterOneResume);
    // The loop took the quit message; destroying the window posted none.
    EXPECT_FALSE(delegate.quitTakenAfterLoop);

    // The limiter holds the frames to 1/60 s of the test's clock, and the counter
    // counts them: never more than 60 a second, and below it only by the clock's
    // granularity: the idle pass sleeps exactly to the deadline, and its two
    // readings after the sleep (a millisecond each here) land past it, which makes
    // a frame 1/60 s + 2 ms of this clock (53.6 a second).
    EXPECT_LE(delegate.framesPerSecond, 60);
    EXPECT_GE(delegate.framesPerSecond, 53);

    std::vector<std::string> lines;
    for (const auto& line : testsupport::LogRecorder::Instance().Lines())
        lines.push_back(line.text);
    auto at = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == text) {
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    EXPECT_GE(at("Application started!"), 0);
    EXPECT_GT(at("Application shutdown!"), at("Application started!"));
    // Shutdown stopped the workers and cleared the time machine ...
    EXPECT_EQ(AsyncWorkingQueue::Instance().WorkerCount(0), 0);
    EXPECT_TRUE(Core::GlobalTimeMachine().IsEmpty());
    // ... and ran the display-list collector's final pass.
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), 0u);
    ASSERT_NE(delegate.heldSprite, nullptr);
    EXPECT_EQ(GCRefOf(delegate.heldSprite)->release(), 0);
}

// The program, started from a game folder, is asked to quit by another process.
TEST(Program, StartsFromItsGameFolderLogsAndShutsDownOnTermination) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    // The test runs from build/<kind>/tests; the program is build/<kind>/fizzor.
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "fizzor";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    testsupport::TempDir game;
    game.MakeDir("base_p");
    // CI keeps a failed check from waiting for a click on its dialog.
    // The signal is sent once the program has logged its start (waiting at most 60 s).
    const std::string command =
        "cd '" + game.Path() + "' || exit 1; CI=1 '" + program.string() +
        "' & pid=$!; for i in $(seq 600); do grep -q 'Application started!' "
        "write_directory/log.htm 2>/dev/null && break; sleep 0.1; done; sleep 0.5; "
        "kill -TERM $pid; wait $pid; echo $? > rc";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(game.Read("rc"), "0\n");
    const std::string log = game.Read("write_directory/log.htm");
    const size_t started = log.find("Application started!");
    const size_t shutdown = log.find("Application shutdown!");
    EXPECT_NE(started, std::string::npos);
    EXPECT_NE(shutdown, std::string::npos);
    EXPECT_LT(started, shutdown);
    // The page was finished when the log went.
    EXPECT_NE(log.rfind("</body></html>"), std::string::npos);
}

}  // namespace
