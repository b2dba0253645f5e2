// A process that ends through std::exit without the orderly shutdown, as it does
// when a library, Xlib's handler of a lost display or Lua's panic calls exit():
// the static destructors run with display objects still alive, and those that die
// there remove their handlers from the event manager. Each row leaves one such
// object alive, held only by a global object, and exits; the child must end with
// status 0, which a use of a destroyed object (the sanitizer's report) would turn
// into the sanitizer's status.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Core/GlobalObjects.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/CGCRef.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/fx/FXCombinators.h"

namespace {

// A scrolling container, which removes its handlers when it dies, held only by the
// collector's list.
IGCRef* DroppedContainer() {
    IGCRef* container = GCRefOf(CreateScrollingContainer(true, true, 0, 0, 100, 80));
    container->release();
    return container;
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
            testing::ExitedWithCode(0), "");
    }
}

}  // namespace
