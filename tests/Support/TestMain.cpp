// The main of every test executable: a report that no test asked for fails the
// test that caused it, and never stops the run.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Utils/Checks.h"

// Releasing a render device terminates its EGL display, and Mesa then unloads its
// driver while a few of the driver's own allocations are still alive. Once the
// module is gone the leak checker can neither name that code nor let a suppression
// match it. Pinned, the driver's leaks carry its name and are suppressed here; leaks
// of engine code are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\n";
}

namespace {

void PinMesaDriver() {
    // Every Mesa DRI driver name is a hard link to one module: pinning one name
    // pins whichever name EGL opens.
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so"}) {
        if (dlopen(path, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr) {
            return;
        }
    }
}

class UnexpectedReports : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        Checks::SetHandler([](const Checks::Report& report) {
            ADD_FAILURE() << "unexpected failed check:\n" << report.text;
            return Checks::Answer::Retry;
        });
    }
    void OnTestEnd(const testing::TestInfo&) override { Checks::SetHandler(nullptr); }
};

}  // namespace

int main(int argc, char** argv) {
    // Mesa's software rasteriser draws on worker threads of its own; the leak
    // checker's thread suspension at exit crashes on them ("Tracer caught signal
    // 11"), so the tests' small pictures are drawn on the calling thread.
    setenv("LP_NUM_THREADS", "0", 0);
    PinMesaDriver();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedReports);
    return RUN_ALL_TESTS();
}
