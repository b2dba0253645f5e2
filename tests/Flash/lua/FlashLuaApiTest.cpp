// The display list's Lua classes in the engine's Lua state: the case table of
// tests/Flash/data/flash_lua_cases.lua on objects built natively, the lifetime of
// counted and plain values, and the order of the registrations that start-up runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/luabind.hpp>

#include "Core/LuaApi.h"
#include "Core/Script.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/QuadRecorder.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashText.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/DisplayObjectLifelines.h"
#include "Flash/core/FlashClipContainer.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "FreeType/Text.h"
#include "FreeType/TextRenderCache.h"
#include "Render/Texture.h"
#include "Support/WidgetKit.h"

namespace flashtest {
namespace {

// Appends to the shared test journal that tests read back as TheJournal().calls.
void RecordNativeCall(const std::string& line) {
    TheJournal().calls.push_back(line);
}

// Stream formatting of the four numbers, e.g. customBox with 0, 0, 10 and 2.5 gives "customBox 0 0
// 10 2.5".
std::string NativeCallWithNumbers(const std::string& what, float a, float b, float c, float d) {
    std::ostringstream out;
    out << what << " " << a << " " << b << " " << c << " " << d;
    return out.str();
}

// A text field that keeps its values and records setText.
class RecordingText : public NullText {
public:
    // Both records the call and keeps the text, so getText returns what was last set.
    void setText(const std::string& text) override {
        RecordNativeCall("setText " + text);
        _text = text;
    }
    std::string getText() override { return _text; }
    void setWidth(float width) override { _width = width; }
    void setHeight(float height) override { _height = height; }
    void setPrescale(float prescale) override { _prescale = prescale; }
    float getWidth() override { return _width; }
    float getHeight() override { return _height; }
    float getPrescale() override { return _prescale; }
    void setSnapToPixels(bool snap) override { _snap = snap; }
    void setSeparateEffects(bool separate) override { _separate = separate; }
    bool getSnapToPixels() override { return _snap; }
    bool getSeparateEffects() override { return _separate; }

private:
    std::string _text;
    float _width = 0.0f;
    float _height = 0.0f;
    // The getters report these until a script sets them: prescale 1, pixel snapping on, separate
    // effects off.
    float _prescale = 1.0f;
    bool _snap = true;
    bool _separate = false;
};

// A raster sprite that records its box and grid and answers a texture when given.
class RecordingRaster : public NullLeaf<IFlashRasterSprite> {
public:
    static constexpr int32_t kInterfaceIds[] = {IFlashRasterSprite::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};

    explicit RecordingRaster(Render::Texture* texture) : _texture(texture) {}

    // Null when built without a texture, as the case table's bare raster is.
    Render::Texture* getTextureData() override { return _texture; }
    // Box and grid writes are only recorded; the matching getters leave their outputs untouched.
    void setCustomBox(float left, float top, float right, float bottom) override {
        RecordNativeCall(NativeCallWithNumbers("customBox", left, top, right, bottom));
    }
    void getCustomBox(float&, float&, float&, float&) override {}
    void setSlice9Grid(float left, float top, float right, float bottom) override {
        RecordNativeCall(NativeCallWithNumbers("slice9Grid", left, top, right, bottom));
    }
    void getTexCoords(float&, float&, float&, float&) override {}
    void getRect(float&, float&, float&, float&) override {}
    void setGridMode2(int, int) override {}

private:
    Render::Texture* _texture;
};

// A particle effect that records its operations; finishing ends it.
class RecordingEffect : public NullLeaf<IFlashParticleEffect> {
public:
    static constexpr int32_t kInterfaceIds[] = {IFlashParticleEffect::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};

    // Reports ended only after finish; reset does not clear the flag.
    bool isEnd() override {
        RecordNativeCall("isEnd");
        return _ended;
    }
    void reset() override { RecordNativeCall("reset"); }
    void finish() override {
        RecordNativeCall("finish");
        _ended = true;
    }
    void pause() override { RecordNativeCall("pause"); }
    void continue_() override { RecordNativeCall("continue"); }

private:
    bool _ended = false;
};

// A leaf whose position can be neither read nor written: both throw.
class PositionlessLeaf : public NullLeaf<IFlashDisplayObject> {
public:
    static constexpr int32_t kInterfaceIds[] = {IFlashDisplayObject::kInterfaceId, 0};

    // Both directions throw, so the test can compare how the fast members and luabind turn an
    // object's C++ exception into a Lua error.
    void setPosition(float, float) override { throw std::runtime_error("position refused"); }
    void getPosition(float&, float&) const override {
        throw std::runtime_error("position refused");
    }
};

class LuaTestDrawOperation : public IFlashCustomDrawOperation {
public:
    virtual ~LuaTestDrawOperation() {}
    // Lets every draw go ahead and does nothing else; the tests use it as a value that is not a
    // display object.
    bool beforeDraw(IFlashDisplayObject*, FlashRender&) override { return true; }
    void afterDraw(IFlashDisplayObject*, FlashRender&) override {}
    void markChildren() override {}
};

// Ten frames that seek anywhere; the label "go" is frame 4.
class TenFrameDecoder : public IMovieClipDecoder {
public:
    virtual ~TenFrameDecoder() {}
    int getFrameCount() override { return 10; }
    // Rejects targets outside 0..9 without moving current; otherwise jumps straight there.
    bool seekFrame(int& current, int target, FlashMovieClip&) override {
        if (target < 0 || target >= 10) {
            return false;
        }
        current = target;
        return true;
    }
    // Any other label maps to frame 0.
    int getLabelFrame(const std::string& label) override { return label == "go" ? 4 : 0; }
    void markChildren() override {}
};

template <class Object, class... Args>
Object* NewRegisteredFlashObject(Args&&... args) {
    // Registers the new object with FlashMarkSweep so that collector can free it once nothing
    // keeps it.
    Object* object = new Object(std::forward<Args>(args)...);
    FlashMarkSweep::registerObject(GCRefOf(object));
    return object;
}

// Puts each of the display object's members that skip luabind's dispatch beside
// the luabind function it stands in for (its upvalue), in the global table
// "fastMembers": {fast, luabind} by the method's name, and by "x.get", "x.set",
// ... for a field's accessors.
void PublishFastFlashMembers(lua_State* L) {
    // Stack: the table to publish, then the class table of IFlashDisplayObject from luabind's
    // registry, whose members give the functions to pair.
    lua_newtable(L);
    const int published = lua_gettop(L);
    luabind::detail::class_registry::get_registry(L)
        ->find_class(typeid(IFlashDisplayObject))
        ->get_table(L);
    const int members = lua_gettop(L);
    // Publishes the function on the top under key, and pops it.
    auto publish = [L, published](const std::string& key) {
        // With a function f on top: a new pair table gets f at 1 and f's first upvalue, the
        // luabind function, at 2; setfield pops the pair, then f is popped.
        lua_createtable(L, 2, 0);
        lua_pushvalue(L, -2);
        lua_rawseti(L, -2, 1);
        lua_getupvalue(L, -2, 1);
        lua_rawseti(L, -2, 2);
        lua_setfield(L, published, key.c_str());
        lua_pop(L, 1);
    };
    for (const char* method : {"getPosition", "setPosition"}) {
        // A method's fast function sits in the class table under its own name.
        lua_getfield(L, members, method);
        publish(method);
    }
    for (const char* field : {"x", "y"}) {
        // A field's value is a function whose first and second upvalues are its getter and setter;
        // each is published in turn while the field stays on the stack until the pop below.
        lua_getfield(L, members, field);
        lua_getupvalue(L, -1, 1);
        publish(std::string(field) + ".get");
        lua_getupvalue(L, -1, 2);
        publish(std::string(field) + ".set");
        lua_pop(L, 1);
    }
    // Pops the class table, leaving the published table on top for setglobal.
    lua_pop(L, 1);
    lua_setglobal(L, "fastMembers");
}

// The journal's calls since the last call, joined by ", ".
int NativeCallsForLua(lua_State* L) {
    // Joins and clears, e.g. reset then finish gives "reset, finish", and the next call returns
    // only newer calls.
    std::string joined;
    for (const std::string& call : TheJournal().calls) {
        joined += (joined.empty() ? "" : ", ") + call;
    }
    TheJournal().calls.clear();
    // An empty journal pushes an empty string.
    lua_pushlstring(L, joined.data(), joined.size());
    return 1;
}

class FlashLuaApi : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        lua_State* L = FlashLuaState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        // Registered in each test's setup so scripts can read the native calls; TearDown nils the
        // global again.
        lua_register(L, "nativeCalls", &NativeCallsForLua);
    }
    void TearDown() override {
        {
            lua_State* L = FlashLuaState();
            std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
            // Every global a test may set is cleared so the collection below can free the values
            // and the objects they hold before the fixture tears down.
            for (const char* name :
                 {"root",   "leaf",     "c",          "tinted",       "mirror",
                  "clip",   "text",     "raster",     "bare",         "effect",
                  "drawOp", "failures", "casesRun",   "nativeCalls",  "held",
                  "plain",  "clipBox",  "clipSprite", "positionless", "fastMembers",
                  "keeper", "doomed",   "spareA",     "spareB",       "scrolling"}) {
                lua_pushnil(L);
                lua_setglobal(L, name);
            }
        }
        Script::CollectGarbage();
        FlashTest::TearDown();
    }

    template <class T>
    void SetGlobal(const char* name, T* value) {
        lua_State* L = FlashLuaState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        // luabind converts through the static type T, so the type argument chooses the class the
        // script sees, e.g. clipBox as FlashClipContainer or as IFlashSprite.
        luabind::globals(L)[name] = value;
    }
};

TEST_F(FlashLuaApi, CaseTable) {
    // A small tree for the cases: root holds a and leaf, a holds b, b holds c, and leaf sits at
    // (3, 4).
    LiveSprite* root = NewSprite("root");
    LiveSprite* a = NewSprite("a");
    LiveSprite* b = NewSprite("b");
    LiveLeaf* leaf = NewLeaf("leaf");
    LiveLeaf* c = NewLeaf("c");
    root->addChild(D(a));
    root->addChild(leaf);
    a->addChild(D(b));
    b->addChild(c);
    leaf->setPosition(3, 4);

    LiveLeaf* tinted = NewLeaf("tinted");
    // Starting state the cases change: a green tint at alpha 128, later expected red with the same
    // alpha.
    tinted->setColor(Color(0, 255, 0, 128));
    tinted->setScale(2, 4);
    LiveLeaf* mirror = NewLeaf("mirror");
    FlashMatrix flip;
    flip.m[4] = -1.0f;
    mirror->setMatrix(flip);

    auto* clip = NewRegisteredFlashObject<CPrototype<FlashMovieClip>>();
    clip->setDecoder(new CGCRef<TenFrameDecoder>());
    Render::Texture texture(1, 1, 0);
    auto* text = NewRegisteredFlashObject<CPrototype<RecordingText>>();
    auto* raster = NewRegisteredFlashObject<CFlashUnknown<RecordingRaster>>(&texture);
    auto* bare = NewRegisteredFlashObject<CFlashUnknown<RecordingRaster>>(nullptr);
    auto* effect = NewRegisteredFlashObject<CFlashUnknown<RecordingEffect>>();
    auto* clipBox = CreateFlashClipContainer(0, 0, 0, 0);
    // The false adopts the count the creator handed over, so this pointer releases it at scope
    // end; the draw operation's pointer below adds its own count instead.
    boost::intrusive_ptr<IGCRef> keepClipBox(GCRefOf(clipBox), false);
    auto* drawOp = new CGCRef<LuaTestDrawOperation>();
    boost::intrusive_ptr<IGCRef> keepDrawOp(drawOp);

    SetGlobal<IFlashSprite>("root", root);
    SetGlobal<IFlashDisplayObject>("leaf", leaf);
    SetGlobal<IFlashDisplayObject>("c", c);
    SetGlobal<IFlashDisplayObject>("tinted", tinted);
    SetGlobal<IFlashDisplayObject>("mirror", mirror);
    SetGlobal<IFlashMovieClip>("clip", clip);
    SetGlobal<IFlashText>("text", text);
    SetGlobal<IFlashRasterSprite>("raster", raster);
    SetGlobal<IFlashRasterSprite>("bare", bare);
    SetGlobal<IFlashParticleEffect>("effect", effect);
    SetGlobal<IFlashCustomDrawOperation>("drawOp", drawOp);
    SetGlobal<FlashClipContainer>("clipBox", clipBox);
    // The same container is published twice, through two static types.
    SetGlobal<IFlashSprite>("clipSprite", clipBox);

    // The case files are found through ENGINE_SOURCE_DIR; without it the test stops here.
    const char* source = std::getenv("ENGINE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // The shared runner is loaded before the case file; after both, the globals failures and
    // casesRun hold the outcome.
    RunFlashLua(std::string("dofile('") + source + "/tests/Support/data/lua_case_runner.lua')");
    RunFlashLua(std::string("dofile('") + source + "/tests/Flash/data/flash_lua_cases.lua')");
    EXPECT_EQ(FlashLuaString("table.concat(failures, '\\n')"), "");
    // Guards against a case file that loads but runs few or no cases.
    EXPECT_GT(std::atoi(FlashLuaString("casesRun").c_str()), 30);

    // What the cases left on the native side.
    EXPECT_EQ(tinted->getColor(), Color(255, 0, 0, 128));
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->getLoopStart(), 2);
    EXPECT_EQ(clip->getLoopEnd(), 5);
    EXPECT_EQ(root->getChildrenCount(), 2);
    EXPECT_EQ(root->getChildAt(1), D(leaf));
}

// The hot members that skip luabind's dispatch, each called beside the luabind
// function it stands in for with the same arguments: the same results, the same
// errors and texts (a wrong self, count or type of argument, an exception of the
// object) and the same effect on the objects.
TEST_F(FlashLuaApi, FastMembersAnswerAsTheirLuabindFunctions) {
    LiveSprite* root = NewSprite("root");
    LiveLeaf* leaf = NewLeaf("leaf");
    root->addChild(leaf);
    SetGlobal<IFlashSprite>("root", root);
    SetGlobal<IFlashDisplayObject>("leaf", leaf);
    auto* clipBox = CreateFlashClipContainer(0, 0, 0, 0);
    boost::intrusive_ptr<IGCRef> keepClipBox(GCRefOf(clipBox), false);
    auto* drawOp = new CGCRef<LuaTestDrawOperation>();
    boost::intrusive_ptr<IGCRef> keepDrawOp(drawOp);
    SetGlobal<FlashClipContainer>("clipBox", clipBox);
    SetGlobal<IFlashDisplayObject>("positionless",
                                   NewRegisteredFlashObject<CFlashUnknown<PositionlessLeaf>>());
    SetGlobal<IFlashCustomDrawOperation>("drawOp", drawOp);
    {
        lua_State* L = FlashLuaState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        // Under the Lua lock, since it works on the shared stack directly; the check that follows
        // needs each fast function to differ from the luabind one it wraps and be what every
        // class's value finds.
        PublishFastFlashMembers(L);
    }

    // Every class's values reach the fast members.
    EXPECT_EQ(FlashLuaString(R"(
        (function()
            local fast, luabind = fastMembers.getPosition[1], fastMembers.getPosition[2]
            return fast ~= luabind and type(luabind) == "function" and leaf.getPosition == fast and
                root.getPosition == fast and clipBox.getPosition == fast and
                clipBox:Sprite().getPosition == fast and leaf.setPosition == fastMembers.setPosition[1]
        end)())"),
              "true");

    // Each call runs through both functions of its pair, after leaf and root are reset to (3, 4)
    // and (0, 0) by the luabind setter; the pcall results, nil holes included through table.maxn,
    // and both positions afterwards make one string, and any pair of strings that differ is
    // listed.
    RunFlashLua(R"(
        local function arguments(...) return {n = select("#", ...), ...} end
        local calls = {
            {"getPosition", arguments(leaf)}, {"getPosition", arguments(root)},
            {"getPosition", arguments(clipBox)}, {"getPosition", arguments()},
            {"getPosition", arguments(leaf, 1)}, {"getPosition", arguments(drawOp)},
            {"getPosition", arguments("leaf")}, {"getPosition", arguments(nil)},
            {"getPosition", arguments(positionless)}, {"getPosition", arguments(newproxy(true))},
            {"setPosition", arguments(leaf, 1, 2)}, {"setPosition", arguments(root, 5, 6)},
            {"setPosition", arguments(leaf, 1)}, {"setPosition", arguments(leaf, 1, "2")},
            {"setPosition", arguments(leaf, true, 2)}, {"setPosition", arguments(leaf, 1, 2, 3)},
            {"setPosition", arguments(drawOp, 1, 2)}, {"setPosition", arguments(7, 1, 2)},
            {"setPosition", arguments(positionless, 1, 2)},
            {"x.get", arguments(leaf)}, {"x.get", arguments(root)}, {"x.get", arguments(drawOp)},
            {"x.get", arguments(leaf, 1)}, {"x.get", arguments(positionless)},
            {"x.set", arguments(leaf, 7)}, {"x.set", arguments(root, 8)},
            {"x.set", arguments(leaf, "7")}, {"x.set", arguments(leaf)},
            {"x.set", arguments(leaf, nil)}, {"x.set", arguments(drawOp, 7)},
            {"x.set", arguments(positionless, 7)}, {"x.set", arguments(newproxy(true), 7)},
            {"y.get", arguments(leaf)}, {"y.get", arguments(clipBox)}, {"y.get", arguments({})},
            {"y.set", arguments(leaf, 9)}, {"y.set", arguments(leaf, 9, 9)},
            {"y.set", arguments(drawOp, 9)},
        }
        local function outcome(f, call)
            local set, get = fastMembers.setPosition[2], fastMembers.getPosition[2]
            set(leaf, 3, 4)
            set(root, 0, 0)
            local results = {pcall(f, unpack(call, 1, call.n))}
            for i = 1, table.maxn(results) do
                results[i] = tostring(results[i])
            end
            return table.concat(results, ",") .. " / " .. table.concat({get(leaf)}, ",") ..
                " " .. table.concat({get(root)}, ",")
        end
        local differences, errors = {}, 0
        for i, call in ipairs(calls) do
            local pair = fastMembers[call[1]]
            local fast, luabind = outcome(pair[1], call[2]), outcome(pair[2], call[2])
            if fast ~= luabind then
                differences[#differences + 1] =
                    call[1] .. " (" .. i .. "): " .. fast .. " ~= " .. luabind
            end
            if fast:find("false,", 1, true) == 1 then
                errors = errors + 1
            end
        end
        fastMemberDifferences = table.concat(differences, "\n")
        fastMemberErrors = errors
        local ok, message = pcall(fastMembers.getPosition[1], drawOp)
        wrongSelfError = message
    )");
    // No call may answer differently, and 26 of them must raise, so the comparison covers error
    // paths as well as successes.
    EXPECT_EQ(FlashLuaString("fastMemberDifferences"), "");
    EXPECT_EQ(FlashLuaString("fastMemberErrors"), "26");
    // A wrong self gets luabind's own overload message from the fast function too.
    EXPECT_EQ(FlashLuaString("wrongSelfError").rfind("No matching overload found, candidates:", 0),
              0u);
    RunFlashLua("fastMemberDifferences = nil; fastMemberErrors = nil; wrongSelfError = nil");

    // Through the fields as scripts write them.
    RunFlashLua("leaf.x = 11; leaf.y = leaf.x + 1");
    // The field write set 11, and y was written from the read-back x, hence 12.
    float x = 0.0f, y = 0.0f;
    leaf->getPosition(x, y);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(y, 12.0f);
}

TEST_F(FlashLuaApi, HardPtrValuesKeepTheirObjectAndPlainValuesDoNot) {
    LiveLeaf* held = NewLeaf("held");
    LiveLeaf* plain = NewLeaf("plain");
    SetGlobal<IFlashDisplayObject>("held", held);
    SetGlobal<IFlashDisplayObject>("plain", plain);
    // hardPtr replaces the plain value with one that holds a count on the object, raising it from
    // 1 to 2.
    RunFlashLua("held = held:hardPtr()");
    EXPECT_EQ(held->getRefCount(), 2);

    // Cleanup frees only uncounted objects: plain is destroyed, while held survives and still
    // answers from Lua.
    CleanupAllCleanables();
    EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"destroyed plain"});
    ASSERT_EQ(FlashLuaString("held:getName()"), "held");

    // Lua lets go of the value; the next collection takes the object.
    RunFlashLua("held = nil");
    // Lua's collection drops the value's count back to 1; only the display-object collection then
    // destroys held.
    Script::CollectGarbage();
    EXPECT_EQ(held->getRefCount(), 1);
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, (std::vector<std::string>{"destroyed plain", "destroyed held"}));
}

// Where scripts get plain values of display objects: every function and field that
// hands one out, the handler of an event and the values native code sets. Each
// getter runs on live objects and keeps its result in kept[<getter>]; the test then
// lets the collector free every object but "keeper".
const char* const kKeepDisplayValues = R"lua(
    local doomedSprite = doomed:Sprite()
    kept = {
        nativeGlobal = doomed,
        getChildAt = doomed:getChildAt(0),
        getChildByName = doomed:getChildByName("leaf"),
        spriteGetChildAt = doomedSprite:getChildAt(0),
        spriteGetChildByName = doomedSprite:getChildByName("leaf"),
        getParent = leaf:getParent(),
        parent = leaf.parent,
        getRoot = leaf:getRoot(),
        root = leaf.root,
        getCommonAncestor = leaf:getCommonAncestor(doomed),
        query = doomed:query("leaf"),
        Sprite = doomedSprite,
        sprite = doomed.sprite,
        MovieClip = clip:MovieClip(),
        movieClip = clip.movieClip,
        Text = text:Text(),
        textField = text.textField,
        RasterSprite = raster:RasterSprite(),
        rasterSprite = raster.rasterSprite,
        ParticleEffect = effect:ParticleEffect(),
        ScrollingContainer = scrolling:ScrollingContainer(),
        clipContainerSprite = clipBox:Sprite(),
        addChild = doomedSprite:addChild(spareA),
        addChildAt = doomedSprite:addChildAt(spareB, 0),
        removeChild = doomedSprite:removeChild(spareA),
        removeChildAt = doomedSprite:removeChildAt(0),
        fQueryGet = fQuery(doomed):get(),
        fQueryGetAt = fQuery(doomed):add(leaf):get(1),
    }
    fQuery(doomed):children():apply(function(o) kept.fQueryApply = o end)
    fQuery(doomed):children():filter(function(o) kept.fQueryFilter = o; return true end)
    fQuery(leaf):closest(function(o) kept.fQueryClosest = o; return true end)
    fQuery(doomed):bind("keep", function(o, e)
        kept.handlerObject, kept.eventTarget, kept.eventCurrentTarget = o, e.target, e.currentTarget
    end)
    fQuery(doomed):send("keep")
    fQuery(doomed):unbindAll()

    -- Every way a value is used: as the self of a method or a field (through luabind
    -- and through the fast members), as an argument, in tostring, == and fQuery.
    keptUses = {
        method = function(v) return v:getName() end,
        fastMethod = function(v) return v:getPosition() end,
        fastSetter = function(v) v:setPosition(1, 2) end,
        fastField = function(v) return v.x end,
        fastFieldWrite = function(v) v.y = 3 end,
        field = function(v) return v.name end,
        fieldWrite = function(v) v.visible = true end,
        argument = function(v) return keeper:getChildIndex(v) end,
        requiredArgument = function(v) keeper:applyTransform(v) end,
        globalArgument = function(v) return DisplayObjectHash(v) end,
        tostring = function(v) return tostring(v) end,
        equalLeft = function(v) return v == keeper end,
        equalRight = function(v) return keeper == v end,
        fQuery = function(v) return fQuery(v) end,
    }
    -- "<getter> <use>: <what went wrong>" for each use that does not end as expected.
    function checkKeptUses(gone)
        local failures = {}
        for getter, value in pairs(kept) do
            for use, f in pairs(keptUses) do
                local ok, message = pcall(f, value)
                if gone and (ok or not tostring(message):find(
                        "the display object is gone (the collector freed it)", 1, true)) then
                    failures[#failures + 1] = getter .. " " .. use .. ": " .. tostring(message)
                elseif not gone and not ok then
                    failures[#failures + 1] = getter .. " " .. use .. ": " .. tostring(message)
                end
            end
        end
        table.sort(failures)
        return table.concat(failures, "\n")
    end
    keptCount = 0
    for _ in pairs(kept) do keptCount = keptCount + 1 end
)lua";

TEST_F(FlashLuaApi, ValuesKeptPastTheCollectionRaiseInsteadOfReachingFreedObjects) {
    LiveSprite* keeper = NewSprite("keeper");
    // The one counted object, which outlives the cleanup and is the single object counted at the
    // end.
    boost::intrusive_ptr<IGCRef> keepKeeper(GCRefOf(keeper));
    LiveSprite* doomed = NewSprite("doomed");
    doomed->addChild(NewLeaf("leaf"));
    Render::Texture texture(1, 1, 0);
    auto* clip = NewRegisteredFlashObject<CPrototype<FlashMovieClip>>();
    auto* text = NewRegisteredFlashObject<CPrototype<RecordingText>>();
    auto* raster = NewRegisteredFlashObject<CFlashUnknown<RecordingRaster>>(&texture);
    auto* effect = NewRegisteredFlashObject<CFlashUnknown<RecordingEffect>>();
    // Made with the caller's count, which the test gives back: the collector's is left.
    auto* scrolling = CreateScrollingContainer(true, true, 0, 0, 10, 10);
    auto* clipBox = CreateFlashClipContainer(0, 0, 10, 10);
    SetGlobal<IFlashSprite>("keeper", keeper);
    SetGlobal<IFlashSprite>("doomed", doomed);
    SetGlobal<IFlashDisplayObject>("leaf", doomed->getChildAt(0));
    SetGlobal<IFlashDisplayObject>("spareA", NewLeaf("spareA"));
    SetGlobal<IFlashDisplayObject>("spareB", NewLeaf("spareB"));
    SetGlobal<IFlashMovieClip>("clip", clip);
    SetGlobal<IFlashText>("text", text);
    SetGlobal<IFlashRasterSprite>("raster", raster);
    SetGlobal<IFlashParticleEffect>("effect", effect);
    SetGlobal<IScrollingContainer>("scrolling", scrolling);
    SetGlobal<FlashClipContainer>("clipBox", clipBox);
    GCRefOf(scrolling)->release();
    GCRefOf(clipBox)->release();

    RunFlashLua(kKeepDisplayValues);
    // The script must have produced all 34 kept values.
    ASSERT_EQ(FlashLuaString("keptCount"), "34");
    // With gone false, a use is listed only if it raises, so every kept value must work in every
    // use while the objects live; sorting keeps the list stable, since pairs has no order.
    EXPECT_EQ(FlashLuaString("checkKeptUses(false)"), "");

    // Nothing but the keeper is counted: Lua's collection drops the selections and
    // the display-object collection frees the rest.
    CleanupAllCleanables();
    // With gone true, a use is listed if it succeeds or raises anything but the gone message.
    EXPECT_EQ(FlashLuaString("checkKeptUses(true)"), "");
    // A method names itself before the gone message; tostring gives the message alone.
    EXPECT_EQ(FlashLuaString("select(2, pcall(function() return kept.getChildAt:getName() end))"),
              "getName: the display object is gone (the collector freed it)");
    EXPECT_EQ(FlashLuaString("select(2, pcall(tostring, kept.getParent))"),
              "the display object is gone (the collector freed it)");
    // Only the keeper outlives the cleanup.
    EXPECT_EQ(DisplayObjectLifelines::GetObjectCount(), 1u);

    RunFlashLua("kept, keptUses, checkKeptUses, keptCount = nil, nil, nil, nil");
    Script::CollectGarbage();
}

// Text fields of the engine on the real device, with the kit's font.
class FlashLuaTextBounds : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        // Makes sure the engine's Lua state exists before the renderer is created.
        FlashLuaState();
        CreateFlashRenderer();
    }
    void TearDown() override {
        RunFlashLua("field = nil; frame = nil");
        Script::CollectGarbage();
        FlashMarkSweep::shutdown();
        WidgetKit::TearDown();
    }

    // The results of the call in Lua, as numbers.
    std::vector<float> LuaBox(const std::string& call) {
        // Wraps the call's results in a table so any number of returns is captured.
        RunFlashLua("flashBox = {" + call + "}");
        lua_State* L = FlashLuaState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        std::vector<float> values;
        lua_getglobal(L, "flashBox");
        // Reads the array part in order; a non-table leaves the vector empty, and non-numbers read
        // as 0.
        for (int i = 1; lua_istable(L, -1) && i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            values.push_back(static_cast<float>(lua_tonumber(L, -1)));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // Clears the scratch global so it keeps nothing alive.
        lua_pushnil(L);
        lua_setglobal(L, "flashBox");
        return values;
    }
    // A registered field in the kit's font showing "Ink Ink Ink" in a 48 × 60 box,
    // which is also the Lua global "field".
    CPrototype<FlashText>* NewInkField() {
        UseKitFont();
        auto* field = NewRegisteredFlashObject<CPrototype<FlashText>>();
        field->getStyle().face = kFontStyle;
        field->getStyle().size = 16.0f;
        field->setText("Ink Ink Ink");
        field->setWidth(48.0f);
        field->setHeight(60.0f);
        lua_State* L = FlashLuaState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        // Published as IFlashText so scripts see the text class.
        luabind::globals(L)["field"] = static_cast<IFlashText*>(field);
        return field;
    }
    static void ExpectBox(const std::vector<float>& box, float x1, float y1, float x2, float y2) {
        ASSERT_EQ(box.size(), 4u);
        // The tolerance absorbs float error from mapping corners through a rotation.
        EXPECT_NEAR(box[0], x1, 1e-3f);
        EXPECT_NEAR(box[1], y1, 1e-3f);
        EXPECT_NEAR(box[2], x2, 1e-3f);
        EXPECT_NEAR(box[3], y2, 1e-3f);
    }
};

TEST_F(FlashLuaTextBounds, RealBoundsAreTheMeasuredTextBox) {
    LiveSprite* frame = NewSprite("frame");
    auto* field = NewInkField();
    frame->addChild(static_cast<IFlashText*>(field));
    {
        lua_State* L = FlashLuaState();
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)["frame"] = static_cast<IFlashSprite*>(frame);
    }

    // The layout the renderer draws, measured at the field's width: wrapped into
    // lines no wider than the field, and not the field's own box.
    field->updateTextParams();
    // The measured layout comes from the engine's own device, the one the renderer draws with.
    auto* device = dynamic_cast<FlashEngineRenderDevice*>(GetFlashRender()->getDevice());
    ASSERT_NE(device, nullptr);
    const freetype::TextBox box = device->getTextLayout(field->getTextParams())->Measure(48.0f);
    ASSERT_GT(box.width, 0.0f);
    ASSERT_LE(box.width, 48.0f);
    ASSERT_GT(box.height, 16.0f);
    // Differs from the 60-high field, so the check below cannot pass on the field's own box.
    ASSERT_NE(box.height, 60.0f);
    const float right = box.left + box.width;
    const float bottom = box.top + box.height;
    ExpectBox(LuaBox("field:getRealBounds(nil)"), box.left, box.top, right, bottom);

    // Turned half round at (40, 50) in the frame: the box around the four mapped
    // corners, whose first corner is now the far one.
    field->setPosition(40.0f, 50.0f);
    field->setRotation(3.14159265f);
    // A half turn maps (x, y) to (40 - x, 50 - y), so right and bottom become the low corner: a
    // right of 45 gives 40 - 45 = -5 on the left.
    ExpectBox(LuaBox("field:getRealBounds(frame)"), 40.0f - right, 50.0f - bottom, 40.0f - box.left,
              50.0f - box.top);

    // Without the engine's renderer, the field's own box.
    field->setRotation(0.0f);
    IDeviceRender* engine = GetFlashRender()->getDevice();
    QuadRecorder recorder;
    // With a QuadRecorder as device, the field's own 48 × 60 box is used, shifted by (40, 50) in
    // the frame.
    GetFlashRender()->setDevice(&recorder);
    EXPECT_EQ(LuaBox("field:getRealBounds(nil)"), LuaBox("field:getBounds(nil)"));
    ExpectBox(LuaBox("field:getRealBounds(nil)"), 0.0f, 0.0f, 48.0f, 60.0f);
    ExpectBox(LuaBox("field:getRealBounds(frame)"), 40.0f, 50.0f, 88.0f, 110.0f);
    // Restores the engine device so later drawing uses it again.
    GetFlashRender()->setDevice(engine);
}

TEST_F(FlashLuaTextBounds, ContentMetricsAreTheTextMeasuredAtTheFieldsWidth) {
    auto* field = NewInkField();
    field->setPosition(40.0f, 50.0f);

    // Wrapped at the field's width, in the field's own space, whatever its place.
    freetype::Text* layout = freetype::GetCachedText("Ink Ink Ink", field->getStyle());
    ASSERT_NE(layout, nullptr);
    // Measured from the cached layout for the same text and style at the field's width of 48; the
    // field's place at (40, 50) must not enter the result.
    const freetype::TextBox box = layout->Measure(48.0f);
    ASSERT_GT(box.width, 0.0f);
    ASSERT_GT(box.height, 16.0f);
    ExpectBox(LuaBox("getTextFieldContentMetrics(field)"), box.left, box.top, box.left + box.width,
              box.top + box.height);
}

// fquery's "textBounds" of a field is its text measured as
// "getTextFieldContentMetrics" measures it, "textSize" that box's size, and
// "bounds" the field's own box.
TEST_F(FlashLuaTextBounds, SelectionTextBoundsAreTheContentMetrics) {
    NewInkField()->setPosition(40.0f, 50.0f);
    const std::vector<float> measured = LuaBox("getTextFieldContentMetrics(field)");
    ASSERT_EQ(measured.size(), 4u);
    ASSERT_GT(measured[2] - measured[0], 0.0f);
    // textBounds must match the metrics, textSize is their width and height, and bounds stays the
    // field's own box at the origin despite its (40, 50) place.
    ExpectBox(LuaBox("fQuery(field):textBounds()"), measured[0], measured[1], measured[2],
              measured[3]);
    EXPECT_EQ(LuaBox("fQuery(field):textSize()"),
              (std::vector<float>{measured[2] - measured[0], measured[3] - measured[1]}));
    ExpectBox(LuaBox("fQuery(field):bounds()"), 0.0f, 0.0f, 48.0f, 60.0f);
}

TEST(FlashLuaRegistrations, DisplayObjectsComeBeforeTheWidgetClass) {
    std::vector<std::string> order;
    // Records each registration name, in order, while the start-up calls run.
    SetFlashRegistrationObserver([&order](const std::string& name) { order.push_back(name); });
    // A fresh state, so the whole start-up order is seen rather than the shared engine state other
    // tests reuse.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    Core::RegisterMainLuaApi(L);
    BindFlashStageWidget(L);
    // Cleared before the checks so the observer never outlives the local vector it writes to.
    SetFlashRegistrationObserver(nullptr);

    // Both the display classes and the widget class must exist in the new state.
    luaL_dostring(L, "return flash.Sprite ~= nil and FlashWidget ~= nil");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
    EXPECT_EQ(order, (std::vector<std::string>{"BindFlashDisplayObjects", "BindFlashFX",
                                               "BindFlashFXSplines", "BindFlashLuabindUtilities",
                                               "BindFQuery", "FlashWidget"}));
}

}  // namespace
}  // namespace flashtest
