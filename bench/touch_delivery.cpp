// Touches from the window's input delivered to a handler of the display list, as
// the frame delivers them: outside any script's call.
//
// BM_TouchToLuaVsNativeHandler: a stage widget (128 x 128, unscaled) holds a
//   64 x 64 raster sprite; a Lua handler bound with fQuery(...):bind for
//   "touchBegin" counts the presses. A delivery is the widget's MouseDown and
//   MouseUp on the sprite: the stage's hit test, touch 0's move, begin, move and
//   end, each event dispatched along the sprite's path; the press reaches the Lua
//   handler (the handler table's lookup, the object's and the event's values, the
//   call). The reference is a second widget of the same scene whose sprite has a
//   native handler counting the presses instead. Prints nanoseconds of thread CPU
//   time per delivery and their ratio (bench/SideBySide.h); the difference is what
//   reaching Lua costs a press.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <rapidxml/rapidxml.hpp>

#include "Core/LuaApi.h"
#include "Core/Script.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashRasterSprite.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "Render/RenderDeviceInterface.h"
#include "BenchLua.h"
#include "SideBySide.h"
#include "Utils/IPoint.h"

namespace {

constexpr int kScreen = 128;
constexpr int kDeliveries = 100;
// The sprite's place on the stage and the screen point (y up) at its middle.
constexpr float kSpriteX = 32.0f;
constexpr float kSpriteY = 32.0f;
constexpr float kSpriteSize = 64.0f;
const IPoint kPress(64, kScreen - 64);

constexpr uint32_t kNativeHandlerIdentity = 0x70756368;

const char* const kBindScript = R"lua(
local presses = 0
fQuery(touchTarget):bind(TouchBegin, function(object, event) presses = presses + 1 end)
function touchPresses() return presses end
touchTarget = nil
)lua";

using benchside::EngineLuaState;
using benchside::RunLua;

// A stage widget as a layer's XML makes it, with one raster sprite to press.
class PressableStage {
public:
    PressableStage() {
        const std::string text = "<FlashWidget name='touchBench' designWidth='" +
                                 std::to_string(kScreen) + "' designHeight='" +
                                 std::to_string(kScreen) + "'/>";
        std::vector<char> xml(text.begin(), text.end());
        xml.push_back('\0');
        rapidxml::xml_document<char> document;
        document.parse<0>(xml.data());
        _widget = new FlashStageWidget("touchBench", document.first_node());
        _sprite = CreateStandAloneObject<CPrototype<FlashRasterSpriteHitMask2>>();
        _sprite->setRect(0.0f, 0.0f, kSpriteSize, kSpriteSize);
        Sprite()->setPosition(kSpriteX, kSpriteY);
        _widget->DisplayObject()->addChild(Sprite());
    }
    ~PressableStage() {
        _widget.reset();
        Sprite()->release();
    }
    PressableStage(const PressableStage&) = delete;
    PressableStage& operator=(const PressableStage&) = delete;

    IFlashDisplayObject* Sprite() const { return static_cast<IFlashRasterSprite*>(_sprite); }

    // One press and release on the sprite, as the window's input hands them over.
    void Deliver() {
        _widget->MouseDown(kPress);
        _widget->MouseUp(kPress);
    }

private:
    boost::intrusive_ptr<FlashStageWidget> _widget;
    CPrototype<FlashRasterSpriteHitMask2>* _sprite = nullptr;
};

// The presses the Lua handler has counted.
double LuaPresses(lua_State* L) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, "touchPresses");
    double presses = -1.0;
    if (lua_pcall(L, 0, 1, 0) == 0) {
        presses = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
    return presses;
}

void BM_TouchToLuaVsNativeHandler(benchmark::State& state) {
    lua_State* L = EngineLuaState();
    // The screen's size flips the window's points into the stage's space; the
    // device is not otherwise used.
    Render::device->SetScreenSize(kScreen, kScreen);
    PressableStage luaStage;
    PressableStage nativeStage;
    std::string error;
    {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)["touchTarget"] = luaStage.Sprite();
        if (!RunLua(L, kBindScript, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    double nativePresses = 0.0;
    EventManager::getInstance().addHandler(
        nativeStage.Sprite(), FlashEventNames::TouchBegin,
        {[&nativePresses](FlashEvent&) { nativePresses += 1.0; }, kNativeHandlerIdentity}, false);

    auto deliver = [](PressableStage& stage) {
        for (int i = 0; i < kDeliveries; ++i) {
            stage.Deliver();
        }
    };
    // Warm-up: the handlers' first calls and the touch records' first use.
    deliver(luaStage);
    deliver(nativeStage);

    benchside::SideBySide side(state, kDeliveries, benchside::Clock::ThreadCpu);
    for (auto _ : state) {
        side.Engine([&] { deliver(luaStage); });
        side.Reference([&] { deliver(nativeStage); });
    }
    side.Report();

    // Every press reached its handler.
    const double expected = double(kDeliveries) * (1.0 + double(state.iterations()));
    const double luaPresses = LuaPresses(L);
    {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        RunLua(L, "touchPresses = nil", error);
    }
    EventManager::getInstance().removeAllHandlers(luaStage.Sprite());
    EventManager::getInstance().removeAllHandlers(nativeStage.Sprite());
    if (luaPresses != expected || nativePresses != expected) {
        state.SkipWithError("a press did not reach its handler");
    }
}
BENCHMARK(BM_TouchToLuaVsNativeHandler)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
