#include "LogTime.h"

#include <ctime>

namespace Log {

std::string LocalTimeStamp(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r, unlike localtime, shares no buffer between logging threads.
    if (localtime_r(&now, &local) == nullptr) {
        return std::string();
    }
    char buffer[64];
    size_t length = std::strftime(buffer, sizeof(buffer), format, &local);
    return std::string(buffer, length);
}

}  // namespace Log
