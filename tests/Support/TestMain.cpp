// The main of every test executable: a report that no test asked for fails the
// test that caused it, and never stops the run.
#include <gtest/gtest.h>

#include "Utils/Checks.h"

namespace {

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
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedReports);
    return RUN_ALL_TESTS();
}
