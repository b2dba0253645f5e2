// The engine's layer map (docs/ARCHITECTURE.md) as data, and the checks that hold a
// source tree to it.
//
// The layer table gives every file a layer: each file under the table's folders
// matches exactly one row, a path prefix that is a folder ("src/Render/") or one
// file ("include/Core/Screen.h"), so a folder that holds more than one layer lists
// its files one by one. A file that matches no row, or two, is a violation. Layers
// are ranked from the bottom, and a file includes only files of its own layer and
// of lower layers; an include counts when it names a tree file (SourceTree::Resolve,
// with the table's include paths). A tie to a higher layer that stays is one of the
// table's listed ties, with its reason.
//
// Each row also names the part of its layer it belongs to (a subsystem: "Render",
// "text"). A layer may order its parts in levels, from the bottom: a part includes
// only itself and the parts of lower levels, so the parts of one level include none
// of each other; in a layer without an order, parts include each other both ways.
// Bans forbid parts of one layer to include other parts of that layer or of lower
// layers, which the ranking and the order allow. A confined header is a tree file
// that only some files include (the concrete render device; the rest reach it
// through its interface). Text rules hold what the table cannot: headers from
// outside the tree kept to a few folders (<X11/...>) and names that only some
// folders use (appInstance).
//
// Every exception names a file and what it may include or use, with the reason; an
// exception that nothing needs any more is reported, as is a row that matches no
// file, so the table never says more than the tree does.
//
// Depends on the standard library only.
#pragma once

#include <string>
#include <vector>

#include "SourceTree.h"

namespace layers {

struct Row {
    std::string prefix;
    std::string layer;  // one of LayerTable::layers
    std::string part;
};

// A file that may do what a rule otherwise forbids, and why.
struct Exception {
    std::string file;  // path relative to the tree, e.g. "src/Core/Screen.cpp"
    // For the ranking and bans: the included tree file or its folder ("include/IO/");
    // for a text rule: the included name or its start ("X11/"), or the used name.
    std::string target;
    std::string reason;
};

// Files of the parts `from` include no file of the parts `to`. The parts of `from`
// lie in one layer, those of `to` in that layer or below.
struct Ban {
    std::string name;  // what the ban says; printed with every violation
    std::vector<std::string> from;
    std::vector<std::string> to;
    std::vector<Exception> exceptions;
};

// The parts of one layer in levels, from the bottom. Every part of the layer is on
// exactly one level.
struct Order {
    std::string layer;
    std::vector<std::vector<std::string>> levels;
    // Includes the order forbids that stay.
    std::vector<Exception> exceptions;
};

// Only the files under `includers` include the tree file `header`.
struct Confinement {
    std::string name;    // what the rule says; printed with every violation
    std::string header;  // path relative to the tree, e.g. "include/Render/RenderDeviceGLES2.h"
    std::vector<std::string> includers;  // path prefixes: a folder or one file
};

struct LayerTable {
    // The tree's top folders whose every file the rows cover ("include/", "src/").
    std::vector<std::string> folders;
    // Where include names are looked up after the including file's folder, as the
    // build passes them to the compiler: "include/", or "" for the tree's root.
    std::vector<std::string> includePaths;
    // The layers, from the bottom; each a phrase that reads in a message.
    std::vector<std::string> layers;
    std::vector<Row> rows;
    // Includes of a higher layer that stay.
    std::vector<Exception> ties;
    std::vector<Order> orders;  // at most one a layer
    std::vector<Ban> bans;
    std::vector<Confinement> confinements;
};

// A rule over text: files under `files` but not under `except` include no header
// from outside the tree whose name starts with one of `forbiddenIncludes`, and use
// none of `forbiddenNames` as a whole word.
struct TextRule {
    std::string name;
    std::vector<std::string> files;
    std::vector<std::string> except;
    std::vector<std::string> forbiddenIncludes;
    std::vector<std::string> forbiddenNames;
    std::vector<Exception> exceptions;
};

struct Violation {
    std::string file;
    int line = 0;       // 0 when the violation is the file itself
    std::string found;  // e.g. includes "Core/Application.h"; matches no row
    std::string rule;

    std::string Describe() const;
};

// The engine's layer table and text rules.
LayerTable EngineLayerTable();
std::vector<TextRule> EngineTextRules();

// Faults of the table itself: a row of an unknown layer, a part in two layers; an
// order of an unknown layer, a second order of one layer, a part of the layer on no
// level or on two, a level naming a part the layer has not; a ban naming an unknown
// part, or banning what the ranking or the order already forbids.
std::vector<std::string> CheckTable(const LayerTable& table);

// Files in no row or two; includes of a higher layer, of a part the order or a ban
// forbids, of a confined header or of a forbidden header; forbidden names. In file
// and line order.
std::vector<Violation> FindViolations(const SourceTree& tree, const LayerTable& table,
                                      const std::vector<TextRule>& rules);

// Rows that match no file, exceptions that match nothing, confined headers and their
// includers that match no file: each is a line of the table that says more than the
// tree does.
std::vector<std::string> FindUnusedEntries(const SourceTree& tree, const LayerTable& table,
                                           const std::vector<TextRule>& rules);

}  // namespace layers
