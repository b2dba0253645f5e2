// Only the platform layer (and its own tests) may include X11 headers; the render
// device reaches EGL without them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PlatformLayer, NothingOutsideIncludesXlib) {
    const char* root = std::getenv("ENGINE_SOURCE_DIR");
    if (root == nullptr) {
        GTEST_SKIP() << "ENGINE_SOURCE_DIR not set";
    }
    const std::regex include(R"(^\s*#\s*include\s*[<"]X11/)");
    const std::vector<std::string> layer = {"include/Platform/", "src/Platform/",
                                            "tests/Platform/"};
    size_t scanned = 0;
    for (const char* top : {"include", "src", "game", "rivo", "tests", "bench"}) {
        const fs::path dir = fs::path(root) / top;
        if (!fs::exists(dir))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp")) {
                continue;
            }
            const std::string relative = fs::relative(entry.path(), root).generic_string();
            bool inLayer = false;
            for (const std::string& prefix : layer) {
                inLayer = inLayer || relative.rfind(prefix, 0) == 0;
            }
            if (inLayer)
                continue;
            ++scanned;
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line)) {
                EXPECT_FALSE(std::regex_search(line, include)) << relative << ": " << line;
                // EGL's own headers pull in Xlib when asked to.
                EXPECT_EQ(line.find("USE_X11"), std::string::npos) << relative << ": " << line;
            }
        }
    }
    EXPECT_GT(scanned, 0u);
}

}  // namespace
