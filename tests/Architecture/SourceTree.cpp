// Reads the files of a tree and the include directives of its text files, and finds
// the tree file an include names.
#include "SourceTree.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

namespace layers {

namespace fs = std::filesystem;

namespace {

// Text can hold an include whatever the file's name (the compiler includes any file,
// as EvaluationKernels.cpp does its ".inc" body); a NUL byte marks data, an image.
bool IsText(const std::string& text) {
    return text.find('\0') == std::string::npos;
}

SourceFile Parse(const std::string& path, const std::string& text) {
    SourceFile source{path, {}, {}};
    if (!IsText(text)) {
        return source;
    }
    static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::istringstream in(text);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        source.lines.push_back(line);
        // Most lines are no directive, and a regular expression is slow in a debug build.
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#' &&
            std::regex_search(line, match, directive)) {
            source.includes.push_back(
                {static_cast<int>(source.lines.size()), match[2].str(), match[1].str() == "<"});
        }
    }
    return source;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SourceTree SourceTree::Read(const fs::path& root, const std::vector<std::string>& tops) {
    SourceTree tree;
    for (const std::string& top : tops) {
        const fs::path dir = root / top;
        if (!fs::exists(dir)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                tree.Put(fs::relative(entry.path(), root).generic_string(), ReadText(entry.path()));
            }
        }
    }
    return tree;
}

SourceTree SourceTree::FromText(const std::map<std::string, std::string>& files) {
    SourceTree tree;
    for (const auto& [path, text] : files) {
        tree.Put(path, text);
    }
    return tree;
}

void SourceTree::Put(const std::string& path, const std::string& text) {
    // Kept in path order, so that every scan reports in the same order.
    const auto at = std::lower_bound(
        _files.begin(), _files.end(), path,
        [](const SourceFile& file, const std::string& key) { return file.path < key; });
    if (at != _files.end() && at->path == path) {
        *at = Parse(path, text);
    } else {
        _files.insert(at, Parse(path, text));
        _paths.insert(path);
    }
}

std::optional<std::string> SourceTree::Resolve(const std::string& from, const Include& include,
                                               const std::vector<std::string>& includePaths) const {
    std::vector<std::string> folders;
    if (!include.angle) {
        const std::string own = fs::path(from).parent_path().generic_string();
        folders.push_back(own.empty() ? own : own + "/");
    }
    folders.insert(folders.end(), includePaths.begin(), includePaths.end());
    for (const std::string& folder : folders) {
        // "../x.h" is folded the way the file system would; a name that climbs out of
        // the tree names no tree file.
        const std::string candidate =
            fs::path(folder + include.name).lexically_normal().generic_string();
        if (Has(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace layers
