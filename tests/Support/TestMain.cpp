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
    return "leak:_dri.so\nleak:add_to_global_resize\nleak:_dlerror_run\nleak:_dl_exception_create\n";
}

// The leak checker's scan of thread-local storage crashes at exit once Mesa's
// driver has been loaded and its display terminated ("Tracer caught signal 11"),
// depending only on how the test binary is laid out. Heap blocks reachable only
// from thread-local storage are therefore not taken as roots; the blocks of this kind
// of the dynamic loader (its global scope list, the per-thread dlerror text) are
// suppressed above.
extern "C" const char* __lsan_default_options() {
    return "use_tls=0";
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
    PinMesaDriver();
    // Tests of one suite share a process, and an earlier test may have left threads
    // running (the log writer, worker queues). A death test then runs its child by
    // starting this program again rather than by a bare fork, whose child could wait
    // forever on a lock held by a thread that was not copied.
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedReports);
    return RUN_ALL_TESTS();
}
