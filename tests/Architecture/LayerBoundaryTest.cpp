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
    for (const layers::Violation& violation :
         layers::FindViolations(root, layers::EngineLayerMap())) {
        ADD_FAILURE() << violation.Describe();
    }
    for (const std::string& unused : layers::FindUnusedExceptions(root, layers::EngineLayerMap())) {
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
    tree.Write("src/Low/Fine.cpp",
               "#include \"Low/Fine.h\"\n#include <vector>\nint highInstanceCount;\n");
    tree.Write("src/Low/Bad.cpp",
               "// reaches up\n#include <string>\n  #  include \"High/App.h\"\n"
               "#include <X11/Xlib.h>\nint n = High::highInstance->Count();\n");
    tree.Write("src/Low/Allowed.cpp", "#include \"High/App.h\"\n");
    tree.Write("src/High/App.cpp", "#include \"Low/Fine.h\"\nvoid* p = highInstance;\n");
    const std::vector<Rule> rules = {
        layers::IncludeRule("Low includes nothing of High", {"src/Low/"}, {}, {"High/"},
                            {{"src/Low/Allowed.cpp", "High/App.h", "it must"},
                             {"src/Low/Gone.cpp", "High/", "no more"}}),
        layers::IncludeRule("no X11", {"src/"}, {"src/High/"}, {"<X11/"}, {}),
        layers::NameRule("only High reads highInstance", {"src/"}, {"src/High/"}, {"highInstance"},
                         {}),
    };

    const std::vector<layers::Violation> found = layers::FindViolations(tree.Path(), rules);
    std::vector<std::string> described;
    for (const layers::Violation& violation : found) {
        described.push_back(violation.Describe());
    }
    EXPECT_EQ(described, (std::vector<std::string>{
                             "src/Low/Bad.cpp:3: includes \"High/App.h\", but: Low includes "
                             "nothing of High",
                             "src/Low/Bad.cpp:4: includes <X11/Xlib.h>, but: no X11",
                             "src/Low/Bad.cpp:5: uses highInstance, but: only High reads "
                             "highInstance",
                         }));

    EXPECT_EQ(layers::FindUnusedExceptions(tree.Path(), rules),
              std::vector<std::string>{
                  "src/Low/Gone.cpp may include High/ (Low includes nothing of High)"});
}

// The engine's own map catches what its two oldest greps looked for: the
// application's header and its instance below the application.
TEST(LayerMap, TheEngineMapCatchesTheApplicationBelowTheApplication) {
    testsupport::TempDir tree;
    tree.Write("src/Core/Reach.cpp",
               "#include \"Core/Screen.h\"\n#include \"Core/Application.h\"\n");
    tree.Write("src/MM/Reach.cpp", "void F() {\n    Core::appInstance->LoadingStep();\n}\n");
    tree.Write("src/Core/App/Fine.cpp",
               "#include \"Core/Application.h\"\nvoid G() { Core::appInstance = nullptr; }\n");

    std::vector<std::string> described;
    for (const layers::Violation& violation :
         layers::FindViolations(tree.Path(), layers::EngineLayerMap())) {
        described.push_back(violation.Describe());
    }
    // Sorted by file: src/Core/ before src/MM/; src/Core/App/Fine.cpp breaks nothing.
    ASSERT_EQ(described.size(), 2u) << ::testing::PrintToString(described);
    EXPECT_EQ(described[0].rfind("src/Core/Reach.cpp:2: includes \"Core/Application.h\", but: "
                                 "below the application",
                                 0),
              0u)
        << described[0];
    EXPECT_EQ(
        described[1].rfind("src/MM/Reach.cpp:2: uses appInstance, but: only the application", 0),
        0u)
        << described[1];
}

}  // namespace
