/*
 * Detects a tracer by reading this process's status file line by line up to the TracerPid line,
 * where any nonzero digit means a tracer is attached. An unreadable file counts as not attached.
 * Debug output goes to stderr and is flushed at once.
 */
#include "Platform/Debugger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Platform {

bool IsDebuggerAttached() {
    // Close-on-exec ("e"): this may run on any thread while a script starts a program.
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) {
        return false;
    }
    bool attached = false;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, status) > 0) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            for (const char* c = line + 10; *c != '\0'; ++c) {
                if (*c >= '1' && *c <= '9') {
                    attached = true;
                    break;
                }
            }
            break;
        }
    }
    std::free(line);
    std::fclose(status);
    return attached;
}

void WriteDebugOutput(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace Platform
