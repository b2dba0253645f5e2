// A script's finalizer that raises, inside the running application: the engine's
// collection after the script reports the error as a script error, and the frames
// go on.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/Script.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Platform/QuitMessage.h"
#include "Support/Display.h"
#include "Support/ReportRecorder.h"

namespace {

class FinalizerDelegate : public Core::EngineAppDelegate {
public:
    static constexpr int kFrames = 3;
    int frames = 0;
    double framesSeenByLua = 0.0;

    void OnAfterStart() override {
        // A Lua class whose finalizer raises, and a bound class given a finalizer
        // that is no function.
        Script::DoString(
            "class 'RaisingFinalizer'\n"
            "function RaisingFinalizer:__init() end\n"
            "function RaisingFinalizer:__finalize() error('finalizer says no') end\n"
            "local doomed = RaisingFinalizer()\n"
            "IPoint.__finalize = 5\n"
            "local point = IPoint(1, 2)");
        // The engine's collection: Lua's, then the display objects'.
        CleanupAllCleanables();
        Script::DoString("IPoint.__finalize = nil");
    }
    void Update(float) override {
        ++frames;
        Script::DoString("framesSeenByLua = (framesSeenByLua or 0) + 1");
        if (frames == kFrames) {
            lua_State* L = Script::GetMainState();
            lua_getglobal(L, "framesSeenByLua");
            framesSeenByLua = lua_tonumber(L, -1);
            lua_pop(L, 1);
            Platform::PostQuitMessage();
        }
    }
};

TEST(FinalizerFrame, ARaisingFinalizerIsReportedAndTheFramesGoOn) {
    if (!testsupport::HasDisplay()) {
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    }
    testsupport::ReportRecorder reports;
    FinalizerDelegate delegate;
    RunApplication(&delegate);

    EXPECT_EQ(delegate.frames, FinalizerDelegate::kFrames);
    EXPECT_EQ(delegate.framesSeenByLua, FinalizerDelegate::kFrames);
    int raised = 0;
    int notCallable = 0;
    for (const Checks::Report& report : reports.Reports()) {
        EXPECT_EQ(report.title, "Lua error");
        raised += report.message.find("finalizer says no") != std::string::npos;
        notCallable += report.message.find("attempt to call a number value") != std::string::npos;
    }
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(notCallable, 1);
    EXPECT_EQ(reports.Count(), 2u);
}

}  // namespace
