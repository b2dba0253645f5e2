// The input state: window-to-screen conversion, buttons, wheel steps and keys as the
// receiver sees them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/InputState.h"

namespace {

// Each call is turned into a string such as "down 0,0", so a test can compare the whole sequence
// of calls, in order, with one vector.
class RecordingReceiver : public Core::InputReceiver {
public:
    std::vector<std::string> calls;

    void MouseDown(const IPoint& p) override { Add("down", p.x, p.y); }
    void MouseUp(const IPoint& p) override { Add("up", p.x, p.y); }
    void MouseMove(const IPoint& p) override { Add("move", p.x, p.y); }
    void MouseWheel(int step) override { calls.push_back("wheel " + std::to_string(step)); }
    void KeyPress(int code) override { calls.push_back("key " + std::to_string(code)); }
    void MouseCancel() override { calls.push_back("cancel"); }
    void Deactivate() override { calls.push_back("deactivate"); }

private:
    void Add(const char* what, int x, int y) {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

// The window point is mapped into the viewport and scaled to the 1024x768 screen, with y flipped
// so that 0 is the bottom row. For the pillarbox, x 800 gives (800-200)*1024/1200 = 512, and y 450
// gives 767 - 450*768/900 = 383. Points in the bars are not clamped: x 100 gives -100*1024/1200 =
// -85.3, truncated to -85. An empty viewport yields 0,0.
TEST(InputState, WindowToScreenTable) {
    struct Case {
        const char* name;
        FRect viewport;
        int x, y;
        int screenX, screenY;
    };
    // 1024x768 logical screen in a 1024x1024 back buffer (letterbox: bars above and
    // below) and in a 1600x900 one (pillarbox: bars left and right).
    const FRect letterbox(0, 1024, 128, 896);
    const FRect pillarbox(200, 1400, 0, 900);
    const Case cases[] = {
        {"same size, y turns up", FRect(0, 1024, 0, 768), 10, 20, 10, 747},
        {"letterbox: last row is y 0", letterbox, 0, 895, 0, 0},
        {"letterbox: first row just below H", letterbox, 1023, 128, 1023, 767},
        {"letterbox: top bar is above H", letterbox, 512, 10, 512, 885},
        {"letterbox: bottom bar is below 0", letterbox, 512, 1000, 512, -105},
        {"pillarbox: bottom-left corner", pillarbox, 200, 899, 0, 0},
        {"pillarbox: top-right corner", pillarbox, 1399, 0, 1023, 767},
        {"pillarbox: left bar is left of 0", pillarbox, 100, 450, -85, 383},
        {"pillarbox: middle", pillarbox, 800, 450, 512, 383},
        {"pillarbox: right bar is right of W", pillarbox, 1500, 450, 1109, 383},
        {"no viewport yet", FRect(0, 0, 0, 0), 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IPoint p = InputState::WindowToScreen(c.x, c.y, c.viewport, 1024, 768);
        EXPECT_EQ(p.x, c.screenX);
        EXPECT_EQ(p.y, c.screenY);
    }
}

// Wheel units add up in one signed total, and each full 120 sends one step of ±1. So 60 then 60
// sends "wheel 1", and -240 sends two steps of -1.
TEST(InputState, WheelSendsOneStepPer120Units) {
    InputState input;
    RecordingReceiver receiver;
    input.SetReceiver(&receiver);
    input.Wheel(60);
    EXPECT_TRUE(receiver.calls.empty());
    input.Wheel(60);
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"wheel 1"}));
    receiver.calls.clear();
    input.Wheel(-240);
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"wheel -1", "wheel -1"}));
    receiver.calls.clear();
    // Leftovers of both signs cancel out before a step is paid.
    input.Wheel(-100);
    input.Wheel(100);
    input.Wheel(119);
    EXPECT_TRUE(receiver.calls.empty());
}

// Both buttons report "down" at the current position, 0,0 here since no move was made. A press or
// release that does not change a button's state sends nothing.
TEST(InputState, BothButtonsPressTheSameWayAndReleaseAllCancels) {
    InputState input;
    RecordingReceiver receiver;
    input.SetReceiver(&receiver);
    input.RightDown();
    input.LeftDown();
    input.LeftDown();  // already down
    EXPECT_TRUE(input.IsRightButtonDown());
    EXPECT_TRUE(input.IsLeftButtonDown());
    input.RightUp();
    input.RightUp();  // already up
    // ReleaseAll sends one "cancel" and clears the left button, so the LeftUp after it sends no
    // "up".
    input.ReleaseAll();
    input.LeftUp();  // released by ReleaseAll
    EXPECT_FALSE(input.IsLeftButtonDown());
    EXPECT_EQ(receiver.calls,
              std::vector<std::string>({"down 0,0", "down 0,0", "up 0,0", "cancel"}));
}

TEST(InputState, KeysAndCharactersReachTheReceiverAsSignedCodes) {
    InputState input;
    RecordingReceiver receiver;
    input.SetReceiver(&receiver);
    // Codes pass to KeyPress unchanged with their sign, so -0x41 arrives as -65.
    input.OnKeyOrChar(-0x41);
    input.OnKeyOrChar(0xE9);
    input.Deactivate();
    EXPECT_EQ(receiver.calls, std::vector<std::string>({"key -65", "key 233", "deactivate"}));

    input.SetKeyDown(0x41, true);
    // Codes outside the key table, such as 300 or -1, are ignored by SetKeyDown and read as not
    // down.
    input.SetKeyDown(300, true);  // no such key: ignored
    input.SetKeyDown(-1, true);
    EXPECT_TRUE(input.IsKeyDown(0x41));
    EXPECT_FALSE(input.IsKeyDown(300));
    input.SetKeyDown(0x41, false);
    EXPECT_FALSE(input.IsKeyDown(0x41));
}

}  // namespace
