// An include finds the tree file the compiler would find, or none.
#include <gtest/gtest.h>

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

}  // namespace
