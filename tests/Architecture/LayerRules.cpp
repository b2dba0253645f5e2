// Scans C++ sources for include directives and names, and matches them against the
// rules.
#include "LayerRules.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <utility>

namespace layers {

namespace fs = std::filesystem;

namespace {

struct Include {
    int line;
    std::string name;  // between the delimiters
    bool angle;
};

// One source file's lines and includes, read once for every rule.
struct SourceFile {
    std::string path;  // relative to the tree
    std::vector<std::string> lines;
    std::vector<Include> includes;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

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

std::vector<SourceFile> ReadSources(const fs::path& root) {
    std::vector<SourceFile> sources;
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
            SourceFile source{fs::relative(entry.path(), root).generic_string(), {}, {}};
            std::ifstream in(entry.path());
            static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
            std::string text;
            std::smatch match;
            while (std::getline(in, text)) {
                source.lines.push_back(text);
                if (std::regex_search(text, match, directive)) {
                    source.includes.push_back({static_cast<int>(source.lines.size()),
                                               match[2].str(), match[1].str() == "<"});
                }
            }
            sources.push_back(std::move(source));
        }
    }
    return sources;
}

bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool UsesName(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const bool startsWord = at == 0 || !IsIdentifierChar(text[at - 1]);
        const size_t end = at + name.size();
        const bool endsWord = end == text.size() || !IsIdentifierChar(text[end]);
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

const Exception* FindException(const Rule& rule, const std::string& file,
                               const std::string& found) {
    for (const Exception& exception : rule.exceptions) {
        if (exception.file == file && StartsWith(found, exception.header)) {
            return &exception;
        }
    }
    return nullptr;
}

// Calls found(rule, file, line, what, exception or null) for every forbidden
// include or name.
template <typename Found>
void Scan(const fs::path& root, const std::vector<Rule>& rules, Found found) {
    for (const SourceFile& source : ReadSources(root)) {
        for (const Rule& rule : rules) {
            if (!Covers(rule, source.path)) {
                continue;
            }
            for (const Include& include : source.includes) {
                for (const std::string& pattern : rule.forbidden) {
                    const bool angle = !pattern.empty() && pattern[0] == '<';
                    if (angle != include.angle ||
                        !StartsWith(include.name, angle ? pattern.substr(1) : pattern)) {
                        continue;
                    }
                    const std::string what = "includes " + (angle ? "<" + include.name + ">"
                                                                  : "\"" + include.name + "\"");
                    found(rule, source.path, include.line, what,
                          FindException(rule, source.path, include.name));
                    break;
                }
            }
            for (const std::string& name : rule.forbiddenNames) {
                for (size_t index = 0; index < source.lines.size(); ++index) {
                    if (UsesName(source.lines[index], name)) {
                        found(rule, source.path, static_cast<int>(index) + 1, "uses " + name,
                              FindException(rule, source.path, name));
                    }
                }
            }
        }
    }
}

}  // namespace

Rule IncludeRule(std::string name, std::vector<std::string> files, std::vector<std::string> except,
                 std::vector<std::string> forbidden, std::vector<Exception> exceptions) {
    return {std::move(name),      std::move(files),      std::move(except),
            std::move(forbidden), std::move(exceptions), {}};
}

Rule NameRule(std::string name, std::vector<std::string> files, std::vector<std::string> except,
              std::vector<std::string> forbiddenNames, std::vector<Exception> exceptions) {
    return {std::move(name),       std::move(files),         std::move(except), {},
            std::move(exceptions), std::move(forbiddenNames)};
}

std::string Violation::Describe() const {
    return file + ":" + std::to_string(line) + ": " + found + ", but: " + rule;
}

std::vector<Violation> FindViolations(const fs::path& root, const std::vector<Rule>& rules) {
    std::vector<Violation> violations;
    Scan(root, rules,
         [&](const Rule& rule, const std::string& file, int line, const std::string& what,
             const Exception* allowed) {
             if (allowed == nullptr) {
                 violations.push_back({file, line, what, rule.name});
             }
         });
    // Reported in file and line order, whatever order the folders are read in.
    std::stable_sort(violations.begin(), violations.end(),
                     [](const Violation& a, const Violation& b) {
                         return a.file != b.file ? a.file < b.file : a.line < b.line;
                     });
    return violations;
}

std::vector<std::string> FindUnusedExceptions(const fs::path& root,
                                              const std::vector<Rule>& rules) {
    std::set<const Exception*> used;
    Scan(root, rules,
         [&](const Rule&, const std::string&, int, const std::string&, const Exception* allowed) {
             used.insert(allowed);
         });
    std::vector<std::string> unused;
    for (const Rule& rule : rules) {
        for (const Exception& exception : rule.exceptions) {
            if (used.count(&exception) == 0) {
                const char* may = rule.forbiddenNames.empty() ? " may include " : " may use ";
                unused.push_back(exception.file + may + exception.header + " (" + rule.name + ")");
            }
        }
    }
    return unused;
}

}  // namespace layers
