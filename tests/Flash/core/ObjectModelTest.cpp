// The object model: typed casts by interface-id lists, the count and mark shared by
// both parts of a prototype object, instancing of prototypes, and construction that
// fails.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/DisplayObjectLink.h"
#include "Flash/core/FlashStage.h"
#include "Flash/core/IFlashMovieClip.h"
#include "Flash/core/IFlashParticleEffect.h"
#include "Flash/core/IFlashRasterSprite.h"
#include "Flash/core/IFlashText.h"

using namespace flashtest;

namespace {

// Leaves of the other display interfaces, with bodies that do nothing: they only
// carry the identifier lists of the display classes to the cast table.

class RasterLike : public IPrototype, public NullLeaf<IFlashRasterSprite> {
public:
    // The cast table reads this list; the "raster sprite" row's expected answers depend on it, so
    // changing an entry changes which casts answer non-null.
    static constexpr int32_t kInterfaceIds[] = {3, 4, 1, 0};
    // Marking is handed to the null-leaf base, so this object marks what a plain null leaf marks.
    void markChildren() override { NullLeaf<IFlashRasterSprite>::markChildren(); }
    Render::Texture* getTextureData() override { return nullptr; }
    void setCustomBox(float, float, float, float) override {}
    void getCustomBox(float&, float&, float&, float&) override {}
    void setSlice9Grid(float, float, float, float) override {}
    void getTexCoords(float&, float&, float&, float&) override {}
    void getRect(float&, float&, float&, float&) override {}
    void setGridMode2(int, int) override {}
};

// This class has no IPrototype base, so it is wrapped in CFlashUnknown rather than CPrototype, and
// its cast row expects no prototype answer.
class ParticleLike : public NullLeaf<IFlashParticleEffect> {
public:
    static constexpr int32_t kInterfaceIds[] = {1, 7, 0};
    bool isEnd() override { return true; }
    void reset() override {}
    void finish() override {}
    void pause() override {}
    void continue_() override {}
};

// Both a prototype and a container, so its cast row expects prototype, display object, sprite and
// movie clip answers together.
class MovieClipLike : public IPrototype, public FlashDisplayObjectContainer<IFlashMovieClip> {
public:
    static constexpr int32_t kInterfaceIds[] = {3, 5, 2, 1, 0};
    void markChildren() override { FlashDisplayObjectContainer<IFlashMovieClip>::markChildren(); }
    void rewind() override {}
    float getFrameRate() override { return 35.0f; }
    int nextFrame() override { return 0; }
    int prevFrame() override { return 0; }
    int gotoFrame(int) override { return 0; }
    int gotoLabel(const std::string&) override { return 0; }
    int getCurrentFrame() override { return 0; }
    void setPlayback(bool) override {}
    void setLooping(bool) override {}
    void setLoop(int, int) override {}
    int resolveLabelFrame(const std::string&) override { return 0; }
    void setPlaybackOperation(IPlaybackOperation*) override {}
    int countFrames() override { return 1; }
};

// A container that is no prototype (as the stage is).
class PlainContainer : public FlashDisplayObjectContainer<IFlashSprite> {
public:
    // Wrapped in CFlashUnknown, this list gives the same row as the stage: display object and
    // sprite, but no prototype.
    static constexpr int32_t kInterfaceIds[] = {2, 1, 0};
};

// Each test gets FlashTest's setup and teardown around it.
class ObjectModelTest : public FlashTest {};

// One row per object: a label for the failure trace, the object seen through IFlashUnknown, and
// eight expected cast answers.
struct CastRow {
    const char* what;
    // Prototype objects are passed in through their prototype part, which is one of the two parts
    // whose casts must agree.
    IFlashUnknown* object;
    // Expected non-null answers of asPrototype, asDisplayObject, asText,
    // asRasterSprite, asSprite, asMovieClip, asParticleEffect, asScrollingContainer.
    const char* answers;
};

// Only the null-ness of each cast is compared here; which part a cast points to is checked after
// the loop.
TEST_F(ObjectModelTest, CastsAnswerExactlyTheListedInterfaces) {
    // NewSprite and NewLeaf objects hold only the collector's reference, while
    // CreateStandAloneObject results also carry the creator's reference, which is dropped at the
    // end.
    LiveSprite* sprite = NewSprite("sprite");
    auto* text = CreateStandAloneObject<CPrototype<NullText>>();
    auto* raster = CreateStandAloneObject<CPrototype<RasterLike>>();
    auto* particle = CreateStandAloneObject<CFlashUnknown<ParticleLike>>();
    auto* clip = CreateStandAloneObject<CPrototype<MovieClipLike>>();
    auto* container = CreateStandAloneObject<CFlashUnknown<PlainContainer>>();
    LiveLeaf* leaf = NewLeaf("leaf");
    auto* stage = CreateStandAloneObject<LiveFlashStage>();
    auto* scrolling = CreateScrollingContainer(false, true, 0, 0, 100, 100);

    // Position i of each answers string belongs to cast i. Any character other than '-' means a
    // non-null answer is expected, so the letters only make the rows easier to read.
    const CastRow rows[] = {
        {"sprite", static_cast<IPrototype*>(sprite), "PD--S---"},
        {"text", static_cast<IPrototype*>(text), "PDT-----"},
        {"raster sprite", static_cast<IPrototype*>(raster), "PD-R----"},
        {"particle effect", particle, "-D----E-"},
        {"movie clip", static_cast<IPrototype*>(clip), "PD--SM--"},
        {"plain container", container, "-D--S---"},
        {"prototype leaf", static_cast<IPrototype*>(leaf), "PD------"},
        {"stage", stage, "-D--S---"},
        {"scrolling container", scrolling, "-D--S--C"},
    };
    for (const CastRow& row : rows) {
        SCOPED_TRACE(row.what);
        IFlashUnknown* o = row.object;
        // The answers are stored as const void* so that pointers to eight different interface
        // types fit one array; only their comparison with null is used.
        const void* answers[] = {o->asPrototype(),      o->asDisplayObject(),
                                 o->asText(),           o->asRasterSprite(),
                                 o->asSprite(),         o->asMovieClip(),
                                 o->asParticleEffect(), o->asScrollingContainer()};
        // The bound of 8 matches the eight casts, so each answers string must have at least eight
        // characters.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(answers[i] != nullptr, row.answers[i] != '-') << "cast " << i;
        }
    }
    // The casts answer the parts of the same object.
    EXPECT_EQ(sprite->asDisplayObject(), D(sprite));
    EXPECT_EQ(sprite->asSprite(), S(sprite));
    EXPECT_EQ(sprite->asPrototype(), static_cast<IPrototype*>(sprite));
    // The cast back from the display part gives the same prototype pointer as the sprite itself,
    // so the casts round-trip between the two parts.
    EXPECT_EQ(D(sprite)->asPrototype(), static_cast<IPrototype*>(sprite));
    // A chain of casts through another interface still reaches the movie-clip part of the same
    // object.
    EXPECT_EQ(clip->asSprite()->asMovieClip(), static_cast<IFlashMovieClip*>(clip));

    // Only objects that carry a creator's reference are released here. The sprite and the leaf
    // keep only the collector's reference, as the next test shows, so releasing them here would
    // drop the collector's last reference.
    for (IGCRef* counted : {GCRefOf(text), GCRefOf(raster), GCRefOf(particle), GCRefOf(clip),
                            GCRefOf(container), GCRefOf(stage), GCRefOf(scrolling)}) {
        counted->release();
    }
}

TEST_F(ObjectModelTest, CountsStartAtZeroAndTheLastReleaseDestroys) {
    // This leaf is made with new instead of NewLeaf, so it is never registered and its count
    // starts at zero.
    LiveLeaf* fresh = new LiveLeaf();
    fresh->setName("fresh");
    EXPECT_EQ(fresh->getRefCount(), 0);
    EXPECT_EQ(fresh->addRef(), 1);
    EXPECT_EQ(fresh->addRef(), 2);
    EXPECT_EQ(fresh->release(), 1);
    // At a count of 1 nothing has been destroyed yet.
    EXPECT_TRUE(TheJournal().calls.empty());
    // Going from one to zero destroys the object at once, and the journal entry uses the name set
    // above.
    EXPECT_EQ(fresh->release(), 0);
    EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"destroyed fresh"});

    // Registration takes the first reference and gives the unmarked colour.
    LiveLeaf* registered = NewLeaf("registered");
    EXPECT_EQ(registered->getRefCount(), 1);
    EXPECT_EQ(registered->getMark(), FlashMarkSweep::getUnmarkedColor());

    // A stand-alone object is counted by the collector and its creator.
    LiveSprite* standAlone = CreateStandAloneObject<LiveSprite>();
    // Two references: the collector's, taken at registration, and the one the caller receives.
    EXPECT_EQ(D(standAlone)->getRefCount(), 2);
    // This drops the creator's reference and leaves the collector's, so the sprite stays alive
    // until a collection.
    D(standAlone)->release();
}

TEST_F(ObjectModelTest, AliveHandlesSkipObjectsMarkedDead) {
    LiveLeaf* leaf = NewLeaf("leaf");
    // The leaf is unmarked at this point, so this works like addRef: 1 becomes 2.
    AddRefIfAlive(D(leaf));
    EXPECT_EQ(leaf->getRefCount(), 2);
    ReleaseIfAlive(D(leaf));
    EXPECT_EQ(leaf->getRefCount(), 1);

    // The mark is saved so that it can be restored below; the leaf then leaves the test with its
    // registration colour rather than the dead mark.
    const int mark = leaf->getMark();
    leaf->setMark(IGCRef::kDeadMark);
    EXPECT_EQ(leaf->getMark(), 255);
    // On an object carrying the dead mark, both alive-handle calls do nothing, and the count stays
    // at 1.
    AddRefIfAlive(D(leaf));
    EXPECT_EQ(leaf->getRefCount(), 1);
    ReleaseIfAlive(D(leaf));
    EXPECT_EQ(leaf->getRefCount(), 1);
    leaf->setMark(static_cast<int16_t>(mark));

    // A null pointer is accepted and ignored by both calls.
    AddRefIfAlive(nullptr);
    ReleaseIfAlive(nullptr);
}

TEST_F(ObjectModelTest, BothPartsOfAPrototypeObjectShareCountAndMark) {
    LiveSprite* sprite = NewSprite("sprite");
    IPrototype* prototypePart = sprite->asPrototype();
    IFlashDisplayObject* displayPart = sprite->asDisplayObject();
    // The two parts must be distinct addresses, or the shared count and mark below would pass
    // trivially on a single object.
    ASSERT_NE(static_cast<void*>(prototypePart), static_cast<void*>(displayPart));

    // The count starts at 1 from registration, so the first addRef through either part gives 2.
    EXPECT_EQ(prototypePart->addRef(), 2);
    EXPECT_EQ(displayPart->getRefCount(), 2);
    EXPECT_EQ(displayPart->addRef(), 3);
    EXPECT_EQ(prototypePart->getRefCount(), 3);
    // The mark value here is arbitrary; what matters is that it is seen through the other part.
    prototypePart->setMark(-3);
    EXPECT_EQ(displayPart->getMark(), -3);
    // The unmarked colour is restored so that the collector treats the sprite as an ordinary
    // registered object again.
    displayPart->setMark(FlashMarkSweep::getUnmarkedColor());
    EXPECT_EQ(prototypePart->getMark(), FlashMarkSweep::getUnmarkedColor());
    // Releasing back to 1 leaves the collector's registration reference.
    EXPECT_EQ(prototypePart->release(), 2);
    EXPECT_EQ(displayPart->release(), 1);
}

TEST_F(ObjectModelTest, InstancesCopyTheOwnerAndAreRegistered) {
    // A weak prototype (never registered) that the test holds.
    auto* weak = new CPrototypeWeak<TestLeaf>(4.0f, 6.0f);
    // The instance made below copies this name.
    weak->setName("symbol");
    // A weak prototype starts at a count of zero because it is never registered, so this reference
    // is the test's hold and brings it to 1.
    weak->addRef();

    const size_t registered = FlashMarkSweep::getObjectCount();
    // Instancing registers the new object, which adds one to the collector's count and gives the
    // instance a count of 1.
    IFlashDisplayObject* first = weak->createInstance()->asDisplayObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), registered + 1);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(first->getName(), "symbol");
    // The instance holds its prototype.
    EXPECT_EQ(weak->getRefCount(), 2);
    // The instance is a plain CPrototype whose owner is the weak prototype's reference.
    auto* firstLive = dynamic_cast<CPrototype<TestLeaf>*>(first);
    ASSERT_NE(firstLive, nullptr);
    EXPECT_EQ(firstLive->getOwner(), GCRefOf(weak));
    // A plain instance, not another weak prototype.
    EXPECT_EQ(dynamic_cast<CPrototypeWeak<TestLeaf>*>(first), nullptr);

    // A clone of the instance keeps the same owner.
    first->setPosition(3.0f, 5.0f);
    // Instancing the instance gives another instance owned by the weak prototype rather than by
    // the first instance, so the weak count goes from 2 to 3.
    IFlashDisplayObject* clone = first->asPrototype()->createInstance()->asDisplayObject();
    EXPECT_EQ(weak->getRefCount(), 3);
    float x = 0.0f, y = 0.0f;
    clone->getPosition(x, y);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(y, 5.0f);
    EXPECT_EQ(dynamic_cast<CPrototype<TestLeaf>*>(clone)->getOwner(), GCRefOf(weak));

    // Collected instances give the prototype back.
    FlashMarkSweep::collect();
    // The collection destroys both unreferenced instances, and each one gives back its reference
    // to the owner, taking 3 down to 1.
    EXPECT_EQ(weak->getRefCount(), 1);
    // The test's own reference is the last one, so this release destroys the weak prototype.
    EXPECT_EQ(weak->release(), 0);
}

// Each object has its own lifeline, made when first asked for (here by links, as
// by a script receiving the object) and ended by its destruction; an instance
// starts without its prototype's, whatever its interface or class, and objects
// nobody asked about have none.
TEST_F(ObjectModelTest, EachObjectHasALifelineOfItsOwnFromTheFirstRequest) {
    // This baseline is taken before any object is made, so the final check shows that every
    // lifeline made here has ended.
    const size_t before = DisplayObjectLifelines::GetObjectCount();
    LiveSprite* sprite = NewSprite("sprite");
    // The extra reference keeps the sprite alive through the first collection.
    GCRefOf(sprite)->addRef();
    auto* weak = new CPrototypeWeak<TestLeaf>(4.0f, 6.0f);
    weak->addRef();
    EXPECT_EQ(DisplayObjectLifelines::GetObjectCount(), before);

    // The prototype's lifeline first, then its instance's and the sprite's: each
    // found from the object's interface.
    DisplayObjectLink prototypeLink;
    // Resetting a link asks for the object's lifeline, and the first such request creates it.
    prototypeLink.reset(weak);
    IFlashDisplayObject* instance = weak->createInstance()->asDisplayObject();
    instance->addRef();
    DisplayObjectLink instanceLink;
    // The instance gets a lifeline of its own, distinct from its prototype's.
    instanceLink.reset(instance);
    DisplayObjectLink spriteLink;
    spriteLink.reset(static_cast<IFlashSprite*>(sprite));
    DisplayObjectLink spriteAgain;
    // The same sprite reached through its display interface reuses the sprite's lifeline, so four
    // links make only three lifelines.
    spriteAgain.reset(D(sprite));
    EXPECT_EQ(DisplayObjectLifelines::GetObjectCount(), before + 3);

    // After this release the instance holds only the collector's reference, so the collection
    // below destroys it.
    instance->release();
    FlashMarkSweep::collect();
    EXPECT_TRUE(instanceLink.isGone());
    // The prototype is still alive because the test holds it, even though its instance is gone.
    EXPECT_FALSE(prototypeLink.isGone());
    EXPECT_EQ(prototypeLink.get(), static_cast<IFlashDisplayObject*>(weak));
    // Destruction by release ends the lifeline at once, with no collection needed.
    EXPECT_EQ(weak->release(), 0);
    EXPECT_TRUE(prototypeLink.isGone());
    EXPECT_FALSE(spriteLink.isGone());
    // The sprite is attached to nothing, so once the extra reference is dropped the collection
    // destroys it.
    GCRefOf(sprite)->release();
    FlashMarkSweep::collect();
    EXPECT_TRUE(spriteLink.isGone());
    // Both sprite links share one lifeline, so both see the destruction.
    EXPECT_TRUE(spriteAgain.isGone());
    EXPECT_EQ(spriteAgain.get(), nullptr);
    // Every lifeline made in this test has ended by now.
    EXPECT_EQ(DisplayObjectLifelines::GetObjectCount(), before);
}

TEST_F(ObjectModelTest, AConstructorThatThrowsRegistersAndLeaksNothing) {
    auto* weak = new CPrototypeWeak<TestLeaf>();
    weak->addRef();
    const size_t registered = FlashMarkSweep::getObjectCount();

    // This flag is static, so it is cleared right after the throwing calls; otherwise every later
    // TestLeaf construction would throw.
    TestLeaf::failConstruction = true;
    // Instancing, the default stand-alone constructor and the one with arguments must each throw
    // the same error.
    EXPECT_THROW(weak->createInstance(), std::runtime_error);
    EXPECT_THROW(CreateStandAloneObject<LiveLeaf>(), std::runtime_error);
    EXPECT_THROW(CreateStandAloneObject<LiveLeaf>(1.0f, 2.0f), std::runtime_error);
    TestLeaf::failConstruction = false;

    // No failed construction left an entry in the collector.
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), registered);
    // The failed instance holds no reference to its prototype: the count is back at the test's
    // single hold.
    EXPECT_EQ(weak->getRefCount(), 1);
    weak->release();
}

TEST_F(ObjectModelTest, ASpriteCopyInstancesTheChildrenOfItsSource) {
    LiveSprite* prototype = NewSprite("box");
    D(prototype)->setPosition(7.0f, 8.0f);
    D(prototype)->setColor(Color(10, 20, 30, 40));
    D(prototype)->setVisible(false);
    LiveSprite* holder = NewSprite("holder");
    // The prototype has a parent, but the check on the copy below shows the parent is not copied.
    S(holder)->addChild(D(prototype));
    // The children the copy must instance.
    S(prototype)->addChild(NewLeaf("a"));
    S(prototype)->addChild(NewLeaf("b"));

    IFlashSprite* copy = prototype->createInstance()->asSprite();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getName(), "box");
    EXPECT_EQ(copy->getColor(), Color(10, 20, 30, 40));
    EXPECT_FALSE(copy->getVisible());
    float x = 0.0f, y = 0.0f;
    copy->getPosition(x, y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 8.0f);
    ASSERT_EQ(copy->getChildrenCount(), 2);
    for (int i = 0; i < 2; ++i) {
        IFlashDisplayObject* child = copy->getChildAt(i);
        // Each child of the copy is a new object with the same name, not the prototype's child
        // shared.
        EXPECT_NE(child, S(prototype)->getChildAt(i));
        EXPECT_EQ(child->getName(), S(prototype)->getChildAt(i)->getName());
        // The copied children are attached to the copy.
        EXPECT_EQ(child->getParent(), copy);
        // The copied children carry only the registration reference; attaching them added none.
        EXPECT_EQ(child->getRefCount(), 1);
    }
}

TEST_F(ObjectModelTest, ACopyThatFailsHalfWayLeavesItsFirstChildrenDetached) {
    LiveSprite* prototype = NewSprite("box");
    S(prototype)->addChild(NewLeaf("a"));
    S(prototype)->addChild(NewLeaf("b"));
    const size_t registered = FlashMarkSweep::getObjectCount();

    // "a" is copied, the copy of "b" throws.
    TestLeaf::copiesAllowed = 1;
    // The copy of the second child throws, after the copy of the first child has already been made
    // and registered.
    EXPECT_THROW(prototype->createInstance(), std::runtime_error);
    // The static limit is reset straight after the throw, before any assertion can end the test
    // early.
    TestLeaf::copiesAllowed = -1;

    // The copy of "a" stays registered, unreachable and without a parent.
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), registered + 1);
    // The stack root keeps the prototype, and through it the original children, alive across the
    // collection, so that only the orphaned copy is unreachable.
    FlashMarkSweep::StackRoot keep(D(prototype));
    FlashMarkSweep::collect();
    // The single destruction is the copy of "a", which is named like the child it copies.
    EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"destroyed a"});
    // The copy had no parent when it was destroyed.
    EXPECT_TRUE(TheJournal().destroyedAttached.empty());
    // With the orphan collected, the collector's count is back to its value before the failed
    // copy.
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), registered);
}

}  // namespace
