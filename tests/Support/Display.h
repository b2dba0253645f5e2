// Whether an X display is named for the tests that open a window. Tests that need
// one skip themselves when it is not (scripts/test.sh runs them inside Xvfb).
// Depends on: nothing.
#pragma once

#include <cstdlib>

namespace testsupport {

inline bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

}  // namespace testsupport
