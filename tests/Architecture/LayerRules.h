// The rules of the engine's layer map (docs/ARCHITECTURE.md) as data, and the scan
// that checks a source tree against them: "files under X include no header of Y"
// and "files under X use no name N", each exception named with its reason.
// Depends on the standard library only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// A file that may do what the rule otherwise forbids, and why.
struct Exception {
    std::string file;    // path relative to the tree, e.g. "src/Core/Screen.cpp"
    std::string header;  // the included name (or its start, "IO/"), or the used name
    std::string reason;
};

struct Rule {
    // What the rule says; printed with every violation.
    std::string name;
    // Path prefixes, relative to the tree, of the files the rule covers.
    std::vector<std::string> files;
    // Path prefixes of files under `files` that the rule leaves out.
    std::vector<std::string> except;
    // Included names the files may not use, matched as prefixes of the text between
    // the quotes ("Core/Application.h", "Render/") or, written with a leading '<', of
    // an angle-bracket include ("<X11/").
    std::vector<std::string> forbidden;
    std::vector<Exception> exceptions;
    // Identifiers the files may not use anywhere in their text, matched as whole
    // words ("appInstance").
    std::vector<std::string> forbiddenNames;
};

// A rule on includes.
Rule IncludeRule(std::string name, std::vector<std::string> files, std::vector<std::string> except,
                 std::vector<std::string> forbidden, std::vector<Exception> exceptions);
// A rule on names used.
Rule NameRule(std::string name, std::vector<std::string> files, std::vector<std::string> except,
              std::vector<std::string> forbiddenNames, std::vector<Exception> exceptions);

struct Violation {
    std::string file;
    int line = 0;
    std::string found;  // e.g. includes "Core/Application.h", uses appInstance
    std::string rule;

    std::string Describe() const;
};

// The engine's layer map: every rule that holds over the tree, with its exceptions.
std::vector<Rule> EngineLayerMap();

// The folders whose sources are scanned: include, src, rivo, game, tests, bench.
std::vector<Violation> FindViolations(const std::filesystem::path& root,
                                      const std::vector<Rule>& rules);

// Exceptions that match nothing in the tree any more: each one is a rule that has
// become stricter than the table says.
std::vector<std::string> FindUnusedExceptions(const std::filesystem::path& root,
                                              const std::vector<Rule>& rules);

}  // namespace layers
