// A file's includes are read whatever its name; an include finds the tree file the
// compiler would find, or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SourceTree.h"

namespace {

TEST(SourceTree, AnIncludeFindsTheFileTheCompilerWould) {
    const layers::SourceTree tree = layers::SourceTree::FromText({
        {"include/Core/Screen.h", ""},
        {"include/Same.h", ""},
        {"src/Core/Screen.cpp", ""},
        {"src/Core/Same.h", ""},
        {"src/Render/Sprite.h", ""},
        {"rivo/PVRTC.h", ""},
        {"rivo/Words.h", ""},
    });
    const std::vector<std::string> includePaths = {"include/", ""};
    struct Case {
        std::string from;
        std::string name;
        bool angle;
        std::string found;  // "" for none
    };
    const std::vector<Case> cases = {
        {"src/Core/Screen.cpp", "Core/Screen.h", false, "include/Core/Screen.h"},
        {"src/Core/Screen.cpp", "Core/Screen.h", true, "include/Core/Screen.h"},
        // Beside the including file first, for quoted names only.
        {"src/Core/Screen.cpp", "Same.h", false, "src/Core/Same.h"},
        {"src/Core/Screen.cpp", "Same.h", true, "include/Same.h"},
        {"src/Core/Screen.cpp", "../Render/Sprite.h", false, "src/Render/Sprite.h"},
        // The codec's headers, bare beside each other and from the root elsewhere.
        {"rivo/Words.h", "PVRTC.h", false, "rivo/PVRTC.h"},
        {"src/ImageLoader/PvrtcDecoder.cpp", "rivo/PVRTC.h", false, "rivo/PVRTC.h"},
        {"src/ImageLoader/PvrtcDecoder.cpp", "PVRTC.h", false, ""},
        // Headers from outside the tree, and names that climb out of it.
        {"src/Core/Screen.cpp", "vector", true, ""},
        {"src/Core/Screen.cpp", "X11/Xlib.h", false, ""},
        {"src/Core/Screen.cpp", "../../../include/Same.h", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + (c.angle ? " <" : " \"") + c.name);
        EXPECT_EQ(tree.Resolve(c.from, {1, c.name, c.angle}, includePaths).value_or(""), c.found);
    }
}

// The compiler includes any file, so every text file's directives count: a body
// included as ".inc", a header without an extension. Data is no text and holds none.
TEST(SourceTree, TheIncludesOfEveryTextFileAreRead) {
    const std::string directive = "#include \"IO/Stream.h\"\n";
    const layers::SourceTree tree = layers::SourceTree::FromText({
        {"rivo/Body.inc", "// a kernel body\n" + directive},
        {"include/Core/Types", directive},
        {"src/Render/Shader.glsl", "#version 100\n" + directive},
        {"tests/data/picture.bmp", std::string("BM\0\0\n", 5) + directive},
    });
    struct Case {
        std::string path;
        int line;  // of the one include, 0 for none
    };
    const std::vector<Case> cases = {
        {"rivo/Body.inc", 2},
        {"include/Core/Types", 1},
        {"src/Render/Shader.glsl", 2},
        {"tests/data/picture.bmp", 0},
    };
    ASSERT_EQ(tree.Files().size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto file =
            std::find_if(tree.Files().begin(), tree.Files().end(),
                         [&](const layers::SourceFile& f) { return f.path == c.path; });
        ASSERT_NE(file, tree.Files().end());
        if (c.line == 0) {
            EXPECT_TRUE(file->includes.empty());
            EXPECT_TRUE(file->lines.empty());
        } else {
            ASSERT_EQ(file->includes.size(), 1u);
            EXPECT_EQ(file->includes[0].line, c.line);
            EXPECT_EQ(file->includes[0].name, "IO/Stream.h");
        }
    }
}

}  // namespace
