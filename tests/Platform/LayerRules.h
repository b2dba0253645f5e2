// The include rules of the engine's layer map (docs/ARCHITECTURE.md) as data, and
// the scan that checks a source tree against them: "files under X include no
// header of Y", each exception named with its reason.
// Depends on the standard library only.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// A file that may include a header the rule otherwise forbids, and why.
struct Exception {
    std::string file;    // path relative to the tree, e.g. "src/Core/Screen.cpp"
    std::string header;  // a pattern of the rule's `forbidden`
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
};

struct Violation {
    std::string file;
    int line = 0;
    std::string include;  // as written, e.g. "Core/Application.h" or <X11/Xlib.h>
    std::string rule;

    std::string Describe() const;
};

// The folders whose sources are scanned: include, src, rivo, game, tests, bench.
std::vector<Violation> FindViolations(const std::filesystem::path& root,
                                      const std::vector<Rule>& rules);

// Exceptions that match no include in the tree any more: each one is a rule that
// has become stricter than the table says.
std::vector<std::string> FindUnusedExceptions(const std::filesystem::path& root,
                                              const std::vector<Rule>& rules);

}  // namespace layers
