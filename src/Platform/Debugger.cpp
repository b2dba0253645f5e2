#include "Platform/Debugger.h"

#include <cstdio>
#include <fstream>

namespace Platform {

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 10, "TracerPid:") == 0) {
            for (char c : line.substr(10)) {
                if (c >= '1' && c <= '9') {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

void WriteDebugOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace Platform
