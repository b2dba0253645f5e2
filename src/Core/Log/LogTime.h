// Local-time stamps of log lines.
#pragma once

#include <string>

namespace Log {

// The current local time through strftime with `format`.
std::string LocalTimeStamp(const char* format);

}  // namespace Log
