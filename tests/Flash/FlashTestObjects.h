// Small display classes for the display-list tests, and a fixture that leaves the
// collector and the event manager as it found them.
//
// TestLeaf is a prototype leaf: a w × h rectangle at its origin that records its
// draws (with the renderer's matrix and colour at that moment), hit tests and
// updates in a shared journal, and notes its destruction; it may also paint its
// rectangle. The other classes give
// the remaining interface-id lists to the cast tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObject.h"
#include "Flash/core/FlashDisplayObjectContainer.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/core/FlashStage.h"
#include "Flash/core/IFlashText.h"
#include "Flash/core/Render/FlashRender.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"

namespace flashtest {

struct DrawRecord {
    std::string name;
    FlashMatrix matrix;
    Color color;
};

// What the test objects did, in order.
struct Journal {
    std::vector<DrawRecord> draws;
    // "hit <name> <x> <y>", "update <name> <dt>", "destroyed <name>".
    std::vector<std::string> calls;
    // Leaves destroyed while they still had a parent.
    std::vector<std::string> destroyedAttached;
    void Clear() {
        draws.clear();
        calls.clear();
        destroyedAttached.clear();
    }
};
Journal& TheJournal();

class TestLeaf : public IPrototype, public FlashDisplayObject<IFlashDisplayObject> {
public:
    static constexpr int32_t kInterfaceIds[] = {3, 1, 0};

    explicit TestLeaf(float width = 10.0f, float height = 10.0f);
    TestLeaf(const TestLeaf& source);
    ~TestLeaf() override;

    void draw(FlashRender& render) override;
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override;
    void update(float dt) override;
    bool needsUpdate() const override { return _needsUpdate; }
    void markChildren() override { FlashDisplayObject<IFlashDisplayObject>::markChildren(); }

    // Only before the leaf is attached: the parents count it when it joins them.
    void setNeedsUpdate(bool needs) { _needsUpdate = needs; }
    // A painting leaf also draws its rectangle as an untextured quad in the
    // renderer's colour.
    void setPaints(bool paints) { _paints = paints; }

    // While set, constructing or copying a TestLeaf throws.
    static bool failConstruction;
    // When not negative, the number of copies that succeed before copies throw.
    static int copiesAllowed;

private:
    float _width;
    float _height;
    bool _needsUpdate = false;
    bool _paints = false;
};

// A leaf of display interface I that draws nothing, is never hit and has nothing
// to bound; classes of the other interfaces derive from it.
template <class I>
class NullLeaf : public FlashDisplayObject<I> {
public:
    void draw(FlashRender&) override {}
    bool hitTest(float, float, IHitTestDelegate*) override { return false; }
    bool getBounds(float& x1, float& y1, float& x2, float& y2, IFlashDisplayObject*) override {
        x1 = y1 = x2 = y2 = 0.0f;
        return false;
    }
};

// A text-field prototype leaf whose text operations do nothing.
class NullText : public IPrototype, public NullLeaf<IFlashText> {
public:
    static constexpr int32_t kInterfaceIds[] = {3, 6, 1, 0};
    void markChildren() override { NullLeaf<IFlashText>::markChildren(); }
    void setText(const std::string&) override {}
    std::string getText() override { return std::string(); }
    void setWidth(float) override {}
    void setHeight(float) override {}
    void setPrescale(float) override {}
    float getWidth() override { return 0.0f; }
    float getHeight() override { return 0.0f; }
    float getPrescale() override { return 1.0f; }
    void setSnapToPixels(bool) override {}
    void setSeparateEffects(bool) override {}
    bool getSnapToPixels() override { return false; }
    bool getSeparateEffects() override { return false; }
    void setStyle(const TextStyle&) override {}
    TextStyle& getStyle() override { return _style; }
    void setUseRenderCache(bool) override {}
    bool getUseRenderCache() override { return false; }
    void setFitToBox(bool) override {}
    bool getFitToBox() override { return false; }

private:
    TextStyle _style;
};

using LiveLeaf = CPrototype<TestLeaf>;
using LiveSprite = CPrototype<FlashSprite>;

// A leaf or sprite named name, registered with the collector and counted by it
// alone (count 1), as instancing leaves an object: the fixture's final pass frees
// it, and so does a collection that finds it unreachable.
LiveLeaf* NewLeaf(const std::string& name, float width = 10.0f, float height = 10.0f);
LiveSprite* NewSprite(const std::string& name);

// count new sprites named "<prefix>0", "<prefix>1", ..., each the only child of
// the one before, the first a child of parent (null: a detached chain); from the
// top down. Each attachment walks up the chain, so a chain costs its length
// squared over two steps.
std::vector<IFlashSprite*> NewSpriteChain(IFlashSprite* parent, int count,
                                          const std::string& prefix);

// The object as IFlashDisplayObject / IFlashSprite (the live classes have two
// interface parts).
inline IFlashDisplayObject* D(LiveLeaf* leaf) {
    return leaf;
}
inline IFlashDisplayObject* D(LiveSprite* sprite) {
    return static_cast<IFlashSprite*>(sprite);
}
inline IFlashSprite* S(LiveSprite* sprite) {
    return sprite;
}

// A handler callable that appends a line to a list.
EventManager::Callback Recorder(std::vector<std::string>& out, const std::string& line,
                                uint32_t identity);

// Clears the journal before a test; afterwards runs the collector's final pass, so
// that no test sees another's objects, and checks that no stack root was left.
class FlashTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// FlashTest with a stage named "stage" of design size 480 x 320, held by the test;
// afterwards its touches are reset and it is let go before the final pass.
class StagedFlashTest : public FlashTest {
protected:
    void SetUp() override;
    void TearDown() override;

    LiveFlashStage* stage = nullptr;
    IFlashDisplayObject* stageObject = nullptr;
};

}  // namespace flashtest
