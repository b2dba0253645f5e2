// C-string converters, key = value lines, comparisons and file opening.
#include "Utils/utils.h"

#include <cinttypes>
#include <cstring>
#include <locale>

#include "Utils/Checks.h"
#include "Utils/Float.h"
#include "Utils/Int.h"

namespace utils {

namespace {

bool EqualsLower(const char* a, const char* b) {
    const std::locale loc;
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(*a, loc) != std::tolower(*b, loc)) {
            return false;
        }
    }
    return *a == *b;
}

}  // namespace

float ParseFloat(const char* str) {
    Assert(str != NULL);
    return str ? Float::Parse(str) : 0.0f;
}

std::int16_t ParseShort(const char* str) {
    Assert(str != NULL);
    return str ? static_cast<std::int16_t>(Int::Parse(str)) : 0;
}

int ParseInt(const char* str) {
    Assert(str != NULL);
    return str ? Int::Parse(str) : 0;
}

unsigned int ToInt(const char* str) {
    Assert(str != NULL);
    return str ? Int::ParseUnsigned(str) : 0u;
}

std::uint8_t ParseByte(const char* str) {
    Assert(str != NULL);
    return str ? static_cast<std::uint8_t>(Int::Parse(str)) : 0;
}

bool ParseBool(const char* str) {
    Assert(str != NULL);
    if (!str) {
        return false;
    }
    return EqualsLower(str, "true") || EqualsLower(str, "yes") || std::strcmp(str, "1") == 0;
}

bool ParseBoolStrict(const char* str) {
    Assert(str != NULL);
    if (!str) {
        return false;
    }
    if (std::strcmp(str, "true") == 0) {
        return true;
    }
    if (std::strcmp(str, "false") != 0) {
        Assert(false);
    }
    return false;
}

namespace detail {

std::string PointerToString(const void* p) {
    char buffer[2 * sizeof(std::uintptr_t) + 1];
    std::snprintf(buffer, sizeof(buffer), "%0*" PRIXPTR,
                  static_cast<int>(2 * sizeof(std::uintptr_t)),
                  reinterpret_cast<std::uintptr_t>(p));
    return buffer;
}

}  // namespace detail

bool ParseKeyValue(const std::string& line, std::string& key, std::string& value) {
    static const char* const kIdentifier =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
    const std::string::size_type keyBegin = line.find_first_of(kIdentifier);
    if (keyBegin == std::string::npos) {
        return false;
    }
    const std::string::size_type keyEnd = line.find_first_not_of(kIdentifier, keyBegin);
    if (keyEnd == std::string::npos) {
        return false;
    }
    key = line.substr(keyBegin, keyEnd - keyBegin);

    const std::string::size_type equals = line.find('=', keyEnd);
    if (equals == std::string::npos) {
        return false;
    }
    // Only the space counts as a blank here: a tab before the value is kept.
    const std::string::size_type valueBegin = line.find_first_not_of(" =", equals + 1);
    if (valueBegin == std::string::npos) {
        return false;
    }
    value = line.substr(valueBegin);
    return true;
}

bool Equals(const char* a, const char* b) {
    if (!a || !b) {
        Assert(false);
        return false;
    }
    return std::strcmp(a, b) == 0;
}

bool EqualsNoCase(const char* a, const char* b) {
    if (!a || !b) {
        Assert(false);
        return false;
    }
    return EqualsLower(a, b);
}

std::FILE* OpenFile(const std::string& path, const std::string& mode) {
    // Linux paths are bytes, so the UTF-8 name is used as it stands. POSIX has no
    // share modes: other processes may always read and write the open file. The C
    // library's "e" opens it close-on-exec in the same call, so that no program a
    // script starts inherits it, not even while another thread is opening it.
    return std::fopen(path.c_str(), (mode + "e").c_str());
}

}  // namespace utils
