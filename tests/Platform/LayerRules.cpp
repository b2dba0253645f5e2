// Scans C++ sources for include directives and matches them against the rules.
#include "LayerRules.h"

#include <fstream>
#include <regex>
#include <set>

namespace layers {

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string file;
    int line;
    std::string name;  // between the delimiters
    bool angle;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A file is covered when at least one `files` prefix starts its path and no `except` prefix does,
// so a rule with empty `files` covers nothing; for example, with files {"src/"} and except
// {"src/Platform/"}, "src/Core/A.cpp" is covered but "src/Platform/B.cpp" is not.
bool Covers(const Rule& rule, const std::string& file) {
    bool covered = false;
    for (const std::string& prefix : rule.files) {
        covered = covered || StartsWith(file, prefix);
    }
    for (const std::string& prefix : rule.except) {
        covered = covered && !StartsWith(file, prefix);
    }
    return covered;
}

// A pattern starting with '<' matches only angle-bracket includes, and its prefix is compared
// without the '<'; any other pattern matches only quoted includes, so "<X11/" matches <X11/Xlib.h>
// but not "X11/Xlib.h".
bool Matches(const std::string& pattern, const Include& include) {
    const bool angle = !pattern.empty() && pattern[0] == '<';
    return angle == include.angle && StartsWith(include.name, angle ? pattern.substr(1) : pattern);
}

std::vector<Include> ReadIncludes(const fs::path& root) {
    // Group 1 captures the opening delimiter and group 2 the included name; the match must start
    // the line, with blanks allowed before and after '#'.
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> includes;
    for (const char* top : {"include", "src", "rivo", "game", "tests", "bench"}) {
        const fs::path dir = root / top;
        if (!fs::exists(dir)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) {
                continue;
            }
            // Paths are made relative to root with forward slashes, so they compare directly with
            // rule prefixes and exception files such as "src/Core/Screen.cpp".
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            std::smatch match;
            for (int line = 1; std::getline(in, text); ++line) {
                if (std::regex_search(text, match, directive)) {
                    includes.push_back({file, line, match[2].str(), match[1].str() == "<"});
                }
            }
        }
    }
    return includes;
}

// Calls found(rule, pattern, include, exception or null) for every forbidden include.
template <typename Found>
void Scan(const fs::path& root, const std::vector<Rule>& rules, Found found) {
    for (const Include& include : ReadIncludes(root)) {
        for (const Rule& rule : rules) {
            if (!Covers(rule, include.file)) {
                continue;
            }
            for (const std::string& pattern : rule.forbidden) {
                if (!Matches(pattern, include)) {
                    continue;
                }
                // An exception applies only when its file equals the include's file and its header
                // is the identical pattern text, not a prefix of it; if several exceptions apply,
                // the last one wins.
                const Exception* allowed = nullptr;
                for (const Exception& exception : rule.exceptions) {
                    if (exception.file == include.file && exception.header == pattern) {
                        allowed = &exception;
                    }
                }
                // The callback runs once for each rule and pattern an include matches, so one
                // include can be reported several times.
                found(rule, include, allowed);
            }
        }
    }
}

}  // namespace

std::string Violation::Describe() const {
    // For example: "src/A.cpp:3: includes <X11/Xlib.h>, but: <rule name>".
    return file + ":" + std::to_string(line) + ": includes " + include + ", but: " + rule;
}

std::vector<Violation> FindViolations(const fs::path& root, const std::vector<Rule>& rules) {
    std::vector<Violation> violations;
    Scan(root, rules, [&](const Rule& rule, const Include& include, const Exception* allowed) {
        if (allowed == nullptr) {
            const std::string written =
                include.angle ? "<" + include.name + ">" : "\"" + include.name + "\"";
            violations.push_back({include.file, include.line, written, rule.name});
        }
    });
    return violations;
}

std::vector<std::string> FindUnusedExceptions(const fs::path& root,
                                              const std::vector<Rule>& rules) {
    // The pointers compare equal because Scan walks this same `rules` vector by reference;
    // includes without an exception add nullptr, which matches no exception's address.
    std::set<const Exception*> used;
    Scan(root, rules, [&](const Rule&, const Include&, const Exception* allowed) {
        used.insert(allowed);
    });
    std::vector<std::string> unused;
    for (const Rule& rule : rules) {
        for (const Exception& exception : rule.exceptions) {
            if (used.count(&exception) == 0) {
                unused.push_back(exception.file + " may include " + exception.header + " (" +
                                 rule.name + ")");
            }
        }
    }
    return unused;
}

}  // namespace layers
