// A source tree as the layer checks see it: every file's path, and for every text
// file, whatever its extension (a header, a source, a body included as ".inc"), its
// lines and include directives. Read from disk, or made in memory so that a
// test can plant a file or an include without copying the tree.
//
// Include names are looked up the way the compiler looks them up: a quoted name
// first in the including file's own folder, then in each include path in turn; an
// angle-bracket name in the include paths only. A name that finds no file of the
// tree (a system or third-party header) resolves to nothing.
//
// Depends on the standard library only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace layers {

struct Include {
    int line = 0;
    std::string name;  // between the delimiters
    bool angle = false;
};

struct SourceFile {
    std::string path;  // relative to the tree, '/'-separated, e.g. "src/Core/Screen.cpp"
    std::vector<std::string> lines;  // empty for binary files (those holding a NUL byte)
    std::vector<Include> includes;
};

class SourceTree {
public:
    // Every regular file under the given top folders of root ("include", "src", ...);
    // a missing folder is skipped.
    static SourceTree Read(const std::filesystem::path& root, const std::vector<std::string>& tops);
    // A tree of the given files: path relative to the tree -> text.
    static SourceTree FromText(const std::map<std::string, std::string>& files);

    // Adds the file, or replaces the file of that path.
    void Put(const std::string& path, const std::string& text);

    const std::vector<SourceFile>& Files() const { return _files; }
    bool Has(const std::string& path) const { return _paths.count(path) != 0; }

    // The tree file that the include of `from` names, if any. An include path is
    // relative to the tree and ends in '/' ("include/"), or is "" for the tree's root.
    std::optional<std::string> Resolve(const std::string& from, const Include& include,
                                       const std::vector<std::string>& includePaths) const;

private:
    std::vector<SourceFile> _files;  // in path order
    std::set<std::string> _paths;
};

}  // namespace layers
