/*
 * Tests the check macros and their reports. Assert and Assert2 report a failed condition, Halt
 * reports a message built at run time, and the recorder captures each report so its title,
 * message, file and composed text can be compared. Further tests cover silence while an exception
 * unwinds, the Cancel answer and the unattended default with no handler.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Support/ReportRecorder.h"
#include "Utils/Checks.h"

TEST(Checks, AssertReportsExactText) {
    testsupport::ReportRecorder rec;
    int counter = 0;
    Assert(counter > 0);
    ASSERT_EQ(rec.Count(), 1u);
    const Checks::Report r = rec.Last();
    EXPECT_EQ(r.title, "Assersion failed");
    EXPECT_EQ(r.message, "counter > 0");
    EXPECT_EQ(r.file, "tests/Utils/ChecksTest.cpp");
    // The composed text is title, message, a blank line, then file(line); the line number is taken
    // from the report itself, so the test holds wherever the Assert sits.
    EXPECT_EQ(r.text, "Assersion failed\ncounter > 0\n\ntests/Utils/ChecksTest.cpp(" +
                          std::to_string(r.line) + ")");
}

TEST(Checks, ComposeMatchesTheReportLayout) {
    EXPECT_EQ(Checks::ComposeReport("Assersion failed", "p->counter_ > 0", "include/RefCounter", 40),
              "Assersion failed\np->counter_ > 0\n\ninclude/RefCounter(40)");
    // An empty message still keeps both line breaks, which puts three in a row.
    EXPECT_EQ(Checks::ComposeReport("T", "", "f", 1), "T\n\n\nf(1)");
}

TEST(Checks, PassingChecksReportNothing) {
    testsupport::ReportRecorder rec;
    Assert(1 + 1 == 2);
    Assert2(true, "never shown");
    EXPECT_EQ(rec.Count(), 0u);
}

TEST(Checks, DescribedAssertUsesDescriptionAsTitle) {
    testsupport::ReportRecorder rec;
    const void* res = nullptr;
    Assert2(res != NULL, "T must be a base of res");
    EXPECT_EQ(rec.Last().title, "T must be a base of res");
    EXPECT_EQ(rec.Last().message, "res != NULL");
}

TEST(Checks, HaltTakesARunTimeMessageAndCodeGoesOn) {
    testsupport::ReportRecorder rec;
    const std::string name = "size";
    int after = 0;
    Halt("Attribute '" + name + "' doesn't exist");
    // This line is reached only because Halt returns after reporting.
    after = 1;
    EXPECT_EQ(after, 1);
    EXPECT_EQ(rec.Last().title, "Halt occured");
    EXPECT_EQ(rec.Last().message, "Attribute 'size' doesn't exist");
}

namespace {
struct ChecksWhileUnwinding {
    // Halt runs in a destructor while the thrown exception unwinds, and the test expects no report
    // from it.
    ~ChecksWhileUnwinding() { Halt("during unwinding"); }
};
}  // namespace

TEST(Checks, SilentWhileAnExceptionPropagates) {
    testsupport::ReportRecorder rec;
    try {
        ChecksWhileUnwinding guard;
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_EQ(rec.Count(), 0u);
}

TEST(Checks, CancelTerminatesTheProcess) {
    EXPECT_DEATH(
        {
            Checks::SetHandler([](const Checks::Report&) { return Checks::Answer::Cancel; });
            Halt("stop");
        },
        "");
}

TEST(Checks, UnattendedDefaultWritesToStderrAndGoesOn) {
    // With no handler and no debugger, an unattended run answers Retry.
    EXPECT_EXIT(
        {
            setenv("CI", "true", 1);
            Checks::SetHandler(nullptr);
            Halt("unattended report");
            std::exit(7);
        },
        testing::ExitedWithCode(7), "Error!\nHalt occured\nunattended report");
}
