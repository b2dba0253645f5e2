// The text list: selecting by text, scrolls run by the controller manager frame by
// frame, what the scroll widgets are told and when, queries, deletions, clicks on
// lines, drawing, and the shared glow of the current line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ActiveRecorderWidget.h"
#include "Core/ControllerManager.h"
#include "Core/Log.h"
#include "GUI/TextList.h"
#include "Support/LogRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using TextListTest = testsupport::WidgetKit;
// Its own suite, so that its process has seen no "Set" before it.
using TextListGlowTest = testsupport::WidgetKit;

const char* const kFiveItems =
    "<ListBox name='list'><font normal='KitSans' active='KitSans'/>"
    "<items><item>a</item><item>b</item><item>c</item><item>d</item><item>e</item></items>"
    "</ListBox>";

std::string TextListItems(const GUI::TextList& list) {
    std::string text;
    for (const std::string& item : list.GetItems()) {
        text += (text.empty() ? "" : ",") + item;
    }
    return text;
}

std::string TextListCurrentItem(GUI::TextList& list) {
    return list.QueryState(Message("CurrentItem")).getData();
}

int TextListCurrentIndex(GUI::TextList& list) {
    return list.QueryState(Message("CurrentIndex")).getIntegerParam();
}

TEST_F(TextListTest, ElementDefaultsAndAttributes) {
    auto plain = Make<GUI::TextList>(
        "<ListBox name='l'><items><item>x</item><item/></items>"
        "<buttonScrollUp/></ListBox>");
    EXPECT_EQ(TextListItems(*plain), "x");
    EXPECT_EQ(plain->GetStep(), 52);
    EXPECT_EQ(plain->GetNumOfItems(), 3);
    EXPECT_TRUE(plain->IsFrozen());
    auto sized = Make<GUI::TextList>(
        "<ListBox width='90' step='20' numOfItems='2'><position x='5' y='6' width='7' "
        "height='8'/></ListBox>");
    EXPECT_EQ(sized->GetWidth(), 90);
    EXPECT_EQ(sized->clientRect, IRect(5, 6, 7, 8));
    EXPECT_EQ(sized->GetStep(), 20);
    EXPECT_EQ(sized->GetNumOfItems(), 2);
    EXPECT_EQ(TextListCurrentIndex(*sized), -1);
    EXPECT_EQ(TextListCurrentItem(*sized), "");
    EXPECT_EQ(sized->QueryState(Message("CurrentItem")).getPublisher(), "");
    EXPECT_EQ(plain->QueryState(Message("CurrentItem")).getPublisher(), "l");
    EXPECT_EQ(plain->QueryState(Message("Other")).getPublisher(), "");
}

TEST_F(TextListTest, SetSelectsTheItemInTheLastVisibleLine) {
    auto list = Make<GUI::TextList>(kFiveItems);
    struct Case {
        const char* text;
        int top;
        int current;
    };
    const Case cases[] = {{"e", 2, 2}, {"b", 0, 1}, {"unknown", 0, 1}, {"d", 1, 2}, {"a", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        list->AcceptMessage(Message("Set", c.text));
        EXPECT_EQ(list->GetTopIndex(), c.top);
        EXPECT_EQ(list->GetCurrentIndex(), c.current);
        EXPECT_EQ(TextListCurrentIndex(*list), c.top + c.current);
    }
    list->SelectItem("c");
    EXPECT_EQ(TextListCurrentItem(*list), "c");
    EXPECT_EQ(list->GetTopIndex(), 0);
}

// A scroll down at 1/60 s a frame: the offset and fade of every frame, top and
// current moving only at the end; scrolls meanwhile are ignored.
TEST_F(TextListTest, ScrollDownSlidesOverTheFramesThenMovesTopAndCurrent) {
    auto list = Make<GUI::TextList>(kFiveItems);
    Core::ControllerManager& controllers = Core::ControllerManager::Instance();
    list->AcceptMessage(Message("ScrollDown"));
    EXPECT_TRUE(list->IsScrolling());
    const int offsets[] = {1, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
    const int fades[] = {0, 21, 42, 63, 85, 106, 127, 148, 170, 191, 212, 233};
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        Update(1.0f / 60.0f);
        EXPECT_EQ(list->GetScrollOffset(), offsets[frame]);
        EXPECT_EQ(list->GetFadeAlpha(), fades[frame]);
        EXPECT_EQ(list->GetTopIndex(), 0);
        EXPECT_EQ(list->GetCurrentIndex(), 0);
        EXPECT_TRUE(list->IsScrolling());
        if (frame == 5) {
            list->AcceptMessage(Message("ScrollDown"));
            list->AcceptMessage(Message("ScrollUp"));
            EXPECT_EQ(controllers.PendingCount(), 0u);
        }
    }
    Update(1.0f / 60.0f);
    EXPECT_FALSE(list->IsScrolling());
    EXPECT_EQ(list->GetScrollOffset(), 0);
    EXPECT_EQ(list->GetTopIndex(), 1);
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    // The current item is above the visible lines and still answers.
    EXPECT_EQ(TextListCurrentItem(*list), "a");
    EXPECT_EQ(TextListCurrentIndex(*list), 0);
    EXPECT_EQ(controllers.ActiveCount(), 0u);

    // Down to the end: the third scroll is refused.
    list->AcceptMessage(Message("ScrollDown"));
    Frames(14, 1.0f / 60.0f);
    EXPECT_EQ(list->GetTopIndex(), 2);
    list->AcceptMessage(Message("ScrollDown"));
    EXPECT_FALSE(list->IsScrolling());
    EXPECT_EQ(controllers.PendingCount(), 0u);
}

TEST_F(TextListTest, ScrollUpRaisesCurrentAtOnceAndLowersTopAtTheEnd) {
    auto list = Make<GUI::TextList>(kFiveItems);
    list->AcceptMessage(Message("Set", "e"));
    Update(1.0f / 60.0f);
    ASSERT_EQ(list->GetTopIndex(), 2);
    list->AcceptMessage(Message("ScrollUp"));
    EXPECT_EQ(list->GetCurrentIndex(), 3);
    EXPECT_EQ(list->GetTopIndex(), 2);
    EXPECT_EQ(TextListCurrentItem(*list), "");
    const int offsets[] = {-1, -4, -8, -13};
    for (int frame = 0; frame < 4; ++frame) {
        Update(1.0f / 60.0f);
        EXPECT_EQ(list->GetScrollOffset(), offsets[frame]);
    }
    for (int frame = 4; frame < 13; ++frame) {
        Update(1.0f / 60.0f);
    }
    EXPECT_FALSE(list->IsScrolling());
    EXPECT_EQ(list->GetTopIndex(), 1);
    EXPECT_EQ(list->GetCurrentIndex(), 3);
    EXPECT_EQ(TextListCurrentItem(*list), "e");
}

// A list released or emptied while it scrolls: the scroll holds the list until it
// ends, and a list cleared during a scroll up keeps its top at 0.
TEST_F(TextListTest, ScrollsOutliveTheirListsOwnerAndAClear) {
    UseKitFont();
    auto released = Make<GUI::TextList>(kFiveItems);
    released->AcceptMessage(Message("ScrollDown"));
    GUI::TextList* watched = released.get();
    released.reset();
    Update(1.0f / 60.0f);
    EXPECT_EQ(watched->GetScrollOffset(), 1);
    Frames(13, 1.0f / 60.0f);
    EXPECT_EQ(Core::ControllerManager::Instance().ActiveCount(), 0u);

    auto list = Make<GUI::TextList>(kFiveItems);
    list->AcceptMessage(Message("Set", "e"));
    list->AcceptMessage(Message("ScrollUp"));
    Update(1.0f / 60.0f);
    list->AcceptMessage(Message("Clear"));
    DrawWidgets({list.get()});
    Frames(13, 1.0f / 60.0f);
    EXPECT_FALSE(list->IsScrolling());
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_EQ(TextListCurrentIndex(*list), -1);
    EXPECT_EQ(TextListCurrentItem(*list), "");
    list->AcceptMessage(Message("Add", "z"));
    DrawWidgets({list.get()});
    EXPECT_GT(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
}

// The scroll widgets hear "Active" from "Add", "Set", "Delete", accepted scrolls
// and finished scrolls; refused scrolls, "Clear", "UpdateCurrentItem" and
// "DeleteFromIndex" tell them nothing.
TEST_F(TextListTest, ScrollWidgetsAreToldWhatTheListCanDo) {
    UseKitFont();
    testsupport::ActiveRecorderWidget::Register();
    Layer* layer = ShowLayer(
        "<Layer name='menu'><Controls><ActiveRecorder name='up'/><ActiveRecorder name='down'/>"
        "<ListBox name='list'><font normal='KitSans' active='KitSans'/>"
        "<items><item>a</item><item>b</item><item>c</item></items>"
        "<buttonScrollUp>up</buttonScrollUp><buttonScrollDown>down</buttonScrollDown>"
        "</ListBox></Controls></Layer>");
    ASSERT_NE(layer, nullptr);
    auto* list = dynamic_cast<GUI::TextList*>(layer->getWidget("list"));
    auto* up = dynamic_cast<testsupport::ActiveRecorderWidget*>(layer->getWidget("up"));
    auto* down = dynamic_cast<testsupport::ActiveRecorderWidget*>(layer->getWidget("down"));
    ASSERT_TRUE(list && up && down);
    auto heard = [&]() {
        const std::string text = down->Text() + "/" + up->Text();
        down->actives.clear();
        up->actives.clear();
        return text;
    };
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    log.Take(Log::WARN);

    struct Step {
        Message message;
        const char* heard;  // down's parameters, then up's
    };
    const Step steps[] = {
        {Message("ScrollDown"), "/"},         {Message("ScrollUp"), "/"},
        {Message("Add", "d"), "1/0"},         {Message("ScrollDown"), "1/0"},
        {Message("UpdateButtons"), "0/1"},    {Message("UpdateCurrentItem", "A"), "/"},
        {Message("DeleteFromIndex", 3), "/"}, {Message("Add", "d"), "1/0"},
        {Message("Set", "nothing"), "1/0"},   {Message("Delete", "nothing"), "1/0"},
        {Message("Delete", "b"), "0/0"},      {Message("Clear"), "/"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.message.ToString());
        list->AcceptMessage(step.message);
        EXPECT_EQ(heard(), step.heard);
        if (step.message.is("ScrollDown") && list->IsScrolling()) {
            // The end of the scroll tells them again.
            Frames(12, 1.0f / 60.0f);
            EXPECT_EQ(heard(), "/");
            Frame(1.0f / 60.0f);
            EXPECT_EQ(list->GetTopIndex(), 1);
            EXPECT_EQ(heard(), "0/1");
        }
    }
    EXPECT_EQ(TextListItems(*list), "");
    EXPECT_TRUE(log.Take(Log::WARN).empty());

    // A scroll widget missing from the layer is skipped with a warning.
    auto orphan = Make<GUI::TextList>(
        "<ListBox><buttonScrollDown>gone</buttonScrollDown><buttonScrollUp>up</buttonScrollUp>"
        "</ListBox>");
    orphan->SetLayerName("menu");
    orphan->AcceptMessage(Message("UpdateButtons"));
    EXPECT_EQ(heard(), "/0");
    EXPECT_EQ(log.Take(Log::WARN).size(), 1u);
}

TEST_F(TextListTest, EditsByMessage) {
    auto list = Make<GUI::TextList>(kFiveItems);
    testsupport::LogRecorder& log = testsupport::LogRecorder::Instance();
    log.Take(Log::WARN);
    list->AcceptMessage(Message("Set", "b"));
    list->AcceptMessage(Message("UpdateCurrentItem", "B"));
    EXPECT_EQ(TextListItems(*list), "a,B,c,d,e");

    // The item that followed the removed one becomes current.
    list->AcceptMessage(Message("DeleteFromIndex", 1));
    EXPECT_EQ(TextListItems(*list), "a,c,d,e");
    EXPECT_EQ(TextListCurrentItem(*list), "c");
    // Removing the last item selects the new last one.
    list->AcceptMessage(Message("DeleteFromIndex", 3));
    EXPECT_EQ(TextListItems(*list), "a,c,d");
    EXPECT_EQ(TextListCurrentItem(*list), "d");
    EXPECT_TRUE(log.Take(Log::WARN).empty());

    // Indices that name no item change nothing and warn.
    list->AcceptMessage(Message("DeleteFromIndex", 3));
    list->AcceptMessage(Message("DeleteFromIndex", -1));
    EXPECT_EQ(TextListItems(*list), "a,c,d");
    EXPECT_EQ(log.Take(Log::WARN).size(), 2u);
    list->AcceptMessage(Message("Clear"));
    EXPECT_EQ(TextListCurrentIndex(*list), -1);
    list->AcceptMessage(Message("UpdateCurrentItem", "lost"));
    list->AcceptMessage(Message("DeleteFromIndex", 0));
    EXPECT_EQ(TextListItems(*list), "");
    EXPECT_EQ(log.Take(Log::WARN).size(), 2u);

    // "Delete" of a shared text removes the first; the selection goes to the first
    // item with the text of the one that followed.
    for (const char* item : {"x", "a", "b", "a", "b"}) {
        list->AcceptMessage(Message("Add", item));
    }
    list->AcceptMessage(Message("Delete", "b"));
    EXPECT_EQ(TextListItems(*list), "x,a,a,b");
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    list->AcceptMessage(Message("Delete", "x"));
    list->AcceptMessage(Message("Delete", "a"));
    list->AcceptMessage(Message("Delete", "a"));
    list->AcceptMessage(Message("Delete", "b"));
    EXPECT_EQ(TextListItems(*list), "");
    EXPECT_EQ(TextListCurrentIndex(*list), -1);
}

// Lines are step pixels apart downwards from the position, width wide and centred
// on it, step - 1 high.
TEST_F(TextListTest, ClickOnAVisibleLineMakesItCurrent) {
    auto list = Make<GUI::TextList>(
        "<ListBox width='100' step='20' numOfItems='3'><position x='64' y='90'/>"
        "<items><item>a</item><item>b</item></items></ListBox>");
    struct Case {
        IPoint point;
        bool taken;
        int current;
    };
    const Case cases[] = {
        {IPoint(20, 95), true, 0},   {IPoint(14, 70), true, 1},   {IPoint(113, 88), true, 1},
        {IPoint(20, 55), false, 1},  {IPoint(20, 69), false, 1},  {IPoint(13, 95), false, 1},
        {IPoint(114, 95), false, 1}, {IPoint(20, 109), false, 1}, {IPoint(20, 90), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(list->MouseDown(c.point), c.taken);
        EXPECT_EQ(list->GetCurrentIndex(), c.current);
    }
}

// The rows of a scene that hold ink, as [first, last] bands from the bottom.
std::vector<std::pair<int, int>> TextListInkBands(int width, int height) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < height; ++y) {
        if (testsupport::WidgetKit::CountInk(IRect(0, y, width, 1)) == 0) {
            continue;
        }
        if (!bands.empty() && bands.back().second == y - 1) {
            bands.back().second = y;
        } else {
            bands.emplace_back(y, y);
        }
    }
    return bands;
}

// Three lines step pixels apart, centred on the position; mid-scroll a fourth
// enters below and every line has moved up by the offset.
TEST_F(TextListTest, DrawsTheVisibleLinesAndSlidesThem) {
    UseKitFont();
    auto list = Make<GUI::TextList>(
        "<ListBox step='30' numOfItems='3'><position x='64' y='90'/>"
        "<font normal='KitSans' active='KitSans'/><items><item>H</item><item>H</item>"
        "<item>H</item><item>H</item></items></ListBox>");
    DrawWidgets({list.get()});
    std::vector<std::pair<int, int>> bands = TextListInkBands(kScreenWidth, kScreenHeight);
    ASSERT_EQ(bands.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(bands[2 - i].first, 90 - 30 * i - 2);
        EXPECT_LE(bands[2 - i].second, 90 - 30 * i + 16);
    }
    // Centred on x 64.
    EXPECT_GT(CountInk(IRect(56, 0, 8, kScreenHeight)), 0);
    EXPECT_EQ(CountInk(IRect(0, 0, 54, kScreenHeight)), 0);
    EXPECT_EQ(CountInk(IRect(74, 0, 54, kScreenHeight)), 0);

    list->AcceptMessage(Message("ScrollDown"));
    Update(1.0f / 60.0f);
    Frames(6, 1.0f / 60.0f);
    ASSERT_EQ(list->GetScrollOffset(), 15);
    DrawWidgets({list.get()});
    bands = TextListInkBands(kScreenWidth, kScreenHeight);
    ASSERT_EQ(bands.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(bands[3 - i].first, 90 + 15 - 30 * i - 2);
        EXPECT_LE(bands[3 - i].second, 90 + 15 - 30 * i + 16);
    }
}

TEST_F(TextListGlowTest, NoGlowBeforeTheFirstSetThenItRisesInOneOverOnePointFourSeconds) {
    if (GUI::TextList::ActiveItemController()) {
        GTEST_SKIP() << "needs a process that has sent no \"Set\" to a list";
    }
    UseKitFont();
    auto list = Make<GUI::TextList>(
        "<ListBox step='30' numOfItems='1'><position x='64' y='60'/>"
        "<font normal='KitSans' active='KitSans'/><items><item>HHH</item></items></ListBox>");
    // Colour pushed twice (the tree's and the list's own): grey 128 prints at 64.
    list->setColor(Color(128, 128, 128, 255));
    auto brightest = [&]() {
        DrawWidgets({list.get()});
        int best = 0;
        for (int y = 55; y < 85; ++y) {
            for (int x = 40; x < 90; ++x) {
                best = std::max(best, static_cast<int>(Pixel(x, y).red));
            }
        }
        return best;
    };
    EXPECT_NEAR(brightest(), 64, 3);
    Frames(10);
    EXPECT_NEAR(brightest(), 64, 3);

    list->AcceptMessage(Message("Set", "HHH"));
    const boost::intrusive_ptr<GUI::ActiveTextListItemController> glow =
        GUI::TextList::ActiveItemController();
    ASSERT_TRUE(glow);
    Update(0.0f);
    EXPECT_EQ(glow->GetAlpha(), 0);
    EXPECT_NEAR(brightest(), 64, 3);

    // Rising over 1/1.4 s: never falling, half way at half the time.
    int previous = 0;
    const float step = 1.0f / 1.4f / 40.0f;
    for (int i = 1; i <= 39; ++i) {
        Update(step);
        EXPECT_GE(glow->GetAlpha(), previous);
        previous = glow->GetAlpha();
        if (i == 20) {
            EXPECT_NEAR(glow->GetAlpha(), 127, 1);
            EXPECT_NEAR(brightest(), 96, 4);
        }
    }
    Update(step);
    EXPECT_GE(glow->GetAlpha(), 254);
    EXPECT_NEAR(brightest(), 128, 4);
    // Then it falls back.
    Update(step * 10.0f);
    EXPECT_LT(glow->GetAlpha(), 254);

    // A second list glows from the same controller; a second "Set" makes no other.
    auto other = Make<GUI::TextList>(kFiveItems);
    other->AcceptMessage(Message("Set", "c"));
    EXPECT_EQ(GUI::TextList::ActiveItemController(), glow);
}

}  // namespace
