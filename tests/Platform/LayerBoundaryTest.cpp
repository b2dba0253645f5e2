// The layer map of docs/ARCHITECTURE.md, held: a table of include rules checked
// over the whole tree, and the check itself shown to catch a violating file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LayerRules.h"
#include "Support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using layers::Rule;

// Every engine area's headers, for rules that forbid all areas above a layer.
const std::vector<std::string> kPlatformOnly = {"include/Platform/", "src/Platform/",
                                                "tests/Platform/"};

std::vector<Rule> Rules() {
    return {
        {"only the platform layer speaks to X11",
         {"include/", "src/", "game/", "rivo/", "tests/", "bench/"},
         kPlatformOnly,
         {"<X11/"},
         {{"bench/soak/game_soak.cpp", "<X11/",
           "clicks in the game's window from outside, as the game's end-to-end test does"},
          {"bench/game_frames.cpp", "<X11/",
           "the minimal reference loop opens its window with Xlib, without the engine"}}},
        {"the platform layer stands alone: it includes no engine header",
         {"include/Platform/", "src/Platform/"},
         {},
         {"Core/", "Utils/", "IO/", "File/", "Render/", "ImageLoader/", "FreeType/", "GUI/",
          "Layer/", "MM/", "Particles/", "Flash/", "AsyncWorkingQueue/", "Spline/", "RefCounter.h",
          "PixelType.h", "ZipArchive.h", "SmoothTextureChanger.h"},
         {}},
    };
}

fs::path SourceRoot() {
    const char* root = std::getenv("ENGINE_SOURCE_DIR");
    return root != nullptr ? fs::path(root) : fs::path();
}

TEST(LayerMap, EveryRuleHoldsOverTheTree) {
    const fs::path root = SourceRoot();
    if (root.empty()) {
        GTEST_SKIP() << "ENGINE_SOURCE_DIR not set";
    }
    ASSERT_TRUE(fs::exists(root / "src" / "Core"));
    for (const layers::Violation& violation : layers::FindViolations(root, Rules())) {
        ADD_FAILURE() << violation.Describe();
    }
    for (const std::string& unused : layers::FindUnusedExceptions(root, Rules())) {
        ADD_FAILURE() << "an exception no file needs any more; drop it from the table: " << unused;
    }
}

// EGL's own headers pull in Xlib when asked to.
TEST(LayerMap, NothingOutsideThePlatformLayerAsksEglForXlib) {
    const fs::path root = SourceRoot();
    if (root.empty()) {
        GTEST_SKIP() << "ENGINE_SOURCE_DIR not set";
    }
    for (const char* top : {"include", "src", "game", "rivo", "bench"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            if (!entry.is_regular_file() || relative.rfind("src/Platform/", 0) == 0 ||
                relative.rfind("include/Platform/", 0) == 0) {
                continue;
            }
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line)) {
                EXPECT_EQ(line.find("USE_X11"), std::string::npos) << relative << ": " << line;
            }
        }
    }
}

// The check over a small tree of its own: a file that breaks a rule is named with
// its line and the rule; an allowed one is not; an exception nothing uses is found.
TEST(LayerMap, AViolatingFileIsNamedWithItsLineAndTheRule) {
    testsupport::TempDir tree;
    tree.Write("src/Low/Fine.cpp", "#include \"Low/Fine.h\"\n#include <vector>\n");
    tree.Write(
        "src/Low/Bad.cpp",
        "// reaches up\n#include <string>\n  #  include \"High/App.h\"\n#include <X11/Xlib.h>\n");
    tree.Write("src/Low/Allowed.cpp", "#include \"High/App.h\"\n");
    tree.Write("src/High/App.cpp", "#include \"Low/Fine.h\"\n");
    const std::vector<Rule> rules = {
        {"Low includes nothing of High",
         {"src/Low/"},
         {},
         {"High/"},
         {{"src/Low/Allowed.cpp", "High/", "it must"}, {"src/Low/Gone.cpp", "High/", "no more"}}},
        {"no X11", {"src/"}, {"src/High/"}, {"<X11/"}, {}},
    };

    const std::vector<layers::Violation> found = layers::FindViolations(tree.Path(), rules);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Describe(),
              "src/Low/Bad.cpp:3: includes \"High/App.h\", but: Low includes nothing of High");
    EXPECT_EQ(found[1].Describe(), "src/Low/Bad.cpp:4: includes <X11/Xlib.h>, but: no X11");

    EXPECT_EQ(layers::FindUnusedExceptions(tree.Path(), rules),
              std::vector<std::string>{
                  "src/Low/Gone.cpp may include High/ (Low includes nothing of High)"});
}

}  // namespace
