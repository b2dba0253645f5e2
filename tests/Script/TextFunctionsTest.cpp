// The script functions over text resources: a text table loaded from a script
// thread creates its texts, a second load keeps them, "ReloadText" replaces their
// content in place, "GetLocalText" reads them and "ClearTexts" drops them.
#include <gtest/gtest.h>

#include "Core/LuaThread.h"
#include "Core/ResourceManager.h"
#include "Render/Text.h"
#include "ScriptFixture.h"
#include "Support/LuaGlobals.h"

using namespace scripttest;

namespace {

std::string Table(const std::string& text) {
    return "<?xml version=\"1.0\"?>\n"
           "<Workbook><Worksheet><Table>\n"
           "<Row><Cell><Data>id</Data></Cell><Cell><Data>style</Data></Cell>"
           "<Cell><Data>en</Data></Cell></Row>\n"
           "<Row><Cell><Data>title</Data></Cell><Cell><Data>align=left</Data></Cell>"
           "<Cell><Data>" +
           text + "</Data></Cell></Row>\n</Table></Worksheet></Workbook>\n";
}

TEST_F(ScriptTest, TextTablesLoadAndReloadFromScripts) {
    RunLua("ClearTexts()");
    WriteScript("texts/menu.xml", Table("Start"));
    RunLua(
        "function loader()\n"
        "  LoadFreeTypeText('texts/menu.xml')\n"
        "  first = GetLocalText('title')\n"
        "  ReloadText('texts/menu.xml')\n"
        "  second = GetLocalText('title')\n"
        "end\n"
        "worker = SpawnLuaThread(loader)");
    boost::shared_ptr<LuaThread> thread = testsupport::GlobalLuaThread(Lua(), "worker");
    ASSERT_TRUE(thread);
    thread->Update(0.0f);  // the table is read right after the thread suspends
    Render::Text* text = ResourceManager::Instance().Find<Render::Text>("title");
    ASSERT_NE(text, nullptr);
    WriteScript("texts/menu.xml", Table("Begin"));
    thread->Update(0.0f);
    EXPECT_EQ(GlobalString("first"), "Start");
    thread->Update(0.0f);
    EXPECT_TRUE(thread->isFinished());
    EXPECT_EQ(GlobalString("second"), "Begin");
    EXPECT_EQ(ResourceManager::Instance().Find<Render::Text>("title"), text);

    RunLua("missing = GetLocalText('nothing'); ClearTexts(); cleared = GetLocalText('title')");
    EXPECT_EQ(GlobalString("missing"), "nothing");
    EXPECT_EQ(GlobalString("cleared"), "title");
    RunLua("worker = nil");
}

TEST_F(ScriptTest, TextTableInclusionChainsAreCutAtTheirDepthLimit) {
    RunLua("ClearTexts()");
    // Row i shows "a" and includes row i + 1, 12,000 rows deep; c0 and c1 include
    // each other.
    std::string rows =
        "<Row><Cell><Data>id</Data></Cell><Cell><Data>style</Data></Cell>"
        "<Cell><Data>en</Data></Cell></Row>\n";
    auto row = [&rows](const std::string& id, const std::string& text) {
        rows += "<Row><Cell><Data>" + id + "</Data></Cell><Cell><Data></Data></Cell><Cell><Data>" +
                text + "</Data></Cell></Row>\n";
    };
    for (int i = 0; i < 12000; ++i) {
        row("t" + std::to_string(i), "a%t" + std::to_string(i + 1) + "%");
    }
    row("c0", "x%c1%");
    row("c1", "y%c0%");
    WriteScript("texts/chain.xml", "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n" +
                                       rows + "</Table></Worksheet></Workbook>\n");
    RunLua("worker = SpawnLuaThread(function() LoadFreeTypeText('texts/chain.xml') end)");
    boost::shared_ptr<LuaThread> thread = testsupport::GlobalLuaThread(Lua(), "worker");
    ASSERT_TRUE(thread);
    thread->Update(0.0f);
    thread->Update(0.0f);
    EXPECT_TRUE(thread->isFinished());

    Render::Text* chain = ResourceManager::Instance().Find<Render::Text>("t0");
    ASSERT_NE(chain, nullptr);
    ClearLog();
    // t0 itself is the text shown; t1 to t32 are included in it.
    EXPECT_EQ(chain->GetPlainText("\n"), std::string(33, 'a'));
    EXPECT_TRUE(
        Logged("Text 't33' is included more than 32 texts deep; the inclusion is left out"));
    Render::Text* cycle = ResourceManager::Instance().Find<Render::Text>("c0");
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->GetPlainText("\n"), "xyx");
    EXPECT_TRUE(Logged("Text 'c1' includes itself; the inclusion is left out"));
    RunLua("worker = nil; ClearTexts()");
}

}  // namespace
