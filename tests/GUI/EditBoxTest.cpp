// The edit box: what "Set" keeps (limit, spaces, denied letters, upper-casing,
// glyph filters, characters outside 16 bits, malformed bytes), keys and the change
// callback, the caret's blinking, drawing shrunk to the "adjust" width, the press
// rectangle, and the Lua change callback registered from a script thread.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "Core/MessageManager.h"
#include "Core/Script.h"
#include "FreeType/FreeTypeTexts.h"
#include "GUI/EditBox.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using EditBoxTest = testsupport::WidgetKit;
using EditBoxLuaTest = testsupport::WidgetKit;

constexpr float kEditBoxPi = 3.14159265f;
// "Ǆ" (U+01C4): DejaVu Sans has it, DejaVu Sans Mono does not.
const char* const kDzCaron = "\xC7\x84";

void PressEditBoxKey(GUI::FTEditBox& box, int code) {
    box.AcceptMessage(Message("KeyPress", std::to_string(code)));
}

std::string JoinedEditBoxTexts(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) {
        joined += "[" + text + "]";
    }
    return joined;
}

TEST_F(EditBoxTest, SetKeepsWhatTheFiltersAdmit) {
    UseKitFont();
    struct Case {
        const char* what;
        const char* element;  // attributes and children of the box
        std::string set;
        std::string kept;
    };
    const Case cases[] = {
        {"thirty letters with limit 20 keep 21", " limit='20'><font name='KitSans'/>",
         std::string(30, 'a'), std::string(21, 'a')},
        {"leading spaces go, inner and trailing stay", "><font name='KitSans'/>", "   a b  ",
         "a b  "},
        {"denied letters are never set", "><font name='KitSans'/><input denied='xq'/>", "axbq",
         "ab"},
        {"upper-casing tests the capital against the denied set",
         "><font name='KitSans' uppercase='true'/><input denied='X'/>", "axb", "AB"},
        {"a denied small letter does not deny its capital",
         "><font name='KitSans' uppercase='yes'/><input denied='x'/>", "axb", "AXB"},
        {"a character without a glyph is dropped", "><font name='KitSans'/>",
         "a\xE4\xB8\xAD"
         "b",
         "ab"},
        {"U+00E9 is kept", "><font name='KitSans'/>", "\xC3\xA9", "\xC3\xA9"},
        {"U+00E9 upper-cased in C.UTF-8", "><font name='KitSans' uppercase='1'/>", "\xC3\xA9",
         "\xC3\x89"},
        {"a character beyond U+FFFF is dropped", "><font name='KitSans'/>",
         "a\xF0\x9F\x98\x80"
         "b",
         "ab"},
        {"malformed bytes are skipped", "><font name='KitSans'/>",
         "a\xFF"
         "b\xE2\x82"
         "c\xC0\xAF"
         "d\xED\xA0\x80"
         "e\xC3",
         "abcde"},
        {"malformed bytes in the denied text are skipped",
         "><font name='KitSans'/><input denied='\xFF"
         "x\xC3'/>",
         "axb", "ab"},
        {"a limit that is no number admits one character", " limit='many'><font name='KitSans'/>",
         "abc", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto box =
            Make<GUI::FTEditBox>(std::string("<EditBoxFT name='box'") + c.element + "</EditBoxFT>");
        box->AcceptMessage(Message("Set", c.set));
        EXPECT_EQ(box->GetTextUtf8(), c.kept);
        EXPECT_EQ(box->GetCursor(), static_cast<int>(box->GetText().size()));
        const Message answer = box->QueryState(Message("Text"));
        EXPECT_EQ(answer.getPublisher(), "box");
        EXPECT_EQ(answer.getData(), c.kept);
        // "TextInput" sets the text the same way.
        box->AcceptMessage(Message("Clear"));
        EXPECT_EQ(box->GetTextUtf8(), "");
        box->AcceptMessage(Message("TextInput", c.set));
        EXPECT_EQ(box->GetTextUtf8(), c.kept);
    }
    auto box = Make<GUI::FTEditBox>("<EditBoxFT><font name='KitSans'/></EditBoxFT>");
    EXPECT_EQ(box->QueryState(Message("Other")).getPublisher(), "");
}

// The second style filters from the next SetText on; "Disable" re-applies the text
// and calls back.
TEST_F(EditBoxTest, FilterStyleAppliesFromTheNextSetAndDisableRefilters) {
    AddFontStyle("KitMono", "DejaVuSansMono.ttf");
    auto box = Make<GUI::FTEditBox>("<EditBoxFT><font name='KitSans'/></EditBoxFT>");
    std::vector<std::string> seen;
    box->SetChangeCallback([&](const std::string& text) { seen.push_back(text); });
    const std::string text = std::string("a") + kDzCaron + "b";
    box->AcceptMessage(Message("Set", text));
    EXPECT_EQ(box->GetTextUtf8(), text);

    box->AcceptMessage(Message("SetFilterFont", "KitMono"));
    EXPECT_EQ(box->GetTextUtf8(), text);
    box->AcceptMessage(Message("Enable"));
    EXPECT_TRUE(box->IsEnabled());
    box->AcceptMessage(Message("Disable"));
    EXPECT_FALSE(box->IsEnabled());
    EXPECT_EQ(box->GetTextUtf8(), "ab");
    EXPECT_EQ(JoinedEditBoxTexts(seen), "[" + text + "][ab]");

    box->AcceptMessage(Message("Set", text));
    EXPECT_EQ(box->GetTextUtf8(), "ab");
}

TEST_F(EditBoxTest, KeysEditAndCallBack) {
    UseKitFont();
    auto box = Make<GUI::FTEditBox>("<EditBoxFT limit='2'><font name='KitSans'/></EditBoxFT>");
    EXPECT_TRUE(box->IsFrozen());
    std::vector<std::string> seen;
    box->SetChangeCallback([&](const std::string& text) { seen.push_back(text); });

    // A space into the empty box: nothing changes and nothing is called.
    PressEditBoxKey(*box, ' ');
    EXPECT_EQ(box->GetTextUtf8(), "");
    EXPECT_TRUE(seen.empty());

    // Three letters into limit 2: two kept, three calls.
    PressEditBoxKey(*box, 'a');
    PressEditBoxKey(*box, 'b');
    PressEditBoxKey(*box, 'c');
    EXPECT_EQ(box->GetTextUtf8(), "ab");
    EXPECT_EQ(JoinedEditBoxTexts(seen), "[a][ab][ab]");
    EXPECT_EQ(box->GetCursor(), 2);

    // Backspace, then a space after a letter stays.
    seen.clear();
    PressEditBoxKey(*box, 8);
    PressEditBoxKey(*box, ' ');
    EXPECT_EQ(box->GetTextUtf8(), "a ");
    EXPECT_EQ(JoinedEditBoxTexts(seen), "[a][a ]");

    // Left (-37) leaves text and caret, and still calls back.
    seen.clear();
    PressEditBoxKey(*box, -37);
    EXPECT_EQ(box->GetTextUtf8(), "a ");
    EXPECT_EQ(box->GetCursor(), 2);
    EXPECT_EQ(JoinedEditBoxTexts(seen), "[a ]");

    // Enter posts "Ok" with "press" and keeps the text.
    Core::MessageManagerImpl& messages = Core::GlobalMessageManager();
    messages.ClearAll();
    seen.clear();
    PressEditBoxKey(*box, 13);
    EXPECT_EQ(box->GetTextUtf8(), "a ");
    EXPECT_EQ(JoinedEditBoxTexts(seen), "[a ]");
    ASSERT_TRUE(messages.HasMessages());
    const Message ok = messages.PopMessage();
    EXPECT_EQ(ok.getPublisher(), "Ok");
    EXPECT_EQ(ok.getData(), "press");
    EXPECT_EQ(ok.getTargetLayer(), "");
    EXPECT_FALSE(messages.HasMessages());

    // Backspace empties the box; on the empty box it still calls back.
    seen.clear();
    PressEditBoxKey(*box, 8);
    PressEditBoxKey(*box, 8);
    PressEditBoxKey(*box, 8);
    EXPECT_EQ(box->GetTextUtf8(), "");
    EXPECT_EQ(JoinedEditBoxTexts(seen), "[a][][]");

    // "SetMaxLength" does not cut the text; typing then stops at the new limit.
    box->AcceptMessage(Message("SetMaxLength", "1"));
    EXPECT_EQ(box->GetLimit(), 1);
    PressEditBoxKey(*box, 'x');
    PressEditBoxKey(*box, 'y');
    EXPECT_EQ(box->GetTextUtf8(), "x");
    box->AcceptMessage(Message("ShowKeyboard"));
    EXPECT_EQ(box->GetTextUtf8(), "x");
}

TEST_F(EditBoxTest, TypedLettersAreUpperCasedAndDeniedOnesRefused) {
    UseKitFont();
    auto box = Make<GUI::FTEditBox>(
        "<EditBoxFT><font name='KitSans' uppercase='true'/><input denied='q&#xE9;'/></EditBoxFT>");
    PressEditBoxKey(*box, 'a');
    PressEditBoxKey(*box, 'q');
    PressEditBoxKey(*box, 0xE9);
    PressEditBoxKey(*box, 0xE8);
    // A character that the 16-bit text cannot hold is refused.
    PressEditBoxKey(*box, 0x1F600);
    EXPECT_EQ(box->GetTextUtf8(), "A\xC3\x88");
}

// The caret's alpha is 0.5 + 0.5 cos(blink): a key holds it at 1 for 3/7 s in an
// enabled box; a disabled (or hidden) box never blinks.
TEST_F(EditBoxTest, CaretBlinksOnlyWhenEnabledAndHoldsAfterAKey) {
    UseKitFont();
    auto box = Make<GUI::FTEditBox>("<EditBoxFT><font name='KitSans'/></EditBoxFT>");
    box->UpdateTree(1.0f);
    EXPECT_EQ(box->CaretAlpha(), 1.0f);
    PressEditBoxKey(*box, 'a');
    for (int i = 0; i < 100; ++i) {
        box->UpdateTree(0.05f);
    }
    EXPECT_EQ(box->CaretAlpha(), 1.0f);

    box->AcceptMessage(Message("Enable"));
    PressEditBoxKey(*box, 'b');
    // 27/64 s is just short of 3/7 s, 28/64 s just past it.
    for (int i = 0; i < 27; ++i) {
        box->UpdateTree(1.0f / 64.0f);
    }
    EXPECT_EQ(box->CaretAlpha(), 1.0f);
    box->UpdateTree(1.0f / 64.0f);
    EXPECT_LT(box->CaretAlpha(), 1.0f);
    // Half a period later the caret is gone.
    box->UpdateTree(kEditBoxPi / 7.0f - (28.0f / 64.0f - 3.0f / 7.0f));
    EXPECT_NEAR(box->CaretAlpha(), 0.0f, 1e-3f);

    // Blinking for a long time keeps the phase exact.
    for (int i = 0; i < 7 * 3600; ++i) {
        box->UpdateTree(2.0f * kEditBoxPi / 7.0f);
    }
    EXPECT_NEAR(box->CaretAlpha(), 0.0f, 1e-2f);

    box->setVisible(false);
    box->UpdateTree(kEditBoxPi / 7.0f);
    EXPECT_NEAR(box->CaretAlpha(), 0.0f, 1e-2f);
}

TEST_F(EditBoxTest, CaretIsDrawnAtFullAlphaAfterAKeyAndHiddenMidBlink) {
    UseKitFont();
    auto box = Make<GUI::FTEditBox>(
        "<EditBoxFT><position x='10' y='20'/><font name='KitSans'/></EditBoxFT>");
    box->AcceptMessage(Message("Enable"));
    box->UpdateTree(kEditBoxPi / 7.0f);
    DrawWidgets({box.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);

    PressEditBoxKey(*box, -37);
    DrawWidgets({box.get()});
    const int caretInk = CountInk(IRect(0, 0, kScreenWidth, kScreenHeight));
    EXPECT_GT(caretInk, 10);
    // The bar reaches below the point the box stands on.
    EXPECT_EQ(CountInk(IRect(10, 12, 8, 24)), caretInk);
}

// A text twice as wide as "adjust" is drawn at half scale, and the caret at the
// scaled end of the text.
TEST_F(EditBoxTest, WideTextIsShrunkToTheAdjustWidthWithItsCaret) {
    UseKitFont();
    Render::FreeTypeTexts::BindFont(kFontStyle);
    std::string text;
    int width = 0;
    while (width <= 150 || width % 2 != 0) {
        text += "H";
        width = static_cast<int>(std::lround(Render::FreeTypeTexts::GetStringWidth(text)));
    }
    const int half = width / 2;
    const int x0 = 4;
    auto box = Make<GUI::FTEditBox>(
        "<EditBoxFT limit='40'><position x='4' y='40'/>"
        "<font name='KitSans'/><adjust width='" +
        std::to_string(half) + "'/></EditBoxFT>");
    box->AcceptMessage(Message("Set", text));
    ASSERT_EQ(box->GetTextUtf8(), text);

    // The caret hidden: only the text.
    box->AcceptMessage(Message("Enable"));
    box->UpdateTree(kEditBoxPi / 7.0f);
    DrawWidgets({box.get()});
    const IRect screen(0, 0, kScreenWidth, kScreenHeight);
    const int textInk = CountInk(screen);
    EXPECT_GT(textInk, 50);
    // At half scale: within the adjust width and half the height of a capital.
    EXPECT_EQ(CountInk(IRect(x0, 37, half, 9)), textInk);
    EXPECT_GT(CountInk(IRect(x0 + half - 4, 37, 4, 9)), 0);

    // With the caret: the new ink lies at the scaled end of the text.
    const IRect caretPlace(x0 + half, 34, 5, 14);
    const int textInkThere = CountInk(caretPlace);
    PressEditBoxKey(*box, -37);
    DrawWidgets({box.get()});
    EXPECT_GT(CountInk(caretPlace), textInkThere + 3);
    EXPECT_EQ(CountInk(screen) - CountInk(caretPlace), textInk - textInkThere);

    // Without "adjust" the same text runs off the screen at full size.
    auto wide = Make<GUI::FTEditBox>(
        "<EditBoxFT limit='40'><position x='4' y='40'/><font name='KitSans'/></EditBoxFT>");
    wide->AcceptMessage(Message("Set", text));
    DrawWidgets({wide.get()});
    EXPECT_GT(CountInk(IRect(120, 40, 8, 14)), 0);
}

// Printing reads markup; the box shows its text as typed, braces, percent signs,
// backslashes and entities included, over the width the text measures.
TEST_F(EditBoxTest, TextIsDrawnAsTypedNotAsMarkup) {
    UseKitFont();
    Render::FreeTypeTexts::BindFont(kFontStyle);
    auto box = Make<GUI::FTEditBox>(
        "<EditBoxFT><position x='4' y='40'/><font name='KitSans'/></EditBoxFT>");
    box->AcceptMessage(Message("Enable"));
    box->UpdateTree(kEditBoxPi / 7.0f);
    for (const char* text : {"100%", "{font}x", "a&lt;b", "x\\{y\\ z"}) {
        SCOPED_TRACE(text);
        box->AcceptMessage(Message("Set", text));
        ASSERT_EQ(box->GetTextUtf8(), text);
        const int end =
            4 + static_cast<int>(std::lround(Render::FreeTypeTexts::GetStringWidth(text)));
        DrawWidgets({box.get()});
        EXPECT_EQ(CountInk(IRect(0, 0, 4, kScreenHeight)), 0);
        EXPECT_EQ(CountInk(IRect(end + 1, 0, kScreenWidth, kScreenHeight)), 0);
        EXPECT_GT(CountInk(IRect(end - 5, 30, 5, 25)), 0);
    }
}

TEST_F(EditBoxTest, PressRectangleComesFromAdjustAndTwiceTheLineHeight) {
    UseKitFont();
    const int h = static_cast<int>(2.0f * Render::FreeTypeTexts::GetFontHeight(kFontStyle));
    ASSERT_GT(h, 10);
    const std::string font = "<position x='10' y='20'/><font name='KitSans'/>";
    const std::string plain = "<EditBoxFT>" + font + "<adjust width='100'/></EditBoxFT>";
    const std::string centered =
        "<EditBoxFT>" + font + "<centered/><adjust width='100'/></EditBoxFT>";
    const std::string none = "<EditBoxFT>" + font + "</EditBoxFT>";
    struct Case {
        const std::string* xml;
        IPoint point;
        bool taken;
    };
    const Case cases[] = {
        {&plain, IPoint(10, 20), true},     {&plain, IPoint(109, 20 + h - 1), true},
        {&plain, IPoint(110, 20), false},   {&plain, IPoint(9, 20), false},
        {&plain, IPoint(10, 19), false},    {&plain, IPoint(10, 20 + h), false},
        {&centered, IPoint(-40, 20), true}, {&centered, IPoint(59, 20), true},
        {&centered, IPoint(60, 20), false}, {&centered, IPoint(-41, 20), false},
        {&none, IPoint(10, 20), false},     {&none, IPoint(0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.xml + " at " + std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        auto box = Make<GUI::FTEditBox>(*c.xml);
        EXPECT_EQ(box->MouseDown(c.point), c.taken);
        EXPECT_FALSE(box->IsPressed());
    }
}

const char* const kEditBoxFormLayer =
    "<Layer name='form'><Controls>"
    "<EditBoxFT name='name'><position x='4' y='60'/><font name='KitSans'/></EditBoxFT>"
    "</Controls></Layer>";

// A callback registered by a script thread that has ended, its coroutine collected,
// is still called at later keys.
TEST_F(EditBoxLuaTest, CallbackFromAnEndedScriptThreadIsStillCalled) {
    UseKitFont();
    ASSERT_NE(ShowLayer(kEditBoxFormLayer), nullptr);
    RunLua(
        "formThreads = setmetatable({}, {__mode = 'v'})\n"
        "seen = {}\n");
    Script::RunScript(
        "formThreads[1] = coroutine.running()\n"
        "local box = GetFTEditBox('form', 'name')\n"
        "box:SetChangeCallback(function(text) table.insert(seen, text) end)\n");
    RunLua("collectgarbage('collect') collectgarbage('collect')");
    EXPECT_EQ(LuaString("formThreads[1] == nil"), "true");

    Key('h');
    Key('i');
    RunLua("collectgarbage('collect')");
    Key(8);
    EXPECT_EQ(LuaString("table.concat(seen, ',')"), "h,hi,h");
}

TEST_F(EditBoxLuaTest, CallbackErrorsAreReportedAndTheTextStands) {
    UseKitFont();
    ASSERT_NE(ShowLayer(kEditBoxFormLayer), nullptr);
    RunLua(
        "calls = 0\n"
        "GetFTEditBox('form', 'name'):SetChangeCallback(function(text)\n"
        "  calls = calls + 1\n"
        "  local function refuse() error('no ' .. text) end\n"
        "  refuse()\n"
        "end)\n");
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    log.Take(Log::ERROR);
    {
        testsupport::ReportRecorder reports;
        Key('o');
        Key('k');
        EXPECT_EQ(reports.Count(), 2u);
        EXPECT_EQ(reports.Last().title, "Lua error");
        EXPECT_NE(reports.Last().message.find("no ok"), std::string::npos);
        // The trace holds the callback's own frames and locals.
        const std::string& trace = reports.Last().text;
        EXPECT_NE(trace.find("(4): refuse"), std::string::npos) << trace;
        EXPECT_NE(trace.find("  > text = \"ok\""), std::string::npos) << trace;
    }
    const std::vector<std::string> errors = log.Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].find("LUA: Error in edit box change callback: "), 0u);
    EXPECT_EQ(LuaNumber("calls"), 2.0);
    EXPECT_EQ(LuaString("GetFTEditBox('form', 'name'):QueryState(Message('Text')):getData()"),
              "ok");

    // A value that is not a function is kept but never called; nil the same.
    RunLua("GetFTEditBox('form', 'name'):SetChangeCallback(42)");
    Key('!');
    RunLua("GetFTEditBox('form', 'name'):SetChangeCallback(nil)");
    Key('?');
    EXPECT_EQ(LuaNumber("calls"), 2.0);
    EXPECT_EQ(LuaString("GetFTEditBox('form', 'name'):QueryState(Message('Text')):getData()"),
              "ok!?");
}

TEST_F(EditBoxLuaTest, GetFTEditBoxAnswersNilForOtherWidgetsAndMissingLayers) {
    UseKitFont();
    ASSERT_NE(ShowLayer("<Layer name='mixed'><Controls>"
                        "<EditBoxFT name='box'><font name='KitSans'/></EditBoxFT>"
                        "<SolidRect name='rect'/></Controls></Layer>"),
              nullptr);
    EXPECT_EQ(LuaString("GetFTEditBox('mixed', 'box').name"), "box");
    EXPECT_EQ(LuaString("GetFTEditBox('mixed', 'rect')"), "nil");
    EXPECT_EQ(LuaString("GetFTEditBox('mixed', 'nothing')"), "nil");
    testsupport::LogRecorder::Instance().Take(Log::ERROR);
    EXPECT_EQ(LuaString("GetFTEditBox('absent', 'box')"), "nil");
    const std::vector<std::string> errors = testsupport::LogRecorder::Instance().Take(Log::ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Layer absent not found!");
    // The box is a Widget in Lua too.
    EXPECT_EQ(LuaString("GetFTEditBox('mixed', 'box'):isVisible()"), "true");
}

}  // namespace
