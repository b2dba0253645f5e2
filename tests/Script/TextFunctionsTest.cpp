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

}  // namespace
