// Path string helpers.
#include "File/Path.h"

#include <cctype>
#include <utility>
#include <vector>

#include "Utils/Checks.h"

namespace Path {

const char* const kSeparator = "/";
const char* const kAltSeparator = "\\";
const char* const kExtensionMark = ".";

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

size_t FindLastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

}  // namespace

std::string Canonicalize(const std::string& path) {
    if (path.find("/./") == std::string::npos && path.find("/../") == std::string::npos &&
        (path.empty() || path[0] != '.')) {
        return path;
    }

    // Components are resolved as the operating system resolves them: an empty
    // component (a doubled separator) and "." are no step at all, ".." takes back
    // the step before it. ".." steps above the start become a "../" prefix; a path
    // from the root stays at the root. A trailing separator is kept.
    const bool rooted = IsSeparator(path[0]);
    const bool trailing = path.size() > 1 && IsSeparator(path.back());
    std::vector<std::string> parts;
    int excess = 0;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i != path.size() && !IsSeparator(path[i])) {
            continue;
        }
        std::string part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part != "..") {
            parts.push_back(std::move(part));
        } else if (!parts.empty()) {
            parts.pop_back();
        } else if (!rooted) {
            ++excess;
        }
    }

    std::string result;
    if (rooted) {
        result += path[0];
    }
    for (int n = 0; n < excess; ++n) {
        result += "../";
    }
    for (size_t n = 0; n < parts.size(); ++n) {
        if (n > 0) {
            result += '/';
        }
        result += parts[n];
    }
    if (trailing && !parts.empty()) {
        result += '/';
    }
    return result;
}

bool IsAbsolute(const std::string& path) {
    if (!path.empty() && IsSeparator(path[0])) {
        return true;
    }
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
           path[1] == ':' && IsSeparator(path[2]);
}

void Validate(const std::string& path, const std::string& file) {
    const std::string description = file.empty() ? path : path + " in file '" + file + "'";
    if (IsAbsolute(path)) {
        ReportError(
            "Using absolute path '" + description + "'. You should only use relative paths.",
            "!boost::filesystem::path(path).is_absolute()", __FILE__, __LINE__);
    }
    if (path.find('\\') != std::string::npos) {
        ReportError(
            "Platform-dependent path '" + description + "'. You must use '/' instead of '\\'.",
            "path.find(\"\\\\\") == -1", __FILE__, __LINE__);
    }
    if (path.find_first_of(":*?|<>") != std::string::npos) {
        ReportError("Platform-dependent path '" + description +
                        "'. Symbols :*?|<> won't be available for Windows.",
                    "path.find_first_of(\":*?|<>\") == -1", __FILE__, __LINE__);
    }
}

std::string Combine(const std::string& folder, const std::string& file) {
    if (folder.empty()) {
        return file;
    }
    if (!file.empty() && IsSeparator(file[0])) {
        return file;
    }
    if (file.empty()) {
        return folder;
    }
    if (IsSeparator(folder.back())) {
        return folder + file;
    }
    return folder + "/" + file;
}

std::string GetDirectory(const std::string& path) {
    const size_t pos = FindLastSeparator(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

void FixSlashes(std::string& path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
}

std::string RemoveExtension(const std::string& path) {
    const size_t sep = FindLastSeparator(path);
    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        return path;
    }
    return path.substr(0, dot);
}

bool Match(const std::string& pattern, const std::string& name) {
    // Greedy matching with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace Path
