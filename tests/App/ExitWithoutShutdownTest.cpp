// A process that ends through std::exit without the orderly shutdown, as it does
// when a library or Lua's panic calls exit(): the static destructors run with
// display objects still alive, and those that die there remove their handlers from
// the event manager; and no script runs among them, though the script threads'
// manager lets go of values whose finalizers use other global objects. Each row
// leaves such an object alive, held only by a global object, and exits; the child
// must end with status 0, which a use of a destroyed object (the sanitizer's
// report) would turn into the sanitizer's status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "Core/GlobalObjects.h"
#include "Core/LuaApi.h"
#include "Core/Script.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/CGCRef.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/fx/FXCombinators.h"
#include "Flash/lua/FlashStageWidgetLua.h"

namespace {

// A scrolling container, which removes its handlers when it dies, held only by the
// collector's list.
IGCRef* DroppedContainer() {
    IGCRef* container = GCRefOf(CreateScrollingContainer(true, true, 0, 0, 100, 80));
    container->release();
    return container;
}

// Detached script threads, each holding a value whose finalizer uses the time
// machine, starts a tween and makes a display object. With no pause and a huge step
// the collector runs a whole cycle at the first allocation once a collection has
// set its threshold so: the first allocation after a thread's release would run the
// finalizers.
const char kFinalizersPending[] = R"lua(
collectgarbage('setpause', 0)
collectgarbage('setstepmul', 1000000)
local function holder()
  local value = newproxy(true)
  getmetatable(value).__gc = function()
    timeMachine:doString("WriteMessage('late')", 1000)
    FX(seq(sleep(1), lua(function() end)))
    CreateFlashSprite()
    io.stderr:write('a finalizer ran\n')
  end
  while true do coroutine.yield() end
end
for i = 1, 4 do
  local thread = SpawnLuaThread(holder)
  thread:Update(0)
  thread:Detach()
end
collectgarbage()
)lua";

void FinalizersPending() {
    Script::Init();
    lua_State* L = Script::GetMainState();
    {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        Script::CallProtected(L, [](lua_State* L) {
            Core::RegisterMainLuaApi(L);
            BindFlashStageWidget(L);
        });
    }
    Script::DoString(kFinalizersPending);
}

struct Alive {
    const char* what;
    void (*make)();
};

const Alive kAlive[] = {
    {"a scrolling container in the collector's list", [] { DroppedContainer(); }},
    {"a scrolling container that a running tween holds",
     [] {
         // An hour's wait, then the container is discarded: the tween counts it.
         auto* container = dynamic_cast<IFlashDisplayObject*>(DroppedContainer());
         FX(fx::Seq(fx::FXPtr(new fx::FlashFXTimed(fx::GlobalFXOne(), 3600.0f, true)),
                    fx::FXPtr(new fx::FlashFXDiscard(container))));
     }},
    {"finalizers pending that use the time machine, a tween and a display object",
     FinalizersPending},
};

TEST(ExitWithoutShutdownDeathTest, StaticDestructorsMeetOnlyLiveObjects) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Alive& alive : kAlive) {
        SCOPED_TRACE(alive.what);
        EXPECT_EXIT(
            {
                Core::SetUpGlobalObjects();
                alive.make();
                std::exit(0);
            },
            testing::ExitedWithCode(0), testing::Not(testing::HasSubstr("a finalizer ran")));
    }
}

}  // namespace
