// The construction order of the engine's global objects.
//
// Each global object is a function-local static built by its Instance(); the order
// in which they are first asked for here is the order in which they are built, and
// the runtime destroys them in the reverse order. Static initialisation across
// files has no order of its own, so the sequence lives here, in one place, and runs
// while this file's statics are initialised (on the main thread, before main).
// The log comes first so that every later constructor may log.
#include "Core/GlobalObjects.h"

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
    // The video players' shared video manager: null until the first video opens.
    MMPlayer::SharedManager();
    Flash::FlashResourceManager::Instance();  // no libraries
    fquery_lua::handlerRecords();             // no Lua handlers bound yet
    // The resource factory reads text styles from SWL clips through the display list.
    SetSwlFontsReader(&LoadFontsFromSwlClip);
    // Texts inline display objects through the display list.
    freetype::SetInlinedObjectMaker(&MakeInlinedFlashObject);
    Swl2SymbolFactories();
    Swl3SymbolFactories();
}

namespace {

[[maybe_unused]] const bool globalObjectsBuilt = (SetUpGlobalObjects(), true);

}  // namespace

}  // namespace Core
