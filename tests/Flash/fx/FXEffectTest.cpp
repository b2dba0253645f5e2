// The tween properties and effects on real sprites: what each property reads and
// writes, the colour byte rule, the proportional scale, the effects' arithmetic and
// call order, and the value an effect remembers when curves and effects are shared.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashRasterSprite.h"
#include "Flash/fx/FXCombinators.h"
#include "Flash/fx/FXEffects.h"

namespace {

using namespace flashtest;
using fx::FXCurvePtr;
using fx::FXEffectPtr;
using fx::FXPropertyPtr;

class FXEffectTest : public FlashTest {};

// Position, rotation, scale and colour, as set by Put and checked by ExpectState.
struct SpriteState {
    float x, y, rotation, sx, sy;
    Color color;
};

void Put(IFlashDisplayObject* o, const SpriteState& s) {
    o->setPosition(s.x, s.y);
    o->setRotation(s.rotation);
    o->setScale(s.sx, s.sy);
    o->setColor(s.color);
}

// Rotation is compared within 1e-6. Colour channels are compared as ints, so a failure prints
// numbers rather than characters.
void ExpectState(IFlashDisplayObject* o, const SpriteState& s) {
    float x, y, sx, sy;
    o->getPosition(x, y);
    o->getScale(sx, sy);
    EXPECT_FLOAT_EQ(x, s.x);
    EXPECT_FLOAT_EQ(y, s.y);
    EXPECT_NEAR(o->getRotation(), s.rotation, 1e-6f);
    EXPECT_FLOAT_EQ(sx, s.sx);
    EXPECT_FLOAT_EQ(sy, s.sy);
    const Color c = o->getColor();
    EXPECT_EQ(int(c.red), int(s.color.red));
    EXPECT_EQ(int(c.green), int(s.color.green));
    EXPECT_EQ(int(c.blue), int(s.color.blue));
    EXPECT_EQ(int(c.alpha), int(s.color.alpha));
}

// Wraps a property type in a factory over a display object, so one table can hold every kind of
// property.
template <class P>
std::function<FXPropertyPtr(IFlashDisplayObject*)> Make() {
    return [](IFlashDisplayObject* o) { return FXPropertyPtr(new P(o)); };
}

TEST_F(FXEffectTest, PropertiesReadAndWriteTheirNumber) {
    const Color base(10, 20, 30, 40);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct PropertyCase {
        const char* name;
        std::function<FXPropertyPtr(IFlashDisplayObject*)> make;
        SpriteState before;
        float read;  // getValue on before
        float write;
        SpriteState after;
    };
    // Colour channels read as byte / 255, so 51 reads 0.2. A write is multiplied by 255, truncated
    // toward zero, and only its low byte kept: 0.5 gives 127, 1.5 gives 382 which keeps 126, -0.5
    // gives -127 which keeps 129, and 300 gives 76500 which keeps 212. Not-a-number and the two
    // huge values write 0.
    const PropertyCase cases[] = {
        {"x", Make<fx::PropertyX>(), {3, 4, 0, 1, 1, base}, 3, 7, {7, 4, 0, 1, 1, base}},
        {"y", Make<fx::PropertyY>(), {3, 4, 0, 1, 1, base}, 4, 9, {3, 9, 0, 1, 1, base}},
        {"rotation",
         Make<fx::PropertyRotation>(),
         {0, 0, 0.25f, 1, 1, base},
         0.25f,
         0.5f,
         {0, 0, 0.5f, 1, 1, base}},
        {"alpha",
         Make<fx::PropertyAlpha>(),
         {0, 0, 0, 1, 1, Color(10, 20, 30, 51)},
         0.2f,
         1.0f,
         {0, 0, 0, 1, 1, Color(10, 20, 30, 255)}},
        {"colorR 1",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, Color(51, 20, 30, 40)},
         0.2f,
         1.0f,
         {0, 0, 0, 1, 1, Color(255, 20, 30, 40)}},
        {"colorR 0.5",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         0.5f,
         {0, 0, 0, 1, 1, Color(127, 20, 30, 40)}},
        {"colorR 1.5 wraps",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         1.5f,
         {0, 0, 0, 1, 1, Color(126, 20, 30, 40)}},
        {"colorR -0.5 wraps",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         -0.5f,
         {0, 0, 0, 1, 1, Color(129, 20, 30, 40)}},
        {"colorR not a number",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         nan,
         {0, 0, 0, 1, 1, Color(0, 20, 30, 40)}},
        {"colorR beyond 64 bits",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         1e30f,
         {0, 0, 0, 1, 1, Color(0, 20, 30, 40)}},
        {"colorR 300 keeps the low byte",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         300.0f,
         {0, 0, 0, 1, 1, Color(212, 20, 30, 40)}},
        {"colorR beyond 32 bits",
         Make<fx::PropertyColorR>(),
         {0, 0, 0, 1, 1, base},
         10 / 255.0f,
         3e16f,
         {0, 0, 0, 1, 1, Color(0, 20, 30, 40)}},
        {"colorG",
         Make<fx::PropertyColorG>(),
         {0, 0, 0, 1, 1, base},
         20 / 255.0f,
         1.0f,
         {0, 0, 0, 1, 1, Color(10, 255, 30, 40)}},
        {"colorB",
         Make<fx::PropertyColorB>(),
         {0, 0, 0, 1, 1, base},
         30 / 255.0f,
         0.5f,
         {0, 0, 0, 1, 1, Color(10, 20, 127, 40)}},
        {"scaleX",
         Make<fx::PropertyScaleX>(),
         {0, 0, 0, 1, -1, base},
         1,
         2,
         {0, 0, 0, 2, -1, base}},
        {"scaleY",
         Make<fx::PropertyScaleY>(),
         {0, 0, 0, 1, -1, base},
         -1,
         3,
         {0, 0, 0, 1, 3, base}},
        {"scale of 1, -1",
         Make<fx::PropertyScale>(),
         {0, 0, 0, 1, -1, base},
         1,
         2,
         {0, 0, 0, 2, -2, base}},
        {"scale of 0, 0",
         Make<fx::PropertyScale>(),
         {0, 0, 0, 0, 0, base},
         0,
         2,
         {0, 0, 0, 2, 2, base}},
        {"scale of 3, -1",
         Make<fx::PropertyScale>(),
         {0, 0, 0, 3, -1, base},
         2,
         4,
         {0, 0, 0, 6, -2, base}},
        {"scale of 0, -2",
         Make<fx::PropertyScale>(),
         {0, 0, 0, 0, -2, base},
         1,
         3,
         {0, 0, 0, 0, -6, base}},
    };
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sprite per case, so no case sees another's writes.
        LiveSprite* sprite = NewSprite("s");
        Put(D(sprite), c.before);
        const FXPropertyPtr property = c.make(D(sprite));
        // The proportional scale reads the mean of the absolute axis scales: (1, -1) gives 1, (3,
        // -1) gives 2, (0, -2) gives 1.
        EXPECT_NEAR(property->getValue(), c.read, 1e-6f);
        // A proportional scale write multiplies both axes by written / read. For (3, -1) that is 4
        // / 2 = 2, giving (6, -2). When the read is 0, both axes are set to the written value.
        property->setValue(c.write);
        ExpectState(D(sprite), c.after);
    }
}

// A property holds a reference on a live object. On a dead object it takes no reference, reads 0,
// and its writes change nothing.
TEST_F(FXEffectTest, APropertyHoldsItsObjectAndADeadObjectReadsZero) {
    LiveSprite* sprite = NewSprite("s");
    D(sprite)->setPosition(5.0f, 6.0f);
    {
        const FXPropertyPtr property(new fx::PropertyX(D(sprite)));
        EXPECT_EQ(D(sprite)->getRefCount(), 2);
    }
    EXPECT_EQ(D(sprite)->getRefCount(), 1);

    D(sprite)->setMark(IGCRef::kDeadMark);
    {
        const FXPropertyPtr properties[] = {
            FXPropertyPtr(new fx::PropertyX(D(sprite))),
            FXPropertyPtr(new fx::PropertyColorR(D(sprite))),
            FXPropertyPtr(new fx::PropertyScale(D(sprite))),
        };
        for (const FXPropertyPtr& property : properties) {
            EXPECT_EQ(property->getValue(), 0.0f);
            property->setValue(9.0f);
        }
        EXPECT_EQ(D(sprite)->getRefCount(), 1);
    }
    D(sprite)->setMark(FlashMarkSweep::getUnmarkedColor());
    // The position is still 5, 6, and the colour is still the default: none of the dead-object
    // writes landed.
    ExpectState(D(sprite), {5, 6, 0, 1, 1, Color()});
}

// x of a sprite under effects applied at a list of progresses.
TEST_F(FXEffectTest, EffectsMoveTheirPropertyAsTheProgressAdvances) {
    struct Application {
        int effect;  // index into the case's effects
        float t;
        float expected;
    };
    struct EffectCase {
        const char* name;
        std::function<std::vector<FXEffectPtr>(const FXPropertyPtr& x)> build;
        float start;
        std::vector<Application> steps;
    };
    // Shared helper that makes an add effect on the given property and curve.
    const auto add = [](const FXPropertyPtr& p, const FXCurvePtr& c) {
        return FXEffectPtr(new fx::FlashFXEffectAddProperty(p, c));
    };
    // An add adds the change in its curve since its own last apply; its first apply adds the
    // curve's full value. A mult multiplies by the new curve value over the last. A blend moves
    // toward its value curve by the weight: 2 + 0.5 * (10 - 2) = 6.
    const EffectCase cases[] = {
        {"add 0 to 100",
         [&](const FXPropertyPtr& x) {
             return std::vector<FXEffectPtr>{add(x, fx::LinearCurve(0, 100))};
         },
         5,
         {{0, 0.0f, 5}, {0, 1.0f, 105}}},
        {"add 10 to 20 adds its full value at once",
         [&](const FXPropertyPtr& x) {
             return std::vector<FXEffectPtr>{add(x, fx::LinearCurve(10, 20))};
         },
         5,
         {{0, 0.0f, 15}, {0, 0.5f, 20}, {0, 1.0f, 25}}},
        {"two adds sharing one curve sum",
         [&](const FXPropertyPtr& x) {
             // One curve and two adds: each add keeps its own last value, so 50 from each at 0.5
             // and 50 more from each at 1 give 200.
             const FXCurvePtr curve = fx::LinearCurve(0, 100);
             return std::vector<FXEffectPtr>{add(x, curve), add(x, curve)};
         },
         0,
         {{0, 0.5f, 50}, {1, 0.5f, 100}, {0, 1.0f, 150}, {1, 1.0f, 200}}},
        {"mult 1 to 2 doubles",
         [](const FXPropertyPtr& x) {
             // 3 * 1 = 3, then 3 * 1.5 = 4.5, then 4.5 * 2 / 1.5 = 6.
             return std::vector<FXEffectPtr>{
                 FXEffectPtr(new fx::FlashFXEffectMultProperty(x, fx::LinearCurve(1, 2)))};
         },
         3,
         {{0, 0.0f, 3}, {0, 0.5f, 4.5f}, {0, 1.0f, 6}}},
        {"mult reaching 0 stays 0",
         [](const FXPropertyPtr& x) {
             // Once the property reaches 0, the later applies at 0 and 0.5 leave it at 0.
             return std::vector<FXEffectPtr>{
                 FXEffectPtr(new fx::FlashFXEffectMultProperty(x, fx::LinearCurve(1, 0)))};
         },
         4,
         {{0, 0.0f, 4}, {0, 1.0f, 0}, {0, 0.0f, 0}, {0, 0.5f, 0}}},
        {"blend toward 10",
         [](const FXPropertyPtr& x) {
             return std::vector<FXEffectPtr>{FXEffectPtr(new fx::FlashFXEffectBlendProperty(
                 x, fx::LinearCurve(0, 1), fx::ConstantCurve(10)))};
         },
         2,
         {{0, 0.0f, 2}, {0, 0.5f, 6}, {0, 1.0f, 10}}},
        {"blend over a moving base",
         [&](const FXPropertyPtr& x) {
             return std::vector<FXEffectPtr>{FXEffectPtr(new fx::FlashFXEffectBlendProperty(
                                                 x, fx::LinearCurve(0, 1), fx::ConstantCurve(10))),
                                             add(x, fx::LinearCurve(0, 4))};
         },
         2,
         // The add's 4 moves the base from 2 to 6: halfway to 10 is then 8.
         {{0, 0.5f, 6}, {1, 1.0f, 10}, {0, 0.5f, 8}}},
        {"tween writes the curve",
         [](const FXPropertyPtr& x) {
             // A set effect writes the curve value outright and ignores the starting 100: -4 to 4
             // gives -2 at 0.25.
             return std::vector<FXEffectPtr>{
                 FXEffectPtr(new fx::FlashFXEffectSetProperty(x, fx::LinearCurve(-4, 4)))};
         },
         100,
         {{0, 0.25f, -2}, {0, 0.75f, 2}}},
        {"union of add and tween",
         [&](const FXPropertyPtr& x) {
             // The set writes 1 each time, and the add adds only its curve's change: 5 at 0.5,
             // then 5 more at 1. Both steps give 6.
             return std::vector<FXEffectPtr>{FXEffectPtr(new fx::FlashFXEffectUnion(
                 FXEffectPtr(new fx::FlashFXEffectSetProperty(x, fx::ConstantCurve(1))),
                 add(x, fx::LinearCurve(0, 10))))};
         },
         50,
         {{0, 0.5f, 6}, {0, 1.0f, 6}}},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        LiveSprite* sprite = NewSprite("s");
        D(sprite)->setPosition(c.start, 0.0f);
        const std::vector<FXEffectPtr> effects =
            c.build(FXPropertyPtr(new fx::PropertyX(D(sprite))));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Applies the chosen effect at the given progress; the steps run in list order.
            effects[c.steps[i].effect]->apply(c.steps[i].t);
            float x, y;
            D(sprite)->getPosition(x, y);
            EXPECT_FLOAT_EQ(x, c.steps[i].expected);
        }
    }
}

// (1, -3) reads 2. The mult takes it through 1, 1.5 and 2 times that start, ending at a mean of 4,
// so both axes double.
TEST_F(FXEffectTest, MultOnTheProportionalScaleDoublesIt) {
    LiveSprite* sprite = NewSprite("s");
    D(sprite)->setScale(1.0f, -3.0f);
    const FXEffectPtr effect(new fx::FlashFXEffectMultProperty(
        FXPropertyPtr(new fx::PropertyScale(D(sprite))), fx::LinearCurve(1, 2)));
    for (float t : {0.0f, 0.5f, 1.0f}) {
        effect->apply(t);
    }
    float sx, sy;
    D(sprite)->getScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 2.0f);
    EXPECT_FLOAT_EQ(sy, -6.0f);
}

using LiveRaster = CPrototype<FlashRasterSpriteHitMask2>;

// A raster sprite 40 x 8 at (10, 20), counted by the collector alone.
LiveRaster* NewRaster() {
    // The rect reads back as x1, y1, x2, y2 = 10, 20, 50, 28.
    LiveRaster* raster = new LiveRaster();
    raster->setRect(10.0f, 20.0f, 40.0f, 8.0f);
    FlashMarkSweep::registerObject(GCRefOf(raster));
    return raster;
}

// The four values in the order getCustomBox gives them.
std::vector<float> CustomBoxOf(IFlashRasterSprite* raster) {
    std::vector<float> box(4);
    raster->getCustomBox(box[0], box[1], box[2], box[3]);
    return box;
}

TEST_F(FXEffectTest, CustomBoxPropertiesMoveOneEdgeOfARasterSprite) {
    struct EdgeCase {
        const char* name;
        std::function<FXPropertyPtr(IFlashDisplayObject*)> make;
        float read;               // on a sprite without a box: (0, 0, 1, 1)
        std::vector<float> box;   // after writing 0.5
        std::vector<float> rect;  // x1, y1, x2, y2 then
    };
    // Edges are fractions of the 40 by 8 rect: a start x of 0.5 moves x1 to 10 + 0.5 * 40 = 30,
    // and an end y of 0.5 moves y2 to 20 + 0.5 * 8 = 24.
    const EdgeCase cases[] = {
        {"start x", Make<fx::PropertyCustomBoxStartX>(), 0, {0.5f, 0, 1, 1}, {30, 20, 50, 28}},
        {"start y", Make<fx::PropertyCustomBoxStartY>(), 0, {0, 0.5f, 1, 1}, {10, 24, 50, 28}},
        {"end x", Make<fx::PropertyCustomBoxEndX>(), 1, {0, 0, 0.5f, 1}, {10, 20, 30, 28}},
        {"end y", Make<fx::PropertyCustomBoxEndY>(), 1, {0, 0, 1, 0.5f}, {10, 20, 50, 24}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRaster* raster = NewRaster();
        // The raster sprite is passed as a plain display object; the property finds the raster
        // interface itself.
        const FXPropertyPtr property = c.make(raster);
        EXPECT_EQ(property->getValue(), c.read);
        property->setValue(0.5f);
        EXPECT_EQ(CustomBoxOf(raster), c.box);
        std::vector<float> rect(4);
        raster->getRect(rect[0], rect[1], rect[2], rect[3]);
        EXPECT_EQ(rect, c.rect);

        // On an object that is no raster sprite: 0, and nothing written.
        LiveSprite* sprite = NewSprite("s");
        Put(D(sprite), {3, 4, 0, 1, 1, Color()});
        const FXPropertyPtr elsewhere = c.make(D(sprite));
        EXPECT_EQ(elsewhere->getValue(), 0.0f);
        elsewhere->setValue(0.5f);
        ExpectState(D(sprite), {3, 4, 0, 1, 1, Color()});
    }
}

TEST_F(FXEffectTest, AnAddOnACustomBoxEdgeClosesTheBoxOverARun) {
    LiveRaster* raster = NewRaster();
    // Runs the add over 2 seconds, so dt 1 advances the progress by 0.5.
    const fx::FXPtr timed(new fx::FlashFXEffectorLocal(
        FXEffectPtr(new fx::FlashFXEffectAddProperty(
            FXPropertyPtr(new fx::PropertyCustomBoxEndX(raster)), fx::LinearCurve(0, -0.75f))),
        2.0f));
    // Each pair is a dt and the expected box end x. The curve reaches -0.375 at t 0.5 and -0.75 at
    // t 1, which takes the end x from 1 to 0.625 and then to 0.25.
    const std::vector<std::pair<float, float>> steps = {
        {0.0f, 1.0f}, {1.0f, 0.625f}, {1.0f, 0.25f}};
    for (const auto& step : steps) {
        float dt = step.first;
        timed->update(dt);
        EXPECT_FLOAT_EQ(CustomBoxOf(raster)[2], step.second);
    }
    float x1, y1, x2, y2;
    raster->getRect(x1, y1, x2, y2);
    // An end x of 0.25 leaves 0.25 * 40 = 10 of width.
    EXPECT_FLOAT_EQ(x2 - x1, 10.0f);
}

// A property and curves that note every call in one journal.
std::vector<std::string>& CallJournal() {
    // A single journal shared by every property and curve in the order test; each case clears it
    // first.
    static std::vector<std::string> journal;
    return journal;
}

// Built over no object. It journals every read and write, and reads return 1.
class JournalProperty : public fx::FlashFXPropertyCombinator {
public:
    explicit JournalProperty(const std::string& name)
        : fx::FlashFXPropertyCombinator(nullptr), _name(name) {}
    void setValue(float) override { CallJournal().push_back("set " + _name); }
    float getValue() override {
        CallJournal().push_back("get " + _name);
        return 1.0f;
    }

private:
    std::string _name;
};

// The name itself is the data block, with no release function, since the literal is not owned.
// Every evaluation journals the name and returns 0.5.
FXCurvePtr JournalCurve(const char* name) {
    return FXCurvePtr(
        new fx::FXInterpolationBase(const_cast<char*>(name), nullptr, [](const void* data, float) {
            CallJournal().push_back(static_cast<const char*>(data));
            return 0.5f;
        }));
}

TEST_F(FXEffectTest, EffectsReadThenEvaluateThenWriteThenEvaluateAgain) {
    const FXPropertyPtr p(new JournalProperty("p"));
    const FXPropertyPtr q(new JournalProperty("q"));
    struct OrderCase {
        const char* name;
        FXEffectPtr effect;
        std::vector<std::string> calls;
    };
    // Add and mult evaluate their curve twice per apply: once before the write and once after.
    const std::vector<std::string> readEvalWriteEval = {"get p", "curve", "set p", "curve"};
    // A blend reads the property, evaluates its weight and its value, writes, and then evaluates
    // its value again. A set never reads. A union applies its first effect fully before its
    // second.
    const OrderCase cases[] = {
        {"add", FXEffectPtr(new fx::FlashFXEffectAddProperty(p, JournalCurve("curve"))),
         readEvalWriteEval},
        {"mult", FXEffectPtr(new fx::FlashFXEffectMultProperty(p, JournalCurve("curve"))),
         readEvalWriteEval},
        {"blend",
         FXEffectPtr(
             new fx::FlashFXEffectBlendProperty(p, JournalCurve("weight"), JournalCurve("value"))),
         {"get p", "weight", "value", "set p", "value"}},
        {"set",
         FXEffectPtr(new fx::FlashFXEffectSetProperty(p, JournalCurve("curve"))),
         {"curve", "set p"}},
        {"union",
         FXEffectPtr(new fx::FlashFXEffectUnion(
             FXEffectPtr(new fx::FlashFXEffectSetProperty(p, JournalCurve("first"))),
             FXEffectPtr(new fx::FlashFXEffectSetProperty(q, JournalCurve("second"))))),
         {"first", "set p", "second", "set q"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CallJournal().clear();
        c.effect->apply(0.5f);
        EXPECT_EQ(CallJournal(), c.calls);
    }
}

// Every effect lacks a property, a curve or both operands. The constant 20 would otherwise move x
// from 5.
TEST_F(FXEffectTest, EffectsWithoutPropertyOrCurveWriteNothing) {
    LiveSprite* sprite = NewSprite("s");
    D(sprite)->setPosition(5.0f, 0.0f);
    const FXPropertyPtr x(new fx::PropertyX(D(sprite)));
    const FXCurvePtr curve = fx::ConstantCurve(20.0f);
    const FXEffectPtr effects[] = {
        FXEffectPtr(new fx::FlashFXEffectAddProperty(x, FXCurvePtr())),
        FXEffectPtr(new fx::FlashFXEffectMultProperty(FXPropertyPtr(), curve)),
        FXEffectPtr(new fx::FlashFXEffectBlendProperty(x, curve, FXCurvePtr())),
        FXEffectPtr(new fx::FlashFXEffectSetProperty(FXPropertyPtr(), curve)),
        FXEffectPtr(new fx::FlashFXEffectUnion(FXEffectPtr(), FXEffectPtr())),
    };
    for (const FXEffectPtr& effect : effects) {
        effect->apply(1.0f);
    }
    float px, py;
    D(sprite)->getPosition(px, py);
    EXPECT_EQ(px, 5.0f);
}

TEST_F(FXEffectTest, ATimedEffectAndItsCloneShareWhatTheEffectRemembers) {
    LiveSprite* sprite = NewSprite("s");
    const auto x = [&] {
        float px, py;
        D(sprite)->getPosition(px, py);
        return px;
    };
    // The add effect is shared: the timed effector and its clone both apply this one object.
    const FXEffectPtr add(new fx::FlashFXEffectAddProperty(
        FXPropertyPtr(new fx::PropertyX(D(sprite))), fx::LinearCurve(0, 100)));
    const fx::FXPtr timed(new fx::FlashFXEffectorLocal(add, 1.0f));
    // Cloned before either runs, so the two share the add's remembered curve value.
    const fx::FXPtr copy = timed->clone();

    // A dt of 0 applies progress 0 and keeps the effector running.
    float dt = 0.0f;
    EXPECT_EQ(timed->update(dt), timed);
    dt = 1.0f;
    // dt 1 reaches the end of the one-second run, and the effector ends.
    EXPECT_FALSE(timed->update(dt));
    EXPECT_FLOAT_EQ(x(), 100.0f);
    // The copy starts from what the first run left in the shared effect: its start
    // takes the first run's change back, and its end adds it again.
    dt = 0.0f;
    // The copy's first apply happens at progress 0 and takes the first run's 100 back.
    EXPECT_EQ(copy->update(dt), copy);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    dt = 0.5f;
    copy->update(dt);
    EXPECT_FLOAT_EQ(x(), 50.0f);
    dt = 0.5f;
    // The copy ends after its full second, with the add again at 100.
    EXPECT_FALSE(copy->update(dt));
    EXPECT_FLOAT_EQ(x(), 100.0f);
}

}  // namespace
