/*
 * Implements the display-list test objects and fixtures. TestLeaf writes its hit tests, updates,
 * draws and destruction to one process-wide journal, and two static switches let a test make its
 * construction or copying throw. NewLeaf and NewSprite create named objects registered with the
 * mark-sweep collector, and NewSpriteChain nests new sprites one under the next. FlashTest clears
 * the journal and resets the switches before each test; afterwards it checks that no stack
 * references are left and shuts the collector down. StagedFlashTest adds a 480 × 320 stage and
 * lets it go before that shutdown.
 */
#include "FlashTestObjects.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace flashtest {

namespace {

std::string JournalLine(const std::string& what, const std::string& name, float a) {
    std::ostringstream out;
    // Default stream formatting, so 2.0f prints as "2" and 0.5f as "0.5" in lines such as "hit a 2
    // 0.5".
    out << what << " " << name << " " << a;
    return out.str();
}

std::string JournalLine(const std::string& what, const std::string& name, float a, float b) {
    std::ostringstream out;
    out << what << " " << name << " " << a << " " << b;
    return out.str();
}

}  // namespace

Journal& TheJournal() {
    // A function-local static, built on first use and shared by every test in the process.
    static Journal journal;
    return journal;
}

bool TestLeaf::failConstruction = false;
// Negative means copies are unlimited.
int TestLeaf::copiesAllowed = -1;

TestLeaf::TestLeaf(float width, float height) : _width(width), _height(height) {
    if (failConstruction) {
        throw std::runtime_error("construction refused");
    }
}

TestLeaf::TestLeaf(const TestLeaf& source)
    : IPrototype(),
      FlashDisplayObject<IFlashDisplayObject>(source),
      _width(source._width),
      _height(source._height),
      _needsUpdate(source._needsUpdate),
      _paints(source._paints) {
    // The checks run after the bases and members are copied, so a refused copy unwinds an already
    // built base part.
    if (failConstruction || copiesAllowed == 0) {
        throw std::runtime_error("copy refused");
    }
    // A countdown: with copiesAllowed 2, the first copy leaves 1, the second leaves 0, and the
    // third throws.
    if (copiesAllowed > 0) {
        --copiesAllowed;
    }
}

TestLeaf::~TestLeaf() {
    TheJournal().calls.push_back("destroyed " + getName());
    // getParent is read here, while the leaf is destroyed, to spot leaves that go away still
    // attached.
    if (getParent() != nullptr) {
        TheJournal().destroyedAttached.push_back(getName());
    }
}

void TestLeaf::draw(FlashRender& render) {
    // The draw is recorded whether or not the leaf paints, with the matrix and colour the renderer
    // has at this moment.
    TheJournal().draws.push_back(DrawRecord{getName(), render.getMatrix(), render.getColor()});
    if (_paints) {
        FPoint corners[4] = {FPoint(0, 0), FPoint(_width, 0), FPoint(_width, _height),
                             FPoint(0, _height)};
        const FlashMatrix matrix = render.getMatrix();
        // The corners are mapped into render space by the current matrix; the zero rectangle
        // passed below marks an untextured quad.
        for (FPoint& corner : corners) {
            matrix.transform(corner.x, corner.y);
        }
        render.drawQuad(corners, render.getColor(), FRect(0, 0, 0, 0));
    }
}

bool TestLeaf::hitTest(float x, float y, IHitTestDelegate* delegate) {
    TheJournal().calls.push_back(JournalLine("hit", getName(), x, y));
    // The test is half-open: with width 10, x = 9.9 hits and x = 10 misses.
    const bool hit = x >= 0.0f && y >= 0.0f && x < _width && y < _height;
    // The delegate is told only when the object has a hit-test dispatcher; the result returned
    // doesn't depend on that.
    if (hit && getHitTestDispatcher() && delegate != nullptr) {
        delegate->onHit(this, x, y);
    }
    return hit;
}

bool TestLeaf::getBounds(float& x1, float& y1, float& x2, float& y2, IFlashDisplayObject* target) {
    float xs[4] = {0.0f, _width, 0.0f, _width};
    float ys[4] = {0.0f, 0.0f, _height, _height};
    // With a null target or the leaf itself, the bounds stay local. Otherwise each corner is
    // mapped and the min and max are taken, so a rotated leaf gives the box around its mapped
    // corners.
    if (target != nullptr && target != this) {
        for (int i = 0; i < 4; ++i) {
            localToTarget(xs[i], ys[i], target);
        }
    }
    x1 = *std::min_element(xs, xs + 4);
    x2 = *std::max_element(xs, xs + 4);
    y1 = *std::min_element(ys, ys + 4);
    y2 = *std::max_element(ys, ys + 4);
    return true;
}

void TestLeaf::update(float dt) {
    TheJournal().calls.push_back(JournalLine("update", getName(), dt));
}

LiveLeaf* NewLeaf(const std::string& name, float width, float height) {
    LiveLeaf* leaf = new LiveLeaf(width, height);
    leaf->setName(name);
    FlashMarkSweep::registerObject(GCRefOf(leaf));
    return leaf;
}

LiveSprite* NewSprite(const std::string& name) {
    LiveSprite* sprite = new LiveSprite();
    sprite->setName(name);
    FlashMarkSweep::registerObject(GCRefOf(sprite));
    return sprite;
}

std::vector<IFlashSprite*> NewSpriteChain(IFlashSprite* parent, int count,
                                          const std::string& prefix) {
    std::vector<IFlashSprite*> chain;
    for (int i = 0; i < count; ++i) {
        IFlashSprite* sprite = NewSprite(prefix + std::to_string(i));
        // The first sprite goes under parent and each later one under the sprite before it; a null
        // parent leaves the first sprite detached.
        if (IFlashSprite* above = chain.empty() ? parent : chain.back()) {
            above->addChild(sprite);
        }
        chain.push_back(sprite);
    }
    return chain;
}

EventManager::Callback Recorder(std::vector<std::string>& out, const std::string& line,
                                uint32_t identity) {
    // out is captured by reference and must outlive the handler; line is copied in.
    return EventManager::Callback([&out, line](FlashEvent&) { out.push_back(line); }, identity);
}

void FlashTest::SetUp() {
    TheJournal().Clear();
    TestLeaf::failConstruction = false;
    TestLeaf::copiesAllowed = -1;
}

void FlashTest::TearDown() {
    // Stack references are checked before shutdown frees everything.
    EXPECT_EQ(FlashMarkSweep::getStackRefCount(), 0u);
    FlashMarkSweep::shutdown();
    TestLeaf::failConstruction = false;
    TestLeaf::copiesAllowed = -1;
}

void StagedFlashTest::SetUp() {
    FlashTest::SetUp();
    stage = CreateStandAloneObject<LiveFlashStage>();
    // stageObject is the stage's sprite part, the part named and later released.
    stageObject = static_cast<IFlashSprite*>(stage);
    stageObject->setName("stage");
    stage->setDesignSize(480, 320);
}

void StagedFlashTest::TearDown() {
    // Touches are reset while the stage is still alive, before it is released.
    stage->resetTouches();
    ReleaseIfAlive(stageObject);
    FlashTest::TearDown();
}

}  // namespace flashtest
