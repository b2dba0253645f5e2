// The construction order of the engine's global objects, and why it is this one.
//
// Each global object is a function-local static built by its Instance(); the order
// in which they are first asked for here is the order in which they are built, and
// the runtime destroys them in the reverse order. Static initialisation across
// files has no order of its own, so the sequence lives here, in one place, and runs
// while this file's statics are initialised (on the main thread, before main).
//
// The order matters where an object's constructor or destructor uses another: that
// one is built first, so that it is destroyed after. The destructors run however
// the process ends with exit(): at the end of main, after the orderly shutdown
// (ApplicationBase::Shutdown) has emptied the collector, the tweens, the time
// machine, the layers and the resources; or without it, with all of that still
// alive, when a library or Lua's panic calls exit(). The application's own quit
// (the window's close, a lost display, StopApplication, the scripts' os.exit) ends
// the process with _Exit and runs none of them.
//
// The pairs that matter, from the first built:
// - The log first: every later constructor and destructor may log (it builds its
//   writer thread before itself; once it is gone, messages are dropped).
// - The display list's event manager next: every holder of display objects is
//   built after it (the collector's lists, the tweens, the layers with their stage
//   widgets, fQuery's storage, controllers, which may hold widgets), and an object
//   dying in a holder's destructor removes its handlers from it (a scrolling
//   container, the fQuery behaviours). Its own destruction releases the handlers'
//   Lua functions; the Lua state is never closed and the Lua lock never destroyed.
// - The render device before everything that holds GPU objects (the resources'
//   textures, render targets).
// - The sound manager early: its destructor stops what still plays and closes the
//   device. Its update thread, which reads the time factor and the resources, is
//   stopped by an exit handler that it registers when it starts, after all of these
//   were built, so before any of them is destroyed.
// - The file system before the working queue, whose workers read files until its
//   destruction stops them; the queue before the resource manager, whose last
//   resources may cancel their jobs; the resource manager before the deferred
//   uses, which hold resources.
// - The screen before the layer registry (GUIManager): a layer that the registry
//   destroys takes itself off the screen.
// - The video players' shared manager before the layer registry: a video widget's
//   player, destroyed with its layer, drops its clip and, the last one, the shared
//   manager with its decoding threads.
// - The collector's lists after what the objects they free use: the event manager,
//   the device and the resources (textures).
// - The script threads' global manager releases its threads when it is destroyed,
//   and with them the children that their release detaches into it.
// No script runs once the first of these is destroyed. Scripts reach nearly all of
// them (a finalizer, a handler, a stage widget's callback can use the time machine,
// start a tween, make a display object), and destructors would run them: a
// released thread or a dropped reference lets the collector free values with
// finalizers at the next allocation, and a layer destroyed with the registry calls
// its stage widget's callback. So the scripts end (Script::EndScripts: the collector
// stops, and the engine calls no script any more) before any destructor below
// runs: as the last step of the orderly shutdown, after it has run the pending
// finalizers with everything whole, and, for the ends without it, in an exit
// handler registered once all of these are built, which exit() therefore runs
// before their destructors. The finalizers still pending then never run; the C
// streams that scripts wrote to are flushed by exit() all the same.
// Built on first use, after all of these and so destroyed before them (before the
// exit handler, too: their destructors run no script), and used by none of their
// destructors: the text and glyph caches (the FreeType library is
// never closed, the glyph atlas never destroyed), the sprite batches' shared
// resources, the animation providers' cache, the device's built-in programs, the
// display tree's and the clip reader's scratch lists. Never destroyed, for the
// destructors that may still use them at any point of the exit: the Lua state (never
// closed) and its lock, the checks' report hooks, the set of values that the texts
// of a report are being made of, the display objects' lifelines, fQuery's handler
// records, the particle systems' registry.
#include "Core/GlobalObjects.h"

#include <cstdlib>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Application.h"
#include "Core/ControllerManager.h"
#include "Core/GUIManager.h"
#include "Core/InputState.h"
#include "Core/Log.h"
#include "Core/LuaThread.h"
#include "Core/MessageManager.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "Core/Screen.h"
#include "Core/TimeFactor.h"
#include "Core/TimeMachine.h"
#include "Core/VarlistObjectFactory.h"
#include "Core/WidgetFactory.h"
#include "Render/ImageInfoTable.h"
#include "Render/RenderDeviceGLES2.h"
#include "File/Locale.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/InlinedFlashObject.h"
#include "Flash/bindings/SwlFonts.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/events/EventManager.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fx/EffectRegistry.h"
#include "Flash/fx/FXCombinators.h"
#include "Flash/swl/SwlSymbolFactories.h"
#include "GUI/TextList.h"
#include "IO/VirtualFileSystem.h"
#include "MM/AudioManager.h"
#include "Particles/EffectPresets.h"
#include "Video/MMPlayer.h"

namespace Core {

void SetUpGlobalObjects() {
    Log::Logger::Instance();
    EventManager::getInstance();
    Render::RenderDeviceGLES2::Instance();  // no window, no context
    MM::AudioManager::Instance();           // no device until the application starts
    ControllerManager::Instance();
    InputState::Instance();
    GlobalMessageManager();
    IO::VirtualFileSystem::Instance();
    AsyncWorkingQueue::Instance();
    ResourceManager::Instance();
    ResourceLoadManager::Instance();
    ScreenImpl::Instance();
    Locale::Instance();
    TimeFactor::Instance();
    GlobalLuaThreadManager();
    WindowTitle();
    GetControllerFactory();
    WidgetFactory::Instance();
    Render::RenderTargetStack();
    // The video players' shared video manager: null until the first video opens.
    MMPlayer::SharedManager();
    GUIManager::Instance();
    GlobalTimeMachine();
    EffectPresets::Instance();
    Render::ImageInfoTable::IsLoaded();  // builds the image information table
    fx::GlobalFXZero();
    fx::GlobalFXOne();
    fx::EffectRegistry::Instance();
    FlashTextFlags::setUpStacks();
    FlashMarkSweep::setUpLists();
    // The text lists' shared glow: null until the first "Set" to a list.
    GUI::TextList::ActiveItemController();
    Flash::FlashResourceManager::Instance();  // no libraries
    fquery_lua::handlerRecords();             // no Lua handlers bound yet
    // The resource factory reads text styles from SWL clips through the display list.
    SetSwlFontsReader(&LoadFontsFromSwlClip);
    // Texts inline display objects through the display list.
    freetype::SetInlinedObjectMaker(&MakeInlinedFlashObject);
    Swl2SymbolFactories();
    Swl3SymbolFactories();
    // Last: exit() runs the handler before the destructors of everything above.
    static const bool scriptsEndAtExit = std::atexit(&Script::EndScripts) == 0;
    (void)scriptsEndAtExit;
}

namespace {

[[maybe_unused]] const bool globalObjectsBuilt = (SetUpGlobalObjects(), true);

}  // namespace

}  // namespace Core
