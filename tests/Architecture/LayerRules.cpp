// Holds a source tree to the layer table and the text rules.
#include "LayerRules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace layers {

namespace {

// The rule text given to a file that matches no row or more than one; such a finding never carries
// an exception, so it cannot be excused.
const char* const kOneRowEach = "every file is in exactly one row of the layer table";

bool StartsWith(const std::string& text, const std::string& prefix) {
    // Matches when `prefix` is the start of `text`; an empty prefix matches every text, and a
    // prefix longer than the text never matches.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool StartsWithAny(const std::string& text, const std::vector<std::string>& prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return StartsWith(text, prefix); });
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Collects every row whose prefix starts the path, so a folder row and a file row inside it both
// match. For example, "src/Render/" and "src/Render/GL.cpp" both match "src/Render/GL.cpp", which
// gives two rows.
std::vector<const Row*> RowsOf(const LayerTable& table, const std::string& path) {
    std::vector<const Row*> rows;
    for (const Row& row : table.rows) {
        if (StartsWith(path, row.prefix)) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// The file's one row, or null when it has none or more than one (reported apart).
const Row* RowOf(const LayerTable& table, const std::string& path) {
    const std::vector<const Row*> rows = RowsOf(table, path);
    // A path with zero or several rows gives null, so callers skip it.
    return rows.size() == 1 ? rows.front() : nullptr;
}

// -1 for a layer the table does not list.
int Rank(const LayerTable& table, const std::string& layer) {
    const auto at = std::find(table.layers.begin(), table.layers.end(), layer);
    // The rank is the zero-based position in `table.layers`. With layers {"core", "render"},
    // "render" ranks 1.
    return at == table.layers.end() ? -1 : static_cast<int>(at - table.layers.begin());
}

std::string Quoted(const Include& include) {
    return include.angle ? "<" + include.name + ">" : "\"" + include.name + "\"";
}

bool IsIdentifierChar(char c) {
    // The cast to unsigned char keeps std::isalnum defined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool UsesName(const std::string& text, const std::string& name) {
    // The search restarts one past each hit, so a later whole-word use is still found after an
    // embedded one. For "app" in "happ app", the hit at 1 follows 'h' and is rejected; the hit at
    // 5 follows a space and ends the text, so the result is true.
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

const Exception* FindException(const std::vector<Exception>& exceptions, const std::string& file,
                               const std::string& target) {
    for (const Exception& exception : exceptions) {
        // The file must be equal, while the target only needs to start with the exception's
        // target, so a folder target covers every file under it. The first matching exception
        // wins.
        if (exception.file == file && StartsWith(target, exception.target)) {
            return &exception;
        }
    }
    return nullptr;
}

std::string RankRule(const LayerTable& table, const Row& from, const Row& to) {
    // Ranks are printed one-based. The caller uses this only when `to` ranks above `from`, which
    // is what the wording says.
    return "a file includes only its own and lower layers, and layer " +
           std::to_string(Rank(table, from.layer) + 1) + " (" + from.layer + ") is below layer " +
           std::to_string(Rank(table, to.layer) + 1) + " (" + to.layer + ")";
}

const Order* OrderOf(const LayerTable& table, const std::string& layer) {
    for (const Order& order : table.orders) {
        if (order.layer == layer) {
            return &order;
        }
    }
    return nullptr;
}

// -1 for a part on no level.
int Level(const Order& order, const std::string& part) {
    // Returns the zero-based index of the first level that lists the part.
    for (size_t level = 0; level < order.levels.size(); ++level) {
        if (Contains(order.levels[level], part)) {
            return static_cast<int>(level);
        }
    }
    return -1;
}

// Whether the layer's order keeps the part `from` from including the part `to`.
bool OrderForbids(const Order& order, const std::string& from, const std::string& to) {
    const int fromLevel = Level(order, from);
    const int toLevel = Level(order, to);
    // A part on no level forbids nothing as the includer, and as the target it counts as below
    // every level. With levels {{"a"}, {"b", "c"}}: b to c is forbidden (1 >= 1), b to a is
    // allowed (0 < 1), and a to b is forbidden.
    return from != to && fromLevel >= 0 && toLevel >= fromLevel;
}

std::string OrderRule(const Order& order, const std::string& from, const std::string& to) {
    return "within " + order.layer +
           ", a part includes only itself and the parts of lower levels, so " + from + " (level " +
           std::to_string(Level(order, from) + 1) + ") may include nothing of " + to + " (level " +
           std::to_string(Level(order, to) + 1) + ")";
}

// A possible violation before exceptions are applied. FindViolations drops every finding that has
// `allowed` set, and FindUnusedEntries counts that exception as used.
struct Finding {
    std::string file;
    // 0 for findings about the file as a whole.
    int line;
    std::string found;
    std::string rule;
    const Exception* allowed;  // the exception that lets it be, or null
};

// The layer table over one file: its row, then every include of a tree file.
template <typename Found>
void ScanLayers(const SourceTree& tree, const LayerTable& table, const SourceFile& source,
                Found found) {
    const std::vector<const Row*> rows = RowsOf(table, source.path);
    if (rows.size() != 1) {
        std::string what = rows.empty() ? "matches no row" : "matches more than one row:";
        for (const Row* row : rows) {
            // Builds text such as: matches more than one row: "src/", "src/Render/".
            what += (row == rows.front() ? " \"" : ", \"") + row->prefix + "\"";
        }
        found(Finding{source.path, 0, what, kOneRowEach, nullptr});
        return;
    }
    const Row& from = *rows.front();
    for (const Include& include : source.includes) {
        const std::optional<std::string> target =
            tree.Resolve(source.path, include, table.includePaths);
        // Includes that resolve to no tree file, or to a file without exactly one row, are skipped
        // here. The target's own row fault is reported when that file is scanned, if it lies under
        // the table's folders.
        const Row* to = target ? RowOf(table, *target) : nullptr;
        if (to == nullptr) {
            continue;
        }
        const std::string what = "includes " + Quoted(include);
        // An include of a higher layer gives one finding, and `continue` skips the order, ban and
        // confinement checks for that include.
        if (Rank(table, to->layer) > Rank(table, from.layer)) {
            found(Finding{source.path, include.line, what, RankRule(table, from, *to),
                          FindException(table.ties, source.path, *target)});
            continue;
        }
        // An order applies only when both files are in the same layer.
        const Order* order = to->layer == from.layer ? OrderOf(table, from.layer) : nullptr;
        if (order != nullptr && OrderForbids(*order, from.part, to->part)) {
            found(Finding{source.path, include.line, what, OrderRule(*order, from.part, to->part),
                          FindException(order->exceptions, source.path, *target)});
        }
        // Bans are checked as well as the order and for lower-layer targets too, so one include
        // can yield several findings.
        for (const Ban& ban : table.bans) {
            if (Contains(ban.from, from.part) && Contains(ban.to, to->part)) {
                found(Finding{source.path, include.line, what, ban.name,
                              FindException(ban.exceptions, source.path, *target)});
            }
        }
        // The whole target path must equal the header. Confinements have no exceptions, so these
        // findings are never excused.
        for (const Confinement& confinement : table.confinements) {
            if (*target == confinement.header &&
                !StartsWithAny(source.path, confinement.includers)) {
                found(Finding{source.path, include.line, what, confinement.name, nullptr});
            }
        }
    }
}

template <typename Found>
void ScanText(const SourceTree& tree, const LayerTable& table, const TextRule& rule,
              const SourceFile& source, Found found) {
    // A file must match one of `files` and none of `except`.
    if (!StartsWithAny(source.path, rule.files) || StartsWithAny(source.path, rule.except)) {
        return;
    }
    for (const Include& include : source.includes) {
        // Only includes that resolve to no tree file count, so a tree header whose name happens to
        // start with a forbidden prefix is not reported.
        if (StartsWithAny(include.name, rule.forbiddenIncludes) &&
            !tree.Resolve(source.path, include, table.includePaths)) {
            found(Finding{source.path, include.line, "includes " + Quoted(include), rule.name,
                          FindException(rule.exceptions, source.path, include.name)});
        }
    }
    for (const std::string& name : rule.forbiddenNames) {
        // Each line that uses the name is reported separately, with one-based line numbers. The
        // match is on plain text, so uses inside comments and strings count too.
        for (size_t index = 0; index < source.lines.size(); ++index) {
            if (UsesName(source.lines[index], name)) {
                found(Finding{source.path, static_cast<int>(index) + 1, "uses " + name, rule.name,
                              FindException(rule.exceptions, source.path, name)});
            }
        }
    }
}

template <typename Found>
void Scan(const SourceTree& tree, const LayerTable& table, const std::vector<TextRule>& rules,
          Found found) {
    for (const SourceFile& source : tree.Files()) {
        // Layer checks cover only files under the table's folders, while text rules run on every
        // file of the tree.
        if (StartsWithAny(source.path, table.folders)) {
            ScanLayers(tree, table, source, found);
        }
        for (const TextRule& rule : rules) {
            ScanText(tree, table, rule, source, found);
        }
    }
}

// Membership is by address, so `used` must come from a scan over this same table and these same
// rules. A null entry in `used` matches nothing.
void ReportUnused(const std::vector<Exception>& exceptions, const std::set<const Exception*>& used,
                  const std::string& may, const std::string& rule,
                  std::vector<std::string>& unused) {
    for (const Exception& exception : exceptions) {
        if (used.count(&exception) == 0) {
            unused.push_back(exception.file + may + exception.target + " (" + rule + ")");
        }
    }
}

}  // namespace

std::string Violation::Describe() const {
    // A line of 0 prints the file alone, with no ":0".
    const std::string where = line > 0 ? file + ":" + std::to_string(line) : file;
    return where + ": " + found + ", but: " + rule;
}

std::vector<std::string> CheckTable(const LayerTable& table) {
    std::vector<std::string> faults;
    std::map<std::string, std::string> layerOfPart;
    for (const Row& row : table.rows) {
        if (Rank(table, row.layer) < 0) {
            faults.push_back("row \"" + row.prefix +
                             "\" names no layer of the table: " + row.layer);
        }
        // The first row fixes a part's layer. A later row with the same part and another layer is
        // reported, and one with the same layer is fine.
        const auto [at, added] = layerOfPart.emplace(row.part, row.layer);
        if (!added && at->second != row.layer) {
            faults.push_back("the part " + row.part + " lies in two layers: " + at->second +
                             ", and " + row.layer + " (row \"" + row.prefix + "\")");
        }
    }
    std::set<std::string> orderedLayers;
    for (const Order& order : table.orders) {
        const std::string of = "the order of " + order.layer;
        if (Rank(table, order.layer) < 0) {
            faults.push_back(of + " names no layer of the table");
        }
        // insert returns false in `.second` when the layer already has an order.
        if (!orderedLayers.insert(order.layer).second) {
            faults.push_back(order.layer + " has more than one order");
        }
        std::set<std::string> placed;
        for (const std::vector<std::string>& level : order.levels) {
            for (const std::string& part : level) {
                const auto at = layerOfPart.find(part);
                // A part that no row names, or that belongs to another layer, is not the layer's
                // part.
                if (at == layerOfPart.end() || at->second != order.layer) {
                    faults.push_back(of + " names a part the layer has not: " + part);
                } else if (!placed.insert(part).second) {
                    faults.push_back(of + " has the part " + part + " on two levels");
                }
            }
        }
        // Runs after all levels are read, so every part of this layer that was never placed is
        // reported.
        for (const auto& [part, layer] : layerOfPart) {
            if (layer == order.layer && placed.count(part) == 0) {
                faults.push_back(of + " has the part " + part + " on no level");
            }
        }
    }
    for (const Ban& ban : table.bans) {
        // The rank of the first known `from` part. Each later part of a different layer gives its
        // own fault.
        int banLayer = -1;
        for (const std::string& part : ban.from) {
            const auto at = layerOfPart.find(part);
            const int rank = at == layerOfPart.end() ? -1 : Rank(table, at->second);
            if (rank < 0) {
                faults.push_back("ban \"" + ban.name + "\" names a part no row has: " + part);
            } else if (banLayer >= 0 && rank != banLayer) {
                faults.push_back("ban \"" + ban.name + "\" covers parts of two layers");
            } else {
                banLayer = rank;
            }
        }
        for (const std::string& part : ban.to) {
            const auto at = layerOfPart.find(part);
            if (at == layerOfPart.end()) {
                faults.push_back("ban \"" + ban.name + "\" names a part no row has: " + part);
            } else if (banLayer >= 0 && Rank(table, at->second) > banLayer) {
                faults.push_back("ban \"" + ban.name + "\" forbids " + part +
                                 ", which the ranking already keeps out");
            } else if (const Order* order = OrderOf(table, at->second)) {
                for (const std::string& from : ban.from) {
                    if (OrderForbids(*order, from, part)) {
                        faults.push_back("ban \"" + ban.name + "\" forbids " + from +
                                         " to include " + part +
                                         ", which the order already keeps out");
                    }
                }
            }
        }
    }
    return faults;
}

std::vector<Violation> FindViolations(const SourceTree& tree, const LayerTable& table,
                                      const std::vector<TextRule>& rules) {
    std::vector<Violation> violations;
    // Findings that carry an exception are left out.
    Scan(tree, table, rules, [&](const Finding& finding) {
        if (finding.allowed == nullptr) {
            violations.push_back({finding.file, finding.line, finding.found, finding.rule});
        }
    });
    // The tree's files are in path order; within a file, the layer table's findings
    // come before the text rules'.
    std::stable_sort(violations.begin(), violations.end(),
                     [](const Violation& a, const Violation& b) {
                         // Line-0 findings sort first within their file. Because the sort is
                         // stable, equal file and line keep their scan order.
                         return a.file != b.file ? a.file < b.file : a.line < b.line;
                     });
    return violations;
}

std::vector<std::string> FindUnusedEntries(const SourceTree& tree, const LayerTable& table,
                                           const std::vector<TextRule>& rules) {
    std::set<const Exception*> used;
    // Every exception any finding carries is recorded, including null from unexcused findings.
    Scan(tree, table, rules, [&](const Finding& finding) { used.insert(finding.allowed); });

    std::vector<std::string> unused;
    const auto& files = tree.Files();
    // Matches against every tree file, not only those under the table's folders.
    const auto matchesAFile = [&](const std::string& prefix) {
        return std::any_of(files.begin(), files.end(),
                           [&](const SourceFile& file) { return StartsWith(file.path, prefix); });
    };
    for (const Row& row : table.rows) {
        if (!matchesAFile(row.prefix)) {
            unused.push_back("row \"" + row.prefix + "\" (" + row.layer + ") matches no file");
        }
    }
    // Each kind of exception is listed with the name of the rule it belongs to.
    ReportUnused(table.ties, used, " may include ", "a tie to a higher layer", unused);
    for (const Order& order : table.orders) {
        ReportUnused(order.exceptions, used, " may include ", "the order of " + order.layer,
                     unused);
    }
    for (const Ban& ban : table.bans) {
        ReportUnused(ban.exceptions, used, " may include ", ban.name, unused);
    }
    for (const Confinement& confinement : table.confinements) {
        // The header is looked up as one exact path, unlike includers, which are prefixes.
        if (!tree.Has(confinement.header)) {
            unused.push_back("confined header \"" + confinement.header + "\" matches no file");
        }
        for (const std::string& includer : confinement.includers) {
            if (!matchesAFile(includer)) {
                unused.push_back("includer \"" + includer + "\" of \"" + confinement.header +
                                 "\" matches no file");
            }
        }
    }
    for (const TextRule& rule : rules) {
        ReportUnused(rule.exceptions, used,
                     rule.forbiddenNames.empty() ? " may include " : " may use ", rule.name,
                     unused);
    }
    return unused;
}

}  // namespace layers
