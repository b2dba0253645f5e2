// The script call stack that the scripting layer adds to every report.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"

namespace {

class TraceProviderTest : public testing::Test {
protected:
    void TearDown() override { Checks::SetTraceProvider(previous_); }
    // This member is initialised when the fixture is built, before any test body runs. It installs
    // no provider and keeps the provider that SetTraceProvider hands back, for TearDown to
    // restore.
    Checks::TraceProvider previous_ = Checks::SetTraceProvider(nullptr);
};

TEST_F(TraceProviderTest, NonEmptyTraceIsAppendedAfterABlankLine) {
    testsupport::ReportRecorder rec;
    Checks::SetTraceProvider([](size_t) { return std::string("main.lua(3): Init"); });
    ReportError("Halt occured", "bad", "src/X.cpp", 12);
    // The expected layout is: title, message, a blank line, file(line), then another blank line
    // and the trace under its heading. The next case shows that an empty trace drops both the
    // heading and the blank line before it.
    EXPECT_EQ(rec.Last().text,
              "Halt occured\nbad\n\nsrc/X.cpp(12)\n\nLua stack trace:\nmain.lua(3): Init");

    Checks::SetTraceProvider([](size_t) { return std::string(); });
    ReportError("Halt occured", "bad", "src/X.cpp", 12);
    EXPECT_EQ(rec.Last().text, "Halt occured\nbad\n\nsrc/X.cpp(12)");
}

TEST_F(TraceProviderTest, ACheckFailingInsideTheProviderGetsNoTrace) {
    testsupport::ReportRecorder rec;
    Checks::SetTraceProvider([](size_t) {
        // The failing Assert inside the provider raises a report of its own, recorded first and
        // without a trace. The outer report still gets the string that the provider returns
        // afterwards.
        Assert(false);
        return std::string("outer trace");
    });
    ReportError("Halt occured", "first", "src/X.cpp", 1);
    ASSERT_EQ(rec.Count(), 2u);
    EXPECT_EQ(rec.Reports()[0].text.find("Lua stack trace:"), std::string::npos);
    EXPECT_EQ(rec.Reports()[0].title, "Assersion failed");
    EXPECT_NE(rec.Reports()[1].text.find("Lua stack trace:\nouter trace"), std::string::npos);
}

TEST_F(TraceProviderTest, AProviderLeftByAnExceptionLeavesLaterReportsTheirTrace) {
    testsupport::ReportRecorder rec;
    bool fail = true;
    Checks::SetTraceProvider([&fail](size_t) {
        if (fail) {
            throw std::runtime_error("no trace");
        }
        return std::string("later trace");
    });
    // The exception passes out of ReportError. The second call shows that the provider stays
    // installed and is asked again for later reports.
    EXPECT_THROW(ReportError("Halt occured", "first", "src/X.cpp", 1), std::runtime_error);
    fail = false;
    ReportError("Halt occured", "second", "src/X.cpp", 2);
    EXPECT_NE(rec.Last().text.find("Lua stack trace:\nlater trace"), std::string::npos);
}

}  // namespace
