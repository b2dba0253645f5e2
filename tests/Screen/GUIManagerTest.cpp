// Layer-list files: scripts before layers, localised copies, duplicates,
// alternative layers, missing files, and layers leaving the screen when released.
#include <stdexcept>

#include <rapidxml/rapidxml.hpp>

#include "File/Locale.h"
#include "Utils/Xml.h"
#include "ScreenFixture.h"
#include "Support/ReportRecorder.h"

namespace screentest {
namespace {

// The script sets seenLayer to 1 while GUI_loaded_marker is nil and to 2 otherwise. The layer
// listed ahead of the include still loads, and neither the empty include nor the unknown Other
// element stops the list.
TEST_F(ScreenTest, IncludesRunBeforeAnyLayerIsBuilt) {
    WriteFile("gm/first.lua", "seenLayer = GUI_loaded_marker == nil and 1 or 2");
    WriteFile("gm/order.xml",
              "<List><Layer name=\"Ordered\"/><include>gm/first.lua</include><include/>"
              "<Other/></List>");
    // seenLayer starts at 0, so reading 1 afterwards proves that the included script ran.
    RunLua("seenLayer = 0");
    gui.LoadLayers("gm/order.xml");
    EXPECT_EQ(LuaNumber("seenLayer"), 1.0);
    EXPECT_TRUE(gui.isLayerLoaded("Ordered"));
}

TEST_F(ScreenTest, ALocalisedCopyIsReadFirst) {
    WriteFile("gm/loc.xml", "<List><Layer name=\"Plain\"/></List>");
    WriteFile("de/gm/loc.xml", "<List><Layer name=\"Localised\"/></List>");
    // With "de" as the localised folder, de/gm/loc.xml is read in place of gm/loc.xml, so only
    // 'Localised' is registered.
    Core::Locale::Instance().SetLocalizedFolder("de");
    gui.LoadLayers("gm/loc.xml");
    EXPECT_TRUE(gui.isLayerLoaded("Localised"));
    EXPECT_FALSE(gui.isLayerLoaded("Plain"));
    // gm/only.xml has no copy under de, so the plain path is read.
    WriteFile("gm/only.xml", "<List><Layer name=\"Only\"/></List>");
    gui.LoadLayers("gm/only.xml");
    EXPECT_TRUE(gui.isLayerLoaded("Only"));
}

TEST_F(ScreenTest, ADroppedDuplicateLeavesTheLiveLayerOnTheScreen) {
    LoadLayers({"A", "B"});
    Layer* a = L("A");
    screen.pushLayer(a);
    screen.pushLayer(L("B"));
    screen.StoreSnapShot();
    screen.setDebugLayer(a);
    ClearEvents();
    // The second list names 'A' again. The layer already loaded wins, keeping the same pointer,
    // the stack, the debug layer and the snapshot, and no events are raised.
    WriteFile("gm/dup.xml", "<List><Layer name=\"A\"/></List>");
    gui.LoadLayers("gm/dup.xml");
    EXPECT_EQ(L("A"), a);
    EXPECT_EQ(Stack(), "A B");
    EXPECT_EQ(screen.GetDebugLayer(), a);
    EXPECT_EQ(Events(), "");
    screen.Clear();
    screen.LoadSnapShot();
    EXPECT_EQ(Stack(), "A B");
}

TEST_F(ScreenTest, AlternativeLayersAreFoundOnlyOnRequest) {
    // Both "yes" and "true" mark a layer as alternative.
    WriteFile("gm/alt.xml",
              "<List><Layer name=\"Both\"/><Layer name=\"Both\" alternative=\"yes\"/>"
              "<Layer name=\"AltOnly\" alternative=\"true\"/></List>");
    gui.LoadLayers("gm/alt.xml");
    Layer* main = gui.getLayer("Both");
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->IsAlternative());
    Layer* alt = gui.getLayerAlt("Both", true);
    ASSERT_NE(alt, nullptr);
    EXPECT_TRUE(alt->IsAlternative());
    // getLayerAlt with false returns the main layer. A layer that exists only as an alternative is
    // neither loaded nor found by getLayer; only getLayerAlt with true finds it.
    EXPECT_EQ(gui.getLayerAlt("Both", false), main);
    EXPECT_FALSE(gui.isLayerLoaded("AltOnly"));
    EXPECT_EQ(gui.getLayer("AltOnly"), nullptr);
    EXPECT_NE(gui.getLayerAlt("AltOnly", true), nullptr);
    EXPECT_EQ(gui.getLayerAlt("AltOnly", false), nullptr);
}

TEST_F(ScreenTest, AMissingOrBrokenListThrowsAndRegistersNothing) {
    try {
        gui.LoadLayers("gm/missing.xml");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not found: gm/missing.xml");
    }
    // The List element is never closed, so the file is rejected as a parse error and 'Broken' is
    // not registered.
    WriteFile("gm/broken.xml", "<List><Layer name=\"Broken\"/>");
    EXPECT_THROW(gui.LoadLayers("gm/broken.xml"), rapidxml::parse_error);
    EXPECT_FALSE(gui.isLayerLoaded("Broken"));
}

TEST_F(ScreenTest, AListNestedTooDeepIsRefusedAsABrokenOne) {
    // Panels in panels, two elements a level, past the reader's depth bound.
    std::string open;
    std::string close;
    // Each pass adds two levels, Panel and Controls. With an even bound, the loop alone reaches
    // kMaxElementDepth, and List, Layer and the outer Controls push the depth past it, so the
    // reader throws the same parse_error as for any broken file.
    for (int level = 0; level < Xml::kMaxElementDepth / 2; ++level) {
        open += "<Panel name='p'><position x='1000000' y='1000000'/><Controls>";
        close += "</Controls></Panel>";
    }
    WriteFile("gm/deep.xml",
              "<List><Layer name='Deep'><Controls>" + open + close + "</Controls></Layer></List>");
    try {
        gui.LoadLayers("gm/deep.xml");
        ADD_FAILURE() << "no exception";
    } catch (const rapidxml::parse_error& e) {
        EXPECT_STREQ(e.what(), "elements nested deeper than 1000 levels");
    }
    EXPECT_FALSE(gui.isLayerLoaded("Deep"));
}

TEST_F(ScreenTest, UnloadingTakesLayersOffEverywhereWithoutDeinit) {
    LoadLayers({"A", "B", "C", "D"});
    screen.pushLayer(L("A"));
    screen.StoreSnapShot();
    screen.pushLayer(L("B"));
    screen.appendLayer(L("C"), "", Core::ScreenImpl::FADE);
    screen.setDebugLayer(L("D"));
    ClearEvents();
    // After UnloadAll the stack is empty, the debug layer is null, and the FADE transition is
    // still present but holds no layers, with no layer event recorded. Drawing then draws nothing,
    // and one Update leaves the screen unlocked.
    gui.UnloadAll();
    EXPECT_EQ(screen.getLayersCount(), 0);
    EXPECT_EQ(screen.GetDebugLayer(), nullptr);
    ASSERT_EQ(screen.GetTransitions().size(), 1u);
    EXPECT_TRUE(screen.GetTransitions().front().layers.empty());
    EXPECT_EQ(Events(), "");
    screen.Draw();
    EXPECT_TRUE(Draws().empty());
    screen.Update(1.0f);
    EXPECT_FALSE(screen.isLocked());
    // The snapshot lost its layer as well.
    testsupport::ReportRecorder rec;
    screen.LoadSnapShot();
    // The snapshot stored with 'A' lost it too, so LoadSnapShot raises the report
    // "_savedLayers.size() > 0" and leaves the stack empty.
    EXPECT_TRUE(rec.HasMessage("_savedLayers.size() > 0"));
    EXPECT_EQ(Stack(), "");
}

}  // namespace
}  // namespace screentest
