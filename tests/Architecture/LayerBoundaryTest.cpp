// The layer map of docs/ARCHITECTURE.md, held over the engine's own tree; and the
// engine's table shown to catch the includes it forbids, planted one at a time into
// the tree as read (in memory, the files on disk untouched).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "LayerRules.h"

namespace {

namespace fs = std::filesystem;

// The engine's source root, given by the environment; an empty path when it is unset, which makes
// every test of the fixture skip.
fs::path SourceRoot() {
    const char* root = std::getenv("ENGINE_SOURCE_DIR");
    return root != nullptr ? fs::path(root) : fs::path();
}

// The top folders read into the tree; tests/ and bench/ are read too, for the text rules that
// cover them.
const std::vector<std::string> kTops = {"include", "src", "rivo", "game", "tests", "bench"};

class LayerMap : public ::testing::Test {
protected:
    void SetUp() override {
        if (SourceRoot().empty()) {
            GTEST_SKIP() << "ENGINE_SOURCE_DIR not set";
        }
        // A root that has no src/Core is not the engine's tree, and the test stops here.
        ASSERT_TRUE(fs::exists(SourceRoot() / "src" / "Core"));
    }

    // Read once per process and shared by every test; tests that plant lines work on a copy, so
    // the shared tree stays as it was read.
    static const layers::SourceTree& Tree() {
        static const layers::SourceTree tree = layers::SourceTree::Read(SourceRoot(), kTops);
        return tree;
    }

    // Each violation found with the engine's table and text rules, as its description, in the
    // order FindViolations gives them.
    static std::vector<std::string> Described(const layers::SourceTree& tree) {
        std::vector<std::string> described;
        for (const layers::Violation& violation :
             layers::FindViolations(tree, layers::EngineLayerTable(), layers::EngineTextRules())) {
            described.push_back(violation.Describe());
        }
        return described;
    }

    // The tree with the lines added at the end of the file; gives the number of the
    // first added line.
    static int Plant(layers::SourceTree& tree, const std::string& path,
                     const std::vector<std::string>& added) {
        // Rebuilds the file's text from its stored lines, each ending in a newline, then appends
        // the added lines. For a file of 40 lines the first added line is 41; a path not in the
        // tree leaves lines at 0, so the file holds only the added lines and 1 is returned.
        std::string text;
        int lines = 0;
        for (const layers::SourceFile& file : tree.Files()) {
            if (file.path == path) {
                for (const std::string& line : file.lines) {
                    text += line + "\n";
                }
                // Files are matched by their path relative to the source root, as the cases below
                // name them.
                lines = static_cast<int>(file.lines.size());
            }
        }
        for (const std::string& line : added) {
            text += line + "\n";
        }
        tree.Put(path, text);
        return lines + 1;
    }
};

TEST_F(LayerMap, EveryFileHasOneLayerAndEveryIncludeKeepsTheMap) {
    const layers::LayerTable table = layers::EngineLayerTable();
    // Each fault is its own failure, so one run lists them all: the table's own consistency first,
    // then the tree's violations, then entries that no file needs any more.
    for (const std::string& fault : layers::CheckTable(table)) {
        ADD_FAILURE() << "the layer table itself: " << fault;
    }
    // Tree() is called twice in this test, but the tree is read only once.
    for (const std::string& violation : Described(Tree())) {
        ADD_FAILURE() << violation;
    }
    for (const std::string& unused :
         layers::FindUnusedEntries(Tree(), table, layers::EngineTextRules())) {
        ADD_FAILURE() << "an entry no file needs any more; drop it from the table: " << unused;
    }
}

// Each include that the map forbids, added alone to a file that was fine: it is the
// one violation, named with its file, line and rule.
TEST_F(LayerMap, EachForbiddenIncludeIsCaughtWithItsFileLineAndRule) {
    // One planted line in a file, and how the single violation it causes must end.
    struct Case {
        std::string file;
        std::string line;
        std::string rule;  // the end of the expected rule text
    };
    const std::vector<Case> cases = {
        {"src/Core/ScriptMap/LuaApiGui.cpp", "#include \"Flash/core/FlashStage.h\"",
         "layer 10 (the Lua API) is below layer 11 (the display list's core and events)"},
        {"src/Core/ControllerManager.cpp", "#include \"Flash/fquery/fquery.h\"",
         "layer 7 (the Lua runtime with messages, controllers and the input state) is below "
         "layer 15 (the queries)"},
        {"src/ImageLoader/PngDecoder.cpp", "#include \"Video/MMPlayer.h\"",
         "image decoding (level 4) may include nothing of the video bridge (level 5)"},
        {"src/theoraplayer/TheoraTimer.cpp", "#include \"SceneGraph/Mesh.h\"",
         "the video kit (level 4) may include nothing of the scene graph (level 5)"},
        {"src/Render/Sprite.cpp", "#include \"Core/LuaValueHolder.h\"",
         "layer 6 (the media and the resource model) is below layer 7 (the Lua runtime with "
         "messages, controllers and the input state)"},
        {"src/Core/Screen.cpp", "#include \"Core/Application.h\"",
         "layer 9 (the screen) is below layer 17 (the application)"},
        {"src/Flash/core/FlashStage.cpp", "#include \"Flash/swl/SwlLibrary.h\"",
         "layer 11 (the display list's core and events) is below layer 12 (the SWL reader)"},
        {"src/Flash/swl/SwlLibrary.cpp", "#include \"Flash/fx/FXEffects.h\"",
         "layer 12 (the SWL reader) is below layer 13 (the tweens)"},
        {"src/Flash/bindings/FlashText.cpp", "#include \"Flash/fquery/fquery.h\"",
         "layer 14 (the display list's ties to the engine) is below layer 15 (the queries)"},
        {"src/Flash/fquery/FQuerySelector.cpp", "#include \"Flash/lua/FlashFXLua.h\"",
         "layer 15 (the queries) is below layer 16 (the display list's Lua registrations)"},
        {"src/Utils/Str.cpp", "#include \"rivo/PVRTC.h\"",
         "the codec serves the media: the base and the file layer include none of it"},
        {"src/ZipArchive/ZipArchive.cpp", "#include \"rivo/PVRTC.h\"",
         "the codec serves the media: the base and the file layer include none of it"},
        {"rivo/Bitmap.cpp", "#include \"IO/Stream.h\"",
         "layer 1 (the codec) is below layer 4 (the file layer)"},
        // The codec needs nothing of the engine: not the base, not the platform, and
        // the platform not the codec. Only the checked entry's source is tied to the
        // checks; an include in the kernel body, whatever its extension, counts.
        {"rivo/Bitmap.cpp", "#include \"Utils/Str.h\"",
         "layer 1 (the codec) is below layer 3 (the base)"},
        {"rivo/Decompress.cpp", "#include \"Platform/Clock.h\"",
         "layer 1 (the codec) is below layer 2 (the platform layer)"},
        {"src/Platform/Clock.cpp", "#include \"rivo/PVRTC.h\"",
         "the platform layer includes no other engine header"},
        {"rivo/PVRTCDecompressChecked.cpp", "#include \"Utils/Str.h\"",
         "layer 1 (the codec) is below layer 3 (the base)"},
        {"rivo/PVRTCDecompressChecked.h", "#include \"Utils/Checks.h\"",
         "layer 1 (the codec) is below layer 3 (the base)"},
        {"rivo/EvaluationKernelBody.inc", "#include \"IO/Stream.h\"",
         "layer 1 (the codec) is below layer 4 (the file layer)"},
        // The media's order: the application services, the resource model, Render;
        // then image decoding, text, sound, particles and the video kit, apart; then
        // the scene graph, the video bridge and the smooth texture changer, apart.
        {"src/Core/ApplicationServices.cpp", "#include \"Core/Resource.h\"",
         "the application services (level 1) may include nothing of the resource model (level 2)"},
        {"src/Core/ResourceManager.cpp", "#include \"Render/Texture.h\"",
         "the resource model (level 2) may include nothing of Render (level 3)"},
        {"src/Core/ResourceFactory.cpp", "#include \"FreeType/TextStyle.h\"",
         "the resource model (level 2) may include nothing of text (level 4)"},
        {"src/Render/Texture.cpp", "#include \"ImageLoader/ImageDecoders.h\"",
         "Render (level 3) may include nothing of image decoding (level 4)"},
        {"src/Render/Sprite.cpp", "#include \"SmoothTextureChanger.h\"",
         "Render (level 3) may include nothing of the smooth texture changer (level 5)"},
        {"src/MM/AudioManager.cpp", "#include \"SceneGraph/Mesh.h\"",
         "sound (level 4) may include nothing of the scene graph (level 5)"},
        {"src/ImageLoader/JpegDecoder.cpp", "#include \"SceneGraph/Mesh.h\"",
         "image decoding (level 4) may include nothing of the scene graph (level 5)"},
        {"src/FreeType/TextRenderer.cpp", "#include \"Particles/ParticleEffect.h\"",
         "text (level 4) may include nothing of particles (level 4)"},
        {"src/Particles/ParticleSystem.cpp", "#include \"MM/AudioManager.h\"",
         "particles (level 4) may include nothing of sound (level 4)"},
        {"src/SceneGraph/Mesh.cpp", "#include \"SmoothTextureChanger.h\"",
         "the scene graph (level 5) may include nothing of the smooth texture changer (level 5)"},
        {"src/SmoothTextureChanger.cpp", "#include \"Video/MMPlayer.h\"",
         "the smooth texture changer (level 5) may include nothing of the video bridge (level 5)"},
        // What the order allows and the map still forbids.
        {"src/MM/AudioSample.cpp", "#include \"Render/Texture.h\"",
         "sound (MM) includes no header of drawing (Render)"},
        {"src/ImageLoader/ImageLoader.cpp", "#include \"Core/ResourceManager.h\"",
         "image decoding includes no header of the resource model"},
        {"src/SceneGraph/Mesh.cpp", "#include \"FreeType/Text.h\"",
         "the 3D scene graph (SceneGraph) includes no header of image decoding, text, particles "
         "or sound"},
        {"src/Video/MMPlayer.cpp", "#include \"Particles/ParticleEffect.h\"",
         "the video bridge (Video) includes no header of image decoding, text or particles"},
        {"src/SmoothTextureChanger.cpp", "#include \"theoraplayer/TheoraVideoClip.h\"",
         "of the media, only the video bridge (Video) includes the video kit"},
        {"src/theoraplayer/TheoraTimer.cpp", "#include \"Render/Texture.h\"",
         "the video kit (theoraplayer) includes no engine header"},
        // The concrete device is named where it is made; the game draws through the
        // interface like the rest of the engine.
        {"game/SpriteDrawing.cpp", "#include \"Render/RenderDeviceGLES2.h\"",
         "only the render device and the application, which makes it, include the concrete "
         "device (Render/RenderDeviceGLES2.h); the rest reach it through Render::device and "
         "Render/RenderDeviceInterface.h"},
        {"src/SceneGraph/Mesh.cpp", "#include \"Render/RenderDeviceGLES2.h\"",
         "only the render device and the application, which makes it, include the concrete "
         "device (Render/RenderDeviceGLES2.h); the rest reach it through Render::device and "
         "Render/RenderDeviceInterface.h"},
        {"src/MM/AudioManager.cpp", "void Reach() { Core::appInstance->Stop(); }",
         "only the application reads Core::appInstance; the layers below reach it through "
         "Core/ApplicationServices.h"},
    };
    // The tree as read must be clean; otherwise every case would see the old violations beside the
    // planted one.
    ASSERT_TRUE(Described(Tree()).empty()) << "the tree itself breaks the map; see the test above";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + ": " + c.line);
        // A fresh copy for each case, so each case sees only its own line.
        layers::SourceTree tree = Tree();
        // The file must exist, or Plant would make a new file holding only the one line.
        ASSERT_TRUE(tree.Has(c.file));
        const int line = Plant(tree, c.file, {c.line});
        const std::vector<std::string> described = Described(tree);
        // Exactly one violation; the printed list shows whatever else was found.
        ASSERT_EQ(described.size(), 1u) << ::testing::PrintToString(described);
        // The description starts with the file and line: a line planted after 120 lines gives
        // "file:121: ".
        EXPECT_THAT(described.front(),
                    ::testing::StartsWith(c.file + ":" + std::to_string(line) + ": "));
        // The rule closes the description; the part between names the include, as the Flash test
        // below spells out.
        EXPECT_THAT(described.front(), ::testing::EndsWith(c.rule));
    }
}

// Nothing of the display list, whichever of its headers, reaches the textures' fades.
TEST_F(LayerMap, TheSmoothTextureChangerIncludesNothingOfTheDisplayList) {
    // The display list's layers, by the folder of the header.
    const std::vector<std::pair<std::string, std::string>> kLayerOfFolder = {
        {"Flash/core/", "layer 11 (the display list's core and events)"},
        {"Flash/events/", "layer 11 (the display list's core and events)"},
        {"Flash/swl/", "layer 12 (the SWL reader)"},
        {"Flash/fx/", "layer 13 (the tweens)"},
        {"Flash/bindings/", "layer 14 (the display list's ties to the engine)"},
        {"Flash/fquery/", "layer 15 (the queries)"},
        {"Flash/lua/", "layer 16 (the display list's Lua registrations)"},
    };
    // Three lists kept index by index: the header's include name, its layer's text, and the
    // include line to plant.
    std::vector<std::string> names;
    std::vector<std::string> layerOf;
    std::vector<std::string> added;
    for (const layers::SourceFile& file : Tree().Files()) {
        // Only headers under include/Flash/; the include name drops "include/", so
        // "include/Flash/fx/A.h" becomes "Flash/fx/A.h".
        if (file.path.rfind("include/Flash/", 0) == 0) {
            names.push_back(file.path.substr(std::string("include/").size()));
            added.push_back("#include \"" + names.back() + "\"");
            // No folder in the list is a prefix of another, so a header matches at most one of
            // them.
            for (const auto& [folder, layer] : kLayerOfFolder) {
                if (names.back().rfind(folder, 0) == 0) {
                    layerOf.push_back(layer);
                }
            }
            // If no folder matched, layerOf falls one short and the header is named.
            ASSERT_EQ(layerOf.size(), names.size()) << names.back() << " is in no listed folder";
        }
    }
    // Without any Flash header the checks below would check nothing.
    ASSERT_FALSE(added.empty());
    layers::SourceTree tree = Tree();
    // All the includes go into one file at once; the violations come back in planted order, one
    // per line, numbered from first.
    const int first = Plant(tree, "src/SmoothTextureChanger.cpp", added);
    const std::vector<std::string> described = Described(tree);
    ASSERT_EQ(described.size(), added.size());
    // index runs over every planted include; first plus index is that include's line.
    for (size_t index = 0; index < added.size(); ++index) {
        // Layer 6 is the media, the smooth texture changer's layer; each Flash layer lies above
        // it, so each include breaks the rule that a file includes only its own and lower layers.
        EXPECT_EQ(described[index], "src/SmoothTextureChanger.cpp:" +
                                        std::to_string(first + static_cast<int>(index)) +
                                        ": includes \"" + names[index] +
                                        "\", but: a file includes only its own and lower "
                                        "layers, and layer 6 (the media and the resource "
                                        "model) is below " +
                                        layerOf[index]);
    }
}

// A new folder, and a new file in a folder whose files are listed one by one, have
// no layer until a row gives them one.
TEST_F(LayerMap, AFileThatNoRowCoversIsNamed) {
    // Hologram is a folder that no row names, and src/Core is covered file by file, so a new file
    // there matches no row either.
    layers::SourceTree tree = Tree();
    tree.Put("include/Hologram/Projector.h", "#pragma once\n");
    tree.Put("src/Hologram/Projector.cpp", "#include \"Hologram/Projector.h\"\n");
    tree.Put("src/Core/Hologram.cpp", "#include \"Core/Screen.h\"\n");
    // The same rule text closes every message about an unmatched file.
    const std::string rule = ", but: every file is in exactly one row of the layer table";
    // Only the three missing rows are reported, in path order; the includes these files make add
    // nothing more.
    EXPECT_EQ(Described(tree), (std::vector<std::string>{
                                   "include/Hologram/Projector.h: matches no row" + rule,
                                   "src/Core/Hologram.cpp: matches no row" + rule,
                                   "src/Hologram/Projector.cpp: matches no row" + rule,
                               }));
}

// EGL's own headers pull in Xlib when asked to.
TEST_F(LayerMap, NothingOutsideThePlatformLayerAsksEglForXlib) {
    // Every top folder except tests/ is scanned; a missing one makes the directory iterator throw.
    for (const char* top : {"include", "src", "game", "rivo", "bench"}) {
        for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / top)) {
            // The generic form uses forward slashes, so the prefix checks match on any platform.
            const std::string relative = fs::relative(entry.path(), SourceRoot()).generic_string();
            // Files of the platform layer are skipped; any other file fails on every line that
            // mentions USE_X11, whether or not it is a comment.
            if (!entry.is_regular_file() || relative.rfind("src/Platform/", 0) == 0 ||
                relative.rfind("include/Platform/", 0) == 0) {
                continue;
            }
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line)) {
                // Each offending line fails on its own, with its path and text.
                EXPECT_EQ(line.find("USE_X11"), std::string::npos) << relative << ": " << line;
            }
        }
    }
}

}  // namespace
