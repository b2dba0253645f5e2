// The widget base: reading the base element, positions, the hit test, the default
// press and drag, and the order and reach of the tree forms.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Core/ResourceManager.h"
#include "GUI/Widget.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "Support/ReportRecorder.h"

namespace {

// Parses a document that stays alive with the element handed out.
class XmlDoc {
public:
    // Copies the text into a writable buffer that ends in a NUL. rapidxml parses in place and
    // needs that terminator, and the returned nodes point into text_, so the buffer must live as
    // long as this object.
    explicit XmlDoc(const std::string& text) : text_(text.begin(), text.end()) {
        text_.push_back('\0');
        doc_.parse<0>(text_.data());
    }
    rapidxml::xml_node<char>* Root() { return doc_.first_node(); }

private:
    // Declared before doc_, so it is destroyed after doc_ and still exists while any node from
    // Root() is in use.
    std::vector<char> text_;
    rapidxml::xml_document<char> doc_;
};

// The logical screen the drag limits read; restored after each test.
class WidgetTest : public testing::Test {
protected:
    // Tests compare against a fixed logical screen of 800 by 600. For example, a 100 by 50 widget
    // whose centre stops on the right edge gets x = 800 - 50 = 750.
    void SetUp() override {
        oldWidth_ = Render::device->GetWidth();
        oldHeight_ = Render::device->GetHeight();
        Render::device->SetScreenSize(800, 600);
    }
    // Puts back the size found in SetUp, so later tests see the device as it was before.
    void TearDown() override { Render::device->SetScreenSize(oldWidth_, oldHeight_); }

    int oldWidth_ = 0;
    int oldHeight_ = 0;
};

// Records each call of the plain operations into a shared log, as "name:op".
class Probe : public GUI::Widget {
public:
    // The rect is 10 by 10 at the origin. By default the probe refuses presses, so a tree walk
    // passes by it.
    Probe(const std::string& name, std::vector<std::string>& log, bool takesPress = false)
        : GUI::Widget(name), log_(log), takesPress_(takesPress) {
        setClientRect(IRect(0, 0, 10, 10));
    }
    // The return value tells the tree walk whether this widget took the press. A true value ends
    // the walk there.
    bool MouseDown(const IPoint& p) override {
        log_.push_back(name + ":down(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
        return takesPress_;
    }
    void MouseUp(const IPoint& p) override {
        log_.push_back(name + ":up(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")");
    }
    void MouseMove(const IPoint&) override { log_.push_back(name + ":move"); }
    void MouseWheel(int steps) override { log_.push_back(name + ":wheel" + std::to_string(steps)); }
    void Deactivate() override { log_.push_back(name + ":deactivate"); }
    void Draw() override { log_.push_back(name + ":draw"); }
    void Update(float) override { log_.push_back(name + ":update"); }

private:
    // Only a reference, so the vector must outlive the probe. In TreeTest, log_ is declared before
    // root_ and so is destroyed after the tree.
    std::vector<std::string>& log_;
    bool takesPress_;
};

// Joins with single spaces and no trailing space. {"a", "b"} gives "a b", and an empty vector
// gives "".
std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) {
        s += (s.empty() ? "" : " ") + e;
    }
    return s;
}

// The boolean attributes accept "yes", "1" and "false" here. Two position elements test which one
// is applied.
TEST_F(WidgetTest, ReadsBaseElement) {
    XmlDoc doc(
        "<W freeze='yes' static='1' visible='false'>"
        "<position x='5' y='-7' width='30' height='20'/><position x='10' y='20' width='40'/>"
        "</W>");
    GUI::Widget w("a", doc.Root());
    EXPECT_TRUE(w.IsFrozen());
    EXPECT_TRUE(w.IsStatic());
    EXPECT_FALSE(w.isVisible());
    // The later "position" wins; its missing height keeps the rect's earlier one.
    EXPECT_EQ(w.position, IPoint(10, 20));
    EXPECT_EQ(w.initPosition, IPoint(10, 20));
    EXPECT_EQ(w.clientRect, IRect(10, 20, 40, 20));
    EXPECT_EQ(w.GetWidth(), 40);
    EXPECT_EQ(w.GetHeight(), 20);

    // freeze='no' reads as false, a missing visible defaults to shown, and no position element
    // leaves the rect empty.
    XmlDoc bare("<W freeze='no'/>");
    GUI::Widget plain("", bare.Root());
    EXPECT_FALSE(plain.IsFrozen());
    EXPECT_TRUE(plain.isVisible());
    EXPECT_EQ(plain.clientRect, IRect());
    EXPECT_FALSE(plain.HitTest(IPoint(0, 0)));  // an empty rect is never hit
    // The base widget answers a query with a message whose publisher is empty.
    EXPECT_EQ(plain.QueryState(Message("anything")).getPublisher(), "");
}

// Hits are half-open: x <= p.x < x + w and y <= p.y < y + h. The inset shrinks every side, so
// inset 5 on (10, 20, 30, 40) accepts x in [15, 35) and y in [25, 55).
TEST_F(WidgetTest, HitTestWithInset) {
    struct Case {
        IRect rect;
        int inset;
        IPoint p;
        bool hit;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 0, {10, 20}, true},   // lower-left corner is inside
        {{10, 20, 30, 40}, 0, {39, 59}, true},   // last pixel inside
        {{10, 20, 30, 40}, 0, {40, 30}, false},  // right edge is outside
        {{10, 20, 30, 40}, 0, {20, 60}, false},  // top edge is outside
        {{10, 20, 30, 40}, 0, {9, 30}, false},
        {{10, 20, 30, 40}, 5, {14, 30}, false},  // inside the margin
        {{10, 20, 30, 40}, 5, {15, 25}, true},
        {{10, 20, 30, 40}, 5, {34, 54}, true},
        {{10, 20, 30, 40}, 5, {35, 54}, false},
        {{0, 0, 20, 20}, 16, {10, 10}, false},  // the inset leaves nothing
    };
    // Sets _hitInset from inside a subclass, as the test has no other way to reach it.
    class Inset : public GUI::Widget {
    public:
        Inset(const IRect& r, int inset) : GUI::Widget("w") {
            setClientRect(r);
            _hitInset = inset;
        }
    };
    for (const Case& c : cases) {
        Inset w(c.rect, c.inset);
        EXPECT_EQ(w.HitTest(c.p), c.hit) << "inset " << c.inset << " at " << c.p.x << "," << c.p.y;
    }
}

// Pressing at (10, 10) holds the widget 10 pixels in from its corner. Moving the pointer to (40,
// 5) therefore places the corner at (30, -5), and the hit rect moves with it.
TEST_F(WidgetTest, DragFollowsPointerAndStopsAtScreenEdge) {
    GUI::Widget w("drag");
    w.setClientRect(IRect(0, 0, 100, 50));
    ASSERT_TRUE(w.MouseDown(IPoint(10, 10)));
    EXPECT_TRUE(w.IsPressed());
    w.MouseMove(IPoint(40, 5));
    EXPECT_EQ(w.position, IPoint(30, -5));
    EXPECT_EQ(w.clientRect, IRect(30, -5, 100, 50));

    // Far past the right edge: the centre stops on it.
    w.MouseMove(IPoint(2000, 5));
    // The centre is clamped to x = 800, giving 800 - 50 = 750. The 1200 pixels of overshoot are
    // not kept.
    EXPECT_EQ(w.position.x, 750);
    // Back left moves it back at once, from where it was held.
    w.MouseMove(IPoint(1990, 5));
    EXPECT_EQ(w.position.x, 740);

    // The other edges: below and left.
    w.MouseMove(IPoint(-5000, -5000));
    // The centre clamped to (0, 0) gives a position of (-50, -25) for a 100 by 50 widget.
    EXPECT_EQ(w.position, IPoint(-50, -25));
    w.MouseUp(IPoint(-4990, -4990));
    EXPECT_FALSE(w.IsPressed());
    EXPECT_EQ(w.position, IPoint(-50, -25));  // released: no further drag
    w.MouseMove(IPoint(0, 0));
    EXPECT_EQ(w.position, IPoint(-50, -25));
    // The hit rect (-50, -25, 100, 50) followed the drag and still holds (0, 0), so the pointer
    // counts as over the widget.
    EXPECT_TRUE(w.IsMouseOver());
}

// A static widget refuses the press outright. A frozen one takes it but never moves.
TEST_F(WidgetTest, PressRefusedOrNotDragged) {
    GUI::Widget stat("s");
    stat.setClientRect(IRect(0, 0, 10, 10));
    stat.setStatic(true);
    EXPECT_FALSE(stat.MouseDown(IPoint(5, 5)));
    EXPECT_FALSE(stat.IsPressed());

    XmlDoc doc("<W freeze='true'><position x='0' y='0' width='10' height='10'/></W>");
    GUI::Widget frozen("f", doc.Root());
    ASSERT_TRUE(frozen.MouseDown(IPoint(5, 5)));
    frozen.MouseMove(IPoint(50, 5));
    EXPECT_EQ(frozen.position, IPoint(0, 0));
    // (50, 5) lies outside the unmoved 10 by 10 rect, so the pointer is not over the widget.
    EXPECT_FALSE(frozen.IsMouseOver());
    // Cancelling releases the press the same way a mouse-up does.
    frozen.MouseCancel();
    EXPECT_FALSE(frozen.IsPressed());
}

// The centre uses integer halves: (10 + 31 / 2, 20 + 41 / 2) = (25, 40). Setting the centre to
// (100, 100) gives position (100 - 15, 100 - 20) = (85, 80).
TEST_F(WidgetTest, PositionAccessors) {
    GUI::Widget w("w");
    w.setClientRect(IRect(10, 20, 31, 41));
    EXPECT_EQ(w.GetCenterPosition(), IPoint(25, 40));
    w.SetCenterPosition(IPoint(100, 100));
    EXPECT_EQ(w.position, IPoint(85, 80));
    EXPECT_EQ(w.clientRect, IRect(10, 20, 31, 41));  // the hit place stays
    // Only setPosition carries the position over into the hit rect.
    w.setPosition(w.position);
    EXPECT_EQ(w.clientRect, IRect(85, 80, 31, 41));
    // Stores (85, 80) as the place that ResetPosition returns to.
    w.setInitPosition();
    w.setPosition(IPoint(1, 2));
    w.ResetPosition();
    EXPECT_EQ(w.clientRect, IRect(85, 80, 31, 41));

    GUI::Widget::HardPtr root(new GUI::Widget("root"));
    GUI::Widget* mid = new GUI::Widget("mid");
    GUI::Widget* leaf = new GUI::Widget("leaf");
    root->AddChild(mid);
    mid->AddChild(leaf);
    root->setPosition(IPoint(100, 200));
    mid->setPosition(IPoint(10, 20));
    // Sums the positions of every ancestor: (100 + 10, 200 + 20).
    EXPECT_EQ(leaf->getParentPosition(), IPoint(110, 220));
    EXPECT_EQ(root->getChild("mid"), mid);
    // getChild looks at direct children only and matches names case by case.
    EXPECT_EQ(root->getChild("leaf"), nullptr);  // direct children only
    EXPECT_EQ(root->getChild("Mid"), nullptr);
    EXPECT_EQ(leaf->GetParent(), mid);
}

TEST_F(WidgetTest, ChildOutlivingParentForgetsIt) {
    // The child keeps its own HardPtr, so it lives on after the parent is gone.
    GUI::Widget::HardPtr child(new GUI::Widget("child"));
    {
        GUI::Widget::HardPtr parent(new GUI::Widget("parent"));
        parent->AddChild(child.get());
        EXPECT_EQ(child->GetParent(), parent.get());
    }
    // Once the parent is gone, the child has no parent and counts its parent place as the origin.
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->getParentPosition(), IPoint(0, 0));
}

// `levels` widgets, each the child of the one before and placed at `step`, below
// parent; the deepest.
GUI::Widget* NestBelow(GUI::Widget* parent, int levels, const IPoint& step) {
    // Each new widget is placed at step relative to the one before. With levels = 0 the loop does
    // nothing and parent itself is returned.
    for (int i = 0; i < levels; ++i) {
        GUI::Widget* child = new GUI::Widget("nested");
        child->setPosition(step);
        parent->AddChild(child);
        parent = child;
    }
    return parent;
}

TEST_F(WidgetTest, PointsAndParentPlacesBeyondIntAreHeldAtItsLimits) {
    const int low = std::numeric_limits<int>::min();
    const int high = std::numeric_limits<int>::max();
    // 2,150 levels at (1000000, -1000000): the point handed down and the sum of the
    // parents' places leave the range of int after 2,148.
    std::vector<std::string> log;
    GUI::Widget::HardPtr root(new GUI::Widget("root"));
    Probe* leaf = new Probe("leaf", log);
    // The leaf receives the point minus the sum of its parents' places. For x that is 0 -
    // 2,150,000,000, which is held at INT_MIN. For y it is 0 + 2,150,000,000, which is held at
    // INT_MAX.
    NestBelow(root.get(), 2150, IPoint(1000000, -1000000))->AddChild(leaf);
    // Probes refuse presses, so the walk reports that nothing took the press.
    EXPECT_FALSE(root->MouseDownTree(IPoint(0, 0)));
    root->MouseUpTree(IPoint(0, 0));
    root->MouseMoveTree(IPoint(0, 0));
    EXPECT_EQ(Join(log),
              "leaf:down(-2147483648,2147483647) leaf:up(-2147483648,2147483647) "
              "leaf:move");
    EXPECT_EQ(leaf->getParentPosition(), IPoint(high, low));
    // The sum is exact wherever it ends in range, however far outside its way went.
    Probe* back = new Probe("back", log);
    // Going back down by the opposite steps brings the sum to exactly 0. The running total
    // therefore has to be kept wider than int rather than clamped at each level.
    NestBelow(leaf, 2150, IPoint(-1000000, 1000000))->AddChild(back);
    EXPECT_EQ(back->getParentPosition(), IPoint(0, 0));

    // A single widget a script placed at the limits.
    log.clear();
    GUI::Widget::HardPtr far(new GUI::Widget("far"));
    far->AddChild(new Probe("child", log));
    far->setPosition(IPoint(low, high));
    // The child receives 5 - INT_MIN, which is past INT_MAX and so held there. For y it receives
    // -5 - INT_MAX, which is below INT_MIN and so held there.
    EXPECT_FALSE(far->MouseDownTree(IPoint(5, -5)));
    EXPECT_EQ(Join(log), "child:down(2147483647,-2147483648)");
}

TEST_F(WidgetTest, WalksHandChildrenTheExactPointWhereverTheWayGoes) {
    // Records the point of every plain input operation.
    class PointProbe : public GUI::Widget {
    public:
        explicit PointProbe(std::vector<IPoint>& seen) : GUI::Widget("probe"), seen_(seen) {}
        bool MouseDown(const IPoint& p) override {
            seen_.push_back(p);
            return false;
        }
        void MouseUp(const IPoint& p) override { seen_.push_back(p); }
        void MouseMove(const IPoint& p) override { seen_.push_back(p); }

    private:
        std::vector<IPoint>& seen_;
    };
    struct Case {
        const char* what;
        int parents[4];
        IPoint point;
        IPoint handed;
    };
    const Case cases[] = {
        // The second parent's space lies beyond int; the fourth's back at the start.
        {"out and back", {-2000000000, -2000000000, 2000000000, 2000000000}, {5, 5}, {5, 5}},
        {"back from a point at the limit",
         {2000000000, 2000000000, -2000000000, -2000000000},
         {std::numeric_limits<int>::max(), -7},
         {std::numeric_limits<int>::max(), -7}},
        {"left beyond int",
         {-2000000000, -2000000000, 0, 0},
         {5, 5},
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<IPoint> seen;
        GUI::Widget::HardPtr root(new GUI::Widget("root"));
        GUI::Widget* parent = root.get();
        // The root is placed directly, and each of the three NestBelow calls adds one level,
        // giving four parents, each at (v, v).
        root->setPosition(IPoint(c.parents[0], c.parents[0]));
        for (int i = 1; i < 4; ++i) {
            parent = NestBelow(parent, 1, IPoint(c.parents[i], c.parents[i]));
        }
        parent->AddChild(new PointProbe(seen));
        // In the third case the parents sum to -4e9, so 5 + 4e9 is held at INT_MAX.
        EXPECT_FALSE(root->MouseDownTree(c.point));
        root->MouseUpTree(c.point);
        root->MouseMoveTree(c.point);
        // The down, up and move walks must each hand the probe the same point.
        const std::vector<IPoint> expected(3, c.handed);
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(WidgetTest, CentreAndDragAtTheLimitsOfInt) {
    const int low = std::numeric_limits<int>::min();
    const int high = std::numeric_limits<int>::max();
    GUI::Widget w("w");
    // The exact centre x, INT_MAX + 8, is held at INT_MAX. Below, INT_MIN - 50 is held at INT_MIN,
    // while y = 0 - 50 stays exact.
    w.setClientRect(IRect(high, 0, 16, 16));
    EXPECT_EQ(w.GetCenterPosition(), IPoint(high, 8));
    w.setClientRect(IRect(0, 0, 100, 100));
    w.SetCenterPosition(IPoint(low, 0));
    EXPECT_EQ(w.position, IPoint(low, -50));

    // Drawn far off while its hit rectangle is on screen: the drag starts from the
    // far place and stops the centre on the screen's edge.
    w.setClientRect(IRect(0, 0, 2, 2));
    // The position becomes (INT_MAX - 1, INT_MAX - 1), but the hit rect stays at (0, 0, 2, 2), so
    // the press at (1, 1) still hits.
    w.SetCenterPosition(IPoint(high, high));
    ASSERT_TRUE(w.MouseDown(IPoint(1, 1)));
    w.MouseMove(IPoint(8, 8));
    // The centre is clamped to (800, 600), giving a position of (799, 599).
    EXPECT_EQ(w.position, IPoint(799, 599));
    w.MouseMove(IPoint(0, 0));
    // Moving the pointer 8 back moves the widget 8 back from its clamped place.
    EXPECT_EQ(w.position, IPoint(791, 591));
    // A pointer at the far limit from where the drag restarted.
    w.MouseMove(IPoint(low, low));
    // The centre is clamped to (0, 0), so the position is (-1, -1).
    EXPECT_EQ(w.position, IPoint(-1, -1));
    w.MouseMove(IPoint(high, high));
    EXPECT_EQ(w.position, IPoint(799, 599));
    EXPECT_EQ(w.clientRect, IRect(799, 599, 2, 2));
}

// A 20 by 10 texture whose only transparent texel inside is (5, 5).
class HoleTexture : public Render::Texture {
public:
    // The third constructor argument is passed through unchanged. The name "hole" is what the
    // input_mask element looks up.
    HoleTexture() : Render::Texture(20, 10, 255) { textureID = "hole"; }
    bool IsTransparentAt(int x, int y) const override {
        // Keeps the base texture's answer and adds one transparent texel at (5, 5).
        return Render::Texture::IsTransparentAt(x, y) || (x == 5 && y == 5);
    }
};

TEST_F(WidgetTest, HitTestWithMask) {
    boost::intrusive_ptr<HoleTexture> hole(new HoleTexture);
    // Registers the texture so the widget's input_mask can find it by name. It is removed again at
    // the end of the test so later tests do not find it.
    ResourceManager::Instance().Add<Render::Texture>(hole.get());
    XmlDoc doc(
        "<W><position x='100' y='100' width='20' height='10'/>"
        "<input_mask><texture name='hole'/></input_mask></W>");
    class Masked : public GUI::Widget {
    public:
        Masked(rapidxml::xml_node<char>* elem, int inset) : GUI::Widget("m", elem) {
            _hitInset = inset;
        }
    };
    struct Case {
        IPoint p;
        int inset;
        bool hit;
    };
    // The mask is read at the point minus (100, 100), so (105, 105) lands on the clear texel (5,
    // 5). An inset of 16 would leave nothing of a 20 by 10 rect, yet (101, 101) still hits.
    const Case cases[] = {
        {{100, 100}, 0, true},  {{104, 105}, 0, true},  {{105, 105}, 0, false},  // the texel
        {{119, 109}, 0, true},  {{120, 105}, 0, false},  // right edge: outside the rect
        {{110, 110}, 0, false},                          // top edge
        {{99, 105}, 0, false},  {{101, 101}, 16, true},  // the mask ignores the inset
    };
    for (const Case& c : cases) {
        Masked w(doc.Root(), c.inset);
        ASSERT_EQ(w.GetInputMask(), hole.get());
        EXPECT_EQ(w.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
    }

    // Collects the reports raised while the next two widgets are built.
    testsupport::ReportRecorder rec;
    XmlDoc missing("<W><input_mask><texture name='nope'/></input_mask></W>");
    GUI::Widget noMask("n", missing.Root());
    EXPECT_EQ(noMask.GetInputMask(), nullptr);
    // An unknown texture name leaves the widget without a mask and raises exactly one report.
    EXPECT_EQ(rec.Count(), 1u);
    XmlDoc bare("<W><input_mask/></W>");
    GUI::Widget bareMask("b", bare.Root());
    EXPECT_EQ(bareMask.GetInputMask(), nullptr);
    // An input_mask element with no texture element inside it gives this report.
    EXPECT_TRUE(rec.HasMessage("texture != NULL"));
    ResourceManager::Instance().RemoveAllOfType(typeid(Render::Texture));
}

// Root r with children a and b; a has child a1. All take no press.
class TreeTest : public WidgetTest {
protected:
    // The root is at (100, 100) and a at (10, 10) inside it. b and a1 are left at the origin of
    // their parents.
    void SetUp() override {
        WidgetTest::SetUp();
        root_.reset(new Probe("r", log_));
        a_ = new Probe("a", log_);
        b_ = new Probe("b", log_);
        a1_ = new Probe("a1", log_);
        root_->AddChild(a_);
        root_->AddChild(b_);
        a_->AddChild(a1_);
        root_->setPosition(IPoint(100, 100));
        a_->setPosition(IPoint(10, 10));
    }
    std::vector<std::string> log_;
    GUI::Widget::HardPtr root_;
    Probe* a_ = nullptr;
    Probe* b_ = nullptr;
    Probe* a1_ = nullptr;
};

TEST_F(TreeTest, WalkOrder) {
    EXPECT_FALSE(root_->MouseDownTree(IPoint(115, 115)));
    // Presses go to later siblings first and to children before their parent. Each level subtracts
    // its parent's place from the point: 115 - 100 = 15 for root's children, and 15 - 10 = 5 for
    // a1.
    EXPECT_EQ(Join(log_), "b:down(15,15) a1:down(5,5) a:down(15,15) r:down(115,115)");
    log_.clear();
    root_->MouseUpTree(IPoint(115, 115));
    // Up, move and wheel go to siblings in order, still children before their parent.
    EXPECT_EQ(Join(log_), "a1:up(5,5) a:up(15,15) b:up(15,15) r:up(115,115)");
    log_.clear();
    root_->MouseMoveTree(IPoint(0, 0));
    EXPECT_EQ(Join(log_), "a1:move a:move b:move r:move");
    log_.clear();
    root_->MouseWheelTree(2);
    EXPECT_EQ(Join(log_), "a1:wheel2 a:wheel2 b:wheel2 r:wheel2");
    log_.clear();
    root_->DeactivateTree();
    // Deactivation follows the same order as the press walk.
    EXPECT_EQ(Join(log_), "b:deactivate a1:deactivate a:deactivate r:deactivate");
    log_.clear();
    root_->UpdateTree(0.1f);
    // Update runs parent first, in sibling order.
    EXPECT_EQ(Join(log_), "r:update a:update a1:update b:update");
    log_.clear();
    EXPECT_FALSE(root_->SpareQueryTree(1.0f, 1));
}

TEST_F(TreeTest, FirstTakerEndsPressWalk) {
    // Added last, the taker is the first one asked. Its press ends the walk, so no other probe
    // logs anything.
    GUI::Widget::HardPtr taker(new Probe("t", log_, true));
    root_->AddChild(taker.get());
    EXPECT_TRUE(root_->MouseDownTree(IPoint(0, 0)));
    // The point it receives is (0 - 100, 0 - 100).
    EXPECT_EQ(Join(log_), "t:down(-100,-100)");
}

TEST_F(TreeTest, DrawTreeMovesChildrenIntoParentSpace) {
    // Children draw with the model-view translated by their parent's position.
    class MatrixProbe : public GUI::Widget {
    public:
        explicit MatrixProbe(std::vector<math::Matrix4>& seen) : GUI::Widget("m"), seen_(seen) {}
        void Draw() override { seen_.push_back(Render::device->GetMatrix(MatrixMode::ModelView)); }
        std::vector<math::Matrix4>& seen_;
    };
    std::vector<math::Matrix4> seen;
    a1_->AddChild(new MatrixProbe(seen));
    a1_->setPosition(IPoint(1, 2));
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->LoadIdentity();
    const int depth = Render::device->GetMatrixStackSize(MatrixMode::ModelView);
    root_->DrawTree();
    EXPECT_EQ(Join(log_), "r:draw a:draw a1:draw b:draw");
    ASSERT_EQ(seen.size(), 1u);
    // The probe sits under root, a and a1, so its translation is (100 + 10 + 1, 100 + 10 + 2).
    EXPECT_TRUE(seen[0].IsEqual(math::Matrix4::Translation(math::Vector3(111, 112, 0)), 1e-4f));
    // DrawTree leaves the model-view stack at the depth it found.
    EXPECT_EQ(Render::device->GetMatrixStackSize(MatrixMode::ModelView), depth);
}

TEST_F(TreeTest, HiddenWidgetGetsNoInputButUpdates) {
    a_->setVisible(false);
    root_->MouseDownTree(IPoint(0, 0));
    root_->MouseUpTree(IPoint(0, 0));
    root_->MouseMoveTree(IPoint(0, 0));
    root_->MouseWheelTree(1);
    root_->DeactivateTree();
    root_->DrawTree();
    for (const std::string& entry : log_) {
        // The prefix test also catches a1, so neither the hidden widget nor its child may appear
        // in the log.
        EXPECT_EQ(entry.rfind("a", 0), std::string::npos) << entry;
    }
    log_.clear();
    root_->UpdateTree(0.5f);
    // Hidden widgets and their children are still updated.
    EXPECT_EQ(Join(log_), "r:update a:update a1:update b:update");

    log_.clear();
    root_->setVisible(false);
    // With the root hidden, the walk reaches no one and nothing takes the press.
    EXPECT_FALSE(root_->MouseDownTree(IPoint(0, 0)));
    EXPECT_TRUE(log_.empty());
}

}  // namespace
