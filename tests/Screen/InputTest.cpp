// Input routing through the screen: the walk down the stack, input-transparent
// layers, the lock, the debug layer, MouseCancel, layer accessibility, the
// inactivity time and message routing to layers.
#include <string>
#include <vector>

#include "Core/Message.h"
#include "Core/WidgetFactory.h"
#include "GUI/Widget.h"
#include "ScreenFixture.h"
#include "Support/ReportRecorder.h"
#include "Utils/utils.h"

namespace screentest {
namespace {

// A function-local static shared by every probe. SetUp and Show clear it, so each expectation sees
// only the events since then.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

// Joins the entries with single spaces in arrival order, giving strings such as "top:down
// dbg:down".
std::string HeardText() {
    std::string s;
    for (const std::string& h : Heard()) {
        s += (s.empty() ? "" : " ") + h;
    }
    return s;
}

// A widget over the whole screen that records which layer got which event; with
// static="1" it refuses presses.
class InputProbe : public GUI::Widget {
public:
    explicit InputProbe(rapidxml::xml_node<char>* elem) : GUI::Widget("input", elem) {}
    // Records the press, then leaves it to the base widget to decide whether the press is taken;
    // the static attribute governs that decision.
    bool MouseDownTree(const IPoint& p) override {
        Hear("down");
        return GUI::Widget::MouseDownTree(p);
    }
    void MouseUpTree(const IPoint& p) override {
        Hear("up");
        GUI::Widget::MouseUpTree(p);
    }
    void MouseMoveTree(const IPoint& p) override {
        Hear("move");
        GUI::Widget::MouseMoveTree(p);
    }
    // Wheel, deactivate and cancel are only recorded, not passed to the base widget.
    void MouseWheelTree(int) override { Hear("wheel"); }
    void DeactivateTree() override { Hear("deactivate"); }
    void MouseCancel() override { Hear("cancel"); }
    // Only messages whose publisher is "KeyPress" are recorded as "key"; all others are ignored.
    void AcceptMessage(const Message& message) override {
        if (message.getPublisher() == "KeyPress") {
            Hear("key");
        }
    }

private:
    // Prefixing the layer name lets the recorded order show which layers an event reached.
    void Hear(const std::string& what) { Heard().push_back(GetLayerName() + ":" + what); }
};

GUI::Widget* CreateInputProbe(rapidxml::xml_node<char>* elem) {
    return new InputProbe(elem);
}

class ScreenInputTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Registers the probe type before any layer list naming InputProbe is loaded.
        RegisterWidgetType("InputProbe", &CreateInputProbe);
        Heard().clear();
    }

    // Loads "below", "top" and "dbg", each with one probe over the whole screen,
    // and shows below and top with dbg as the debug layer.
    void Show(bool topTransparent, bool topTakesPress) {
        // Every probe covers the full 800 by 600 area, so the point used by Send hits each layer's
        // probe.
        const std::string probe =
            "<Controls><InputProbe><position x='0' y='0' width='800' height='600'/>"
            "</InputProbe></Controls>";
        // When topTakesPress is false the top probe gets static='1' and refuses presses.
        const std::string topProbe =
            std::string("<Controls><InputProbe static='") + (topTakesPress ? "0" : "1") +
            "'><position x='0' y='0' width='800' height='600'/></InputProbe></Controls>";
        // Each call writes a new file, numbered by the static lists_, which SetUp never resets, so
        // no two calls in one run share a file name.
        WriteFile("input/layers" + std::to_string(++lists_) + ".xml",
                  "<Layers><Layer name='below'>" + probe +
                      "</Layer><Layer name='top' "
                      "inputTransparent='" +
                      (topTransparent ? "true" : "false") + "'>" + topProbe +
                      "</Layer><Layer name='dbg'>" + probe + "</Layer></Layers>");
        gui.LoadLayers("input/layers" + std::to_string(lists_) + ".xml");
        // 'below' is pushed first, so 'top' is the top of the stack and the first layer an event
        // reaches.
        screen.pushLayer("below");
        screen.pushLayer("top");
        screen.setDebugLayer("dbg");
        Heard().clear();
    }

    static int lists_;
};

int ScreenInputTest::lists_ = 0;

enum class Kind { Down, Up, Move, Wheel, Key, Deactivate, Cancel };

void Send(Core::ScreenImpl& screen, Kind kind) {
    // (400, 300) is the centre of the probes' 800 by 600 area.
    const IPoint p(400, 300);
    switch (kind) {
        case Kind::Down:
            screen.MouseDown(p);
            break;
        case Kind::Up:
            screen.MouseUp(p);
            break;
        case Kind::Move:
            screen.MouseMove(p);
            break;
        case Kind::Wheel:
            screen.MouseWheel(1);
            break;
        case Kind::Key:
            screen.KeyPress(-65);
            break;
        case Kind::Deactivate:
            screen.Deactivate();
            break;
        case Kind::Cancel:
            screen.MouseCancel();
            break;
    }
}

// Each case gives top's transparency, whether top's probe takes presses, the lock, the event, and
// the expected order in which layers heard it.
TEST_F(ScreenInputTest, EventsWalkTheStackByTransparencyPressAndLock) {
    struct Case {
        bool transparent;
        bool takes;
        bool locked;
        Kind kind;
        const char* heard;
    };
    const Case cases[] = {
        // An opaque top layer ends every walk, whether or not it takes the event.
        {false, false, false, Kind::Down, "top:down dbg:down"},
        {false, true, false, Kind::Down, "top:down dbg:down"},
        {false, false, false, Kind::Up, "top:up dbg:up"},
        {false, false, false, Kind::Move, "top:move dbg:move"},
        {false, false, false, Kind::Wheel, "top:wheel dbg:wheel"},
        {false, false, false, Kind::Key, "top:key dbg:key"},
        {false, false, false, Kind::Deactivate, "top:deactivate dbg:deactivate"},
        {false, false, false, Kind::Cancel, "top:cancel below:cancel dbg:cancel"},
        // A transparent top layer lets everything through unless a widget takes the
        // press; the debug layer gets the press either way.
        {true, false, false, Kind::Down, "top:down below:down dbg:down"},
        {true, true, false, Kind::Down, "top:down dbg:down"},
        {true, true, false, Kind::Up, "top:up below:up dbg:up"},
        {true, false, false, Kind::Move, "top:move below:move dbg:move"},
        {true, false, false, Kind::Wheel, "top:wheel below:wheel dbg:wheel"},
        {true, false, false, Kind::Key, "top:key below:key dbg:key"},
        {true, false, false, Kind::Deactivate, "top:deactivate below:deactivate dbg:deactivate"},
        {true, false, false, Kind::Cancel, "top:cancel below:cancel dbg:cancel"},
        // Locked: presses, wheel, keys and deactivation reach the debug layer only;
        // releases, moves and cancels still reach the stack.
        {true, false, true, Kind::Down, "dbg:down"},
        {false, true, true, Kind::Down, "dbg:down"},
        {true, false, true, Kind::Wheel, "dbg:wheel"},
        {true, false, true, Kind::Key, "dbg:key"},
        {true, false, true, Kind::Deactivate, "dbg:deactivate"},
        {true, false, true, Kind::Up, "top:up below:up dbg:up"},
        {false, false, true, Kind::Move, "top:move dbg:move"},
        {false, false, true, Kind::Cancel, "top:cancel below:cancel dbg:cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("transparent ") + (c.transparent ? "1" : "0") + " takes " +
                     (c.takes ? "1" : "0") + " locked " + (c.locked ? "1" : "0") + " kind " +
                     std::to_string(static_cast<int>(c.kind)));
        // Rebuilding the fixture for each case keeps a lock or layers from one case out of the
        // next.
        TearDown();
        SetUp();
        Show(c.transparent, c.takes);
        if (c.locked) {
            screen.Lock();
        }
        Send(screen, c.kind);
        EXPECT_EQ(HeardText(), c.heard);
    }
}

TEST_F(ScreenInputTest, ARunningTransitionHoldsPressesBackButNotReleases) {
    Show(true, false);
    LoadLayers({"next"});
    // Appending with FADE starts a transition that locks the screen. The press and key then reach
    // only 'dbg', while the release still walks the stack.
    screen.appendLayer(L("next"), "", Core::ScreenImpl::FADE);
    ASSERT_TRUE(screen.isLocked());
    screen.MouseDown(IPoint(10, 10));
    screen.KeyPress(65);
    screen.MouseUp(IPoint(10, 10));
    EXPECT_EQ(HeardText(), "dbg:down dbg:key top:up below:up dbg:up");
    // During the transition 'top' is not accessible, but 'dbg' still is.
    EXPECT_FALSE(screen.isLayerAccessible("top"));
    EXPECT_TRUE(screen.isLayerAccessible("dbg"));

    // Updates in 0.1 s steps until no transition is left.
    while (!screen.GetTransitions().empty()) {
        screen.Update(0.1f);
    }
    Heard().clear();
    // The arrived layer is opaque and has no widget: it ends the walk.
    screen.MouseDown(IPoint(10, 10));
    EXPECT_EQ(HeardText(), "dbg:down");
}

TEST_F(ScreenInputTest, UnlockLetsPressesThroughAgain) {
    Show(false, true);
    screen.Lock();
    screen.MouseDown(IPoint(1, 1));
    screen.Unlock();
    screen.MouseDown(IPoint(1, 1));
    // While locked, the press reaches only dbg. After Unlock it reaches the opaque top layer,
    // which ends the walk, and then dbg.
    EXPECT_EQ(HeardText(), "dbg:down top:down dbg:down");
}

TEST_F(ScreenInputTest, AccessibilityFollowsTransparency) {
    Show(true, false);
    EXPECT_TRUE(screen.isLayerAccessible("top"));
    EXPECT_TRUE(screen.isLayerAccessible("below"));
    // The opaque bottom layer ends the walk before it passes the bottom.
    EXPECT_FALSE(screen.isLayerAccessible("dbg"));
    // A null layer is never accessible.
    EXPECT_FALSE(screen.isLayerAccessible(static_cast<Layer*>(nullptr)));
    LoadLayers({"cover", "off"});
    screen.pushLayer("cover");
    // The opaque 'cover' pushed on top hides 'top'.
    EXPECT_FALSE(screen.isLayerAccessible("top"));
    EXPECT_TRUE(screen.isLayerAccessible("cover"));
    EXPECT_FALSE(screen.isLayerAccessible("off"));  // loaded, not shown
    screen.Lock();
    // Locking makes stack layers inaccessible, while 'dbg' stays accessible.
    EXPECT_FALSE(screen.isLayerAccessible("cover"));
    EXPECT_TRUE(screen.isLayerAccessible("dbg"));
    screen.Unlock();
}

TEST_F(ScreenInputTest, InputResetsTheInactivityTimeEvenWhileLocked) {
    Show(false, false);
    // Starting from zero, each pair of 0.25 s updates reads exactly 0.5.
    screen.ResetInactivityTime(0.0f);
    const std::vector<Kind> resetting = {Kind::Down, Kind::Up, Kind::Move, Kind::Wheel, Kind::Key};
    for (Kind kind : resetting) {
        screen.Update(0.25f);
        screen.Update(0.25f);
        EXPECT_FLOAT_EQ(screen.GetInactivityTime(), 0.5f);
        screen.Lock();
        // Each of these five inputs resets the time to 0 even though the screen is locked.
        Send(screen, kind);
        screen.Unlock();
        EXPECT_EQ(screen.GetInactivityTime(), 0.0f);
    }
    screen.Update(0.25f);
    // Deactivate, MouseCancel and a message do not reset the time, so the 0.25 from the update
    // before them remains.
    screen.Deactivate();
    screen.MouseCancel();
    screen.ProcessMessage(Message("x"));
    EXPECT_FLOAT_EQ(screen.GetInactivityTime(), 0.25f);
    // ResetInactivityTime sets the time to its argument, not only to zero.
    screen.ResetInactivityTime(3.0f);
    EXPECT_FLOAT_EQ(screen.GetInactivityTime(), 3.0f);
}

TEST_F(ScreenInputTest, MessagesGoToTheTargetOrTheTopLayerAndAlwaysToTheDebugLayer) {
    LoadLayers({"A", "B", "D"});
    screen.pushLayer("A");
    screen.pushLayer("B");
    screen.setDebugLayer("D");
    ClearEvents();

    Message targeted("Click", "to-a");
    targeted.setTargetLayer("A");
    // The targeted message goes to 'A' and then 'D'. The untargeted one goes to the top layer 'B'
    // and then 'D', so the debug layer gets both.
    screen.ProcessMessage(targeted);
    screen.ProcessMessage(Message("Click", "untargeted"));
    EXPECT_EQ(Events(), "A:to-a D:to-a B:untargeted D:untargeted");

    ClearEvents();
    {
        testsupport::ReportRecorder rec;
        Message lost("Click", "lost");
        lost.setTargetLayer("nowhere");
        // A target naming no loaded layer raises the report "targetLayer != NULL", yet the message
        // still reaches the debug layer.
        screen.ProcessMessage(lost);
        EXPECT_TRUE(rec.HasMessage("targetLayer != NULL"));
    }
    EXPECT_EQ(Events(), "D:lost");

    // An empty stack and no debug layer: the message goes nowhere.
    ClearEvents();
    screen.setDebugLayer(static_cast<Layer*>(nullptr));
    // With no debug layer and an empty stack, nothing receives the message.
    screen.Clear();
    ClearEvents();
    screen.ProcessMessage(Message("Click", "nowhere"));
    EXPECT_EQ(Events(), "");
}

}  // namespace
}  // namespace screentest
