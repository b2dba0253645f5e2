// Script functions that reach the application: work that pauses the frame timer,
// the loading step of the text-table readers, and ending the program
// (StopApplication, os.exit).
#include <cstdint>

#include "Core/Application.h"
#include "Core/EngineAppDelegate.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "Core/TextTables.h"
#include "Core/Timer.h"
#include "ScriptFixture.h"

namespace scripttest {
namespace {

// A clock moved by hand, in milliseconds.
int64_t now = 0;

// A resource whose load request takes five seconds of the clock.
class SlowAsset : public Resource {
public:
    explicit SlowAsset(const std::string& name) : _name(name) {}
    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override { return 0; }
    // Moves the hand clock on by 5000 ms before handing the request to the base class, so any
    // upload of this resource costs five seconds that the frame timer is meant to leave out.
    void OnLoadRequested(ResourceLoadManager& manager) override {
        now += 5000;
        Resource::OnLoadRequested(manager);
    }

private:
    std::string _name;
};

// Counts each call to OnLoadingStep, so a test can check how many loading steps one piece of work
// asks the application for.
class CountingDelegate : public Core::EngineAppDelegate {
public:
    void OnLoadingStep() override { ++loadingSteps; }
    int loadingSteps = 0;
};

class ApplicationScriptTest : public ScriptTest {
protected:
    // With 1000 counts per second the timer reads the hand clock as milliseconds. The delegate is
    // installed as the global application delegate for the length of the test.
    void SetUp() override {
        ScriptTest::SetUp();
        Core::Timer::SetCounterSource([] { return now; }, 1000);
        Core::appDelegate = &delegate;
    }
    // Takes the delegate pointer down before the fixture's member goes away, unhooks the clock,
    // and empties pending load requests and registered resources so the slow asset cannot reach
    // the next test.
    void TearDown() override {
        Core::appDelegate = nullptr;
        Core::Timer::SetCounterSource(nullptr, 0);
        ResourceLoadManager::Instance().Clear();
        ResourceManager::Instance().RemoveAll();
    }
    CountingDelegate delegate;
};

// Trace: the frame timer restarts, 100 ms pass, and the upload adds 5000 ms, so the clock reads
// 5100. The frame timer still expects only the 0.1 s from before the upload.
TEST_F(ApplicationScriptTest, UploadsDoNotCountAsFrameTime) {
    Core::Application app;
    Resource::HardPtr slow(ResourceManager::Instance().Add<SlowAsset>(new SlowAsset("slow")));
    app.GetFrameTimer().Restart();
    now += 100;
    RunLua("UploadResource('slow')");
    EXPECT_EQ(now, 5100);  // the request took its time
    EXPECT_FLOAT_EQ(app.GetFrameTimer().GetElapsed(), 0.1f);
}

// The sheet has a header row (id, s, en) and two data rows, a and b. The callback runs once per
// data row, giving 2, and the header is not counted.
TEST_F(ApplicationScriptTest, TextTablesRunOneLoadingStep) {
    Core::Application app;
    WriteScript("steps/table.xml",
                "<Workbook><Worksheet><Table><Row><Cell><Data>id</Data></Cell>"
                "<Cell><Data>s</Data></Cell><Cell><Data>en</Data></Cell></Row>"
                "<Row><Cell><Data>a</Data></Cell></Row><Row><Cell><Data>b</Data></Cell></Row>"
                "</Table></Worksheet></Workbook>");
    int rows = 0;
    EXPECT_TRUE(LuaC::ReadTextTable(
        "steps/table.xml", [&rows](const std::string&, const std::string&, const std::string&,
                                   const std::string&) { ++rows; }));
    EXPECT_EQ(rows, 2);
    // One loading step for the whole read, not one per row.
    EXPECT_EQ(delegate.loadingSteps, 1);
}

// The threadsafe style runs the test again in a fresh process, so the Lua state is created inside
// the child that is expected to exit.
TEST(ApplicationScriptDeathTest, StopApplicationEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Lua();
            RunLua("StopApplication()");
        },
        testing::ExitedWithCode(0), "");
}

TEST(ApplicationScriptDeathTest, OsExitEndsTheProcessWithItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* code;
        int status;
    } cases[] = {
        {"os.exit(7)", 7},
        {"os.exit()", 0},
        {"os.exit('5')", 5},  // a string that reads as a number, as Lua's own takes it
        // From a coroutine, inside a protected call.
        {"coroutine.wrap(function() pcall(os.exit, 4) end)()", 4},
    };
    // Each case ends its own child process. SCOPED_TRACE names the Lua code of a failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EXIT(
            {
                Lua();
                RunLua(c.code);
            },
            testing::ExitedWithCode(c.status), "");
    }
}

// tostring turns the pcall results into strings so GlobalString can read them. EndsWith is used
// because the error text begins with a location prefix.
TEST_F(ApplicationScriptTest, OsExitRefusesWhatIsNoNumberAsLuaDoes) {
    RunLua(
        "ok, message = pcall(function() os.exit('soon') end)\n"
        "okTable, tableMessage = pcall(function() os.exit({}) end)\n"
        "ok, okTable = tostring(ok), tostring(okTable)\n");
    EXPECT_EQ(GlobalString("ok"), "false");
    EXPECT_THAT(GlobalString("message"),
                testing::EndsWith("bad argument #1 to 'exit' (number expected, got string)"));
    EXPECT_EQ(GlobalString("okTable"), "false");
    EXPECT_THAT(GlobalString("tableMessage"),
                testing::EndsWith("bad argument #1 to 'exit' (number expected, got table)"));
}

}  // namespace
}  // namespace scripttest
