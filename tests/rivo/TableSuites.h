// Suites made from a table at start-up: GoogleTest suites whose names are made at
// run time, so that a long table of checks becomes many small suites. CTest runs
// each suite in a process of its own (cmake/TestSuites.cmake), and a suite is the
// unit that must stay short under the sanitizers; checks of one suite run one after
// the other in one process, while suites run side by side.
//
// Register from a static initialiser (before GoogleTest's main runs the tests). The
// names become filters: they hold no '.', ':', '-', '*' or '?'.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace tablesuites {

class TableTest : public testing::Test {
public:
    explicit TableTest(std::function<void()> body) : _body(std::move(body)) {}
    void TestBody() override { _body(); }

private:
    std::function<void()> _body;
};

// Registers the test `suite`.`test`, which runs `body`; `file` and `line` are where a
// failure report points.
inline void Register(const std::string& suite, const std::string& test, std::function<void()> body,
                     const char* file, int line) {
    testing::RegisterTest(suite.c_str(), test.c_str(), nullptr, nullptr, file, line,
                          [body]() -> TableTest* { return new TableTest(body); });
}

}  // namespace tablesuites
