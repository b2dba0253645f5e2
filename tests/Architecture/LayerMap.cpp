// The engine's layer map (docs/ARCHITECTURE.md) as a table of rules. Layers from
// the bottom: the platform layer; the base (Utils, Spline, RefCounter.h,
// PixelType.h); the file layer (IO, File, ZipArchive); the log and the working
// queue; the media and the resource model (Render, ImageLoader, FreeType,
// Particles, MM, the video player and Core's resource headers); widgets and layers
// (GUI, Layer), scripting and the screen; the display list (Flash); the
// application (src/Core/App); the game. A layer includes only layers below it and
// itself; every tie that goes the other way is an exception below, with its reason.
#include "LayerRules.h"

#include <initializer_list>

namespace layers {

namespace {

using Names = std::vector<std::string>;

Names Join(std::initializer_list<Names> groups) {
    Names joined;
    for (const Names& group : groups) {
        joined.insert(joined.end(), group.begin(), group.end());
    }
    return joined;
}

// Included names of each layer.
const Names kFileLayer = {"IO/", "File/", "ZipArchive.h"};
const Names kLog = {"Core/Log.h", "Core/LogSinks.h"};
const Names kMedia = {"Render/",    "ImageLoader/", "FreeType/",
                      "Particles/", "MM/",          "theoraplayer/",
                      "Video/",     "Flash/",       "SmoothTextureChanger.h",
                      "SceneGraph/"};
const Names kResourceModel = {"Core/Resource.h",
                              "Core/ResourceManager.h",
                              "Core/ResourceGroup.h",
                              "Core/ResourceLoader.h",
                              "Core/ResourceLoadManager.h",
                              "Core/ResourceFactory.h",
                              "Core/TextureLoader.h",
                              "Core/CubeTextureLoader.h",
                              "Core/VolumeTextureLoader.h",
                              "Core/ShaderProgramLoader.h",
                              "Core/StreamingAnimationLoader.h",
                              "Core/ModelAnimationLoader.h"};
const Names kWidgetsAndLayers = {"GUI/", "Layer/"};
const Names kScripting = {
    "Core/Script.h",        "Core/LuaThread.h",       "Core/LuaRef.h",
    "Core/LuaApi.h",        "Core/ScriptFunctions.h", "Core/EffectScriptFunctions.h",
    "Core/TextFunctions.h", "Core/TextTables.h",      "Core/KeyScripts.h",
    "Core/TimeMachine.h",   "Core/JobBase.h",         "Core/VarlistObjectFactory.h",
    "Core/LuaStackGuard.h"};
const Names kScreen = {
    "Core/Screen.h",      "Core/GUIManager.h",    "Core/InputState.h", "Core/ControllerManager.h",
    "Core/IController.h", "Core/WidgetFactory.h", "Core/Message.h",    "Core/MessageManager.h",
    "Core/VariableSet.h"};
const Names kApplication = {"Core/Application.h",   "Core/MainWindow.h",
                            "Core/GlobalObjects.h", "Core/EngineAppDelegate.h",
                            "Core/KeyMap.h",        "Core/MainThreadQueue.h",
                            "Core/FrameRate.h"};

// Files of each layer.
const Names kScreenFiles = {"include/Core/Screen.h",     "include/Core/GUIManager.h",
                            "include/Core/InputState.h", "src/Core/Screen",
                            "src/Core/GUIManager.cpp",   "src/Core/InputState.cpp"};
const Names kBaseFiles = {"include/Utils/",   "src/Utils/",           "include/Spline/",
                          "src/Spline/",      "include/RefCounter.h", "include/PixelType.h",
                          "src/PixelType.cpp"};
const Names kFileLayerFiles = {"include/IO/",          "src/IO/",
                               "include/File/",        "src/File/",
                               "include/ZipArchive.h", "src/ZipArchive/"};
const Names kLogFiles = {"include/Core/Log.h", "include/Core/LogSinks.h", "src/Core/Log/",
                         "include/AsyncWorkingQueue/", "src/AsyncWorkingQueue/"};
const Names kMediaFiles = {"include/Render/",
                           "src/Render/",
                           "include/ImageLoader/",
                           "src/ImageLoader/",
                           "include/FreeType/",
                           "src/FreeType/",
                           "include/Particles/",
                           "src/Particles/",
                           "include/MM/",
                           "src/MM/",
                           "include/theoraplayer/",
                           "src/theoraplayer/",
                           "include/Video/",
                           "src/Video/",
                           "include/SceneGraph/",
                           "src/SceneGraph/",

                           "include/SmoothTextureChanger.h",
                           "src/SmoothTextureChanger.cpp"};
const Names kResourceModelFiles = {"include/Core/Resource.h",
                                   "include/Core/ResourceManager.h",
                                   "include/Core/ResourceGroup.h",
                                   "include/Core/ResourceLoader.h",
                                   "include/Core/ResourceLoadManager.h",
                                   "include/Core/ResourceFactory.h",
                                   "include/Core/TextureLoader.h",
                                   "include/Core/CubeTextureLoader.h",
                                   "include/Core/VolumeTextureLoader.h",
                                   "include/Core/ShaderProgramLoader.h",
                                   "include/Core/StreamingAnimationLoader.h",
                                   "include/Core/ModelAnimationLoader.h",
                                   "src/Core/Resource",
                                   "src/Core/TextureLoader.cpp",
                                   "src/Core/CubeTextureLoader.cpp",
                                   "src/Core/VolumeTextureLoader.cpp",
                                   "src/Core/ShaderProgramLoader.cpp",
                                   "src/Core/StreamingAnimationLoader.cpp",
                                   "src/Core/ModelAnimationLoader.cpp"};
const Names kApplicationFiles = {"src/Core/App/",
                                 "include/Core/Application.h",
                                 "include/Core/MainWindow.h",
                                 "include/Core/GlobalObjects.h",
                                 "include/Core/EngineAppDelegate.h",
                                 "include/Core/KeyMap.h",
                                 "include/Core/MainThreadQueue.h",
                                 "include/Core/FrameRate.h",
                                 "src/Core/FrameRate.cpp"};

const char* const kRenderFacesText =
    "Render's text classes (Render::FreeTypeText, the text resource, the print "
    "functions) are the text subsystem's face towards drawing; their names are given "
    "and they stay in Render";

const char* const kMaskReads =
    "utils::OpacityMask keeps its established name and folder, but is read from mask "
    "files through the file layer and built from a decoded image's alpha (Render/Image.h)";
const char* const kFactoryMakesEveryKind =
    "the resource factory reads the resource files and makes every kind of resource: it "
    "is the one place that names them all";
const char* const kLoaderFillsItsKind =
    "a loader reads the files of its own kind of resource, which in turn names the loader "
    "that loads it";

const char* const kDeviceAppliesMaterial =
    "the render device applies a mesh's material (ApplyMaterial): one source file reads "
    "the scene graph's material; no header is tied";

const char* const kDelegateReadsScreenLock =
    "the delegate widget forwards only while the screen is unlocked; only its source "
    "file is tied, not its header";

const char* const kTransitionsEase =
    "the screen's layer transitions run on the easing curves of the display list's "
    "tweens, which depend on the base only";

}  // namespace

std::vector<Rule> EngineLayerMap() {
    const Names engine = {"include/", "src/", "rivo/"};
    return {
        IncludeRule("only the platform layer speaks to X11",
                    {"include/", "src/", "game/", "rivo/", "tests/", "bench/"},
                    {"include/Platform/", "src/Platform/", "tests/Platform/"}, {"<X11/"},
                    {{"bench/soak/game_soak.cpp", "X11/",
                      "clicks in the game's window from outside, as the game's end-to-end test "
                      "does"},
                     {"bench/game_frames.cpp", "X11/",
                      "the minimal reference loop opens its window with Xlib, without the "
                      "engine"}}),
        IncludeRule("the platform layer stands alone: it includes no engine header",
                    {"include/Platform/", "src/Platform/"}, {},
                    Join({{"Core/", "Utils/", "Spline/", "AsyncWorkingQueue/", "RefCounter.h",
                           "PixelType.h"},
                          kFileLayer,
                          kMedia,
                          kWidgetsAndLayers}),
                    {}),
        IncludeRule("the codec tool (rivo) uses the base only", {"rivo/"}, {},
                    Join({{"Core/", "AsyncWorkingQueue/"}, kFileLayer, kMedia, kWidgetsAndLayers}),
                    {}),
        IncludeRule("the base (Utils, Spline, RefCounter.h, PixelType.h) includes only itself and "
                    "the platform layer",
                    kBaseFiles, {},
                    Join({{"Core/", "AsyncWorkingQueue/"}, kFileLayer, kMedia, kWidgetsAndLayers}),
                    {{"src/Utils/Checks.cpp", "Core/Log.h",
                      "a failed check is written to the log, which itself checks its arguments; "
                      "only the source file is tied, not the header"},
                     {"include/Utils/OpacityMask.h", "IO/Stream.h", kMaskReads},
                     {"src/Utils/OpacityMask.cpp", "IO/", kMaskReads},
                     {"src/Utils/OpacityMask.cpp", "Render/Image.h", kMaskReads}}),
        IncludeRule("the file layer (IO, File, ZipArchive) includes nothing above it",
                    kFileLayerFiles, {},
                    Join({{"Core/", "AsyncWorkingQueue/"}, kMedia, kWidgetsAndLayers}), {}),
        IncludeRule("the log and the working queue include nothing of the media, the resource "
                    "model, widgets, scripting, the screen or the application",
                    kLogFiles, {},
                    Join({kMedia,
                          kResourceModel,
                          kWidgetsAndLayers,
                          kScripting,
                          kScreen,
                          kApplication,
                          {"Core/ApplicationServices.h"}}),
                    {}),
        IncludeRule("the media and the resource model include no header of widgets, layers, "
                    "scripting, the screen or the application",
                    Join({kMediaFiles, kResourceModelFiles}), {},
                    Join({kWidgetsAndLayers, kScripting, kScreen, kApplication}), {}),
        IncludeRule("the resource model includes no header of the media; only the resource factory "
                    "and the loaders name the kinds of resource",
                    kResourceModelFiles, {}, kMedia,
                    {{"src/Core/ResourceFactory.cpp", "Render/", kFactoryMakesEveryKind},
                     {"src/Core/ResourceFactory.cpp", "MM/", kFactoryMakesEveryKind},
                     {"src/Core/ResourceFactory.cpp", "SceneGraph/ModelAnimation.h",
                      kFactoryMakesEveryKind},
                     {"src/Core/TextureLoader.cpp", "Render/", kLoaderFillsItsKind},
                     {"src/Core/CubeTextureLoader.cpp", "Render/", kLoaderFillsItsKind},
                     {"src/Core/VolumeTextureLoader.cpp", "Render/", kLoaderFillsItsKind},
                     {"src/Core/ShaderProgramLoader.cpp", "Render/", kLoaderFillsItsKind},
                     {"src/Core/StreamingAnimationLoader.cpp", "Render/", kLoaderFillsItsKind},
                     {"src/Core/ModelAnimationLoader.cpp", "SceneGraph/ModelAnimation.h",
                      kLoaderFillsItsKind}}),
        IncludeRule("the render device and its resources include no header of the image "
                    "decoders, particles, sound, video or the display list",
                    {"include/Render/", "src/Render/"}, {},
                    {"ImageLoader/", "Particles/", "MM/", "theoraplayer/", "Video/", "Flash/"}, {}),
        IncludeRule("Render includes no header of the text subsystem (FreeType)",
                    {"include/Render/", "src/Render/"}, {}, {"FreeType/"},
                    {{"include/Render/FreeTypeText.h", "FreeType/", kRenderFacesText},
                     {"src/Render/FreeTypeTextImpl.cpp", "FreeType/", kRenderFacesText},
                     {"src/Render/RenderFunc.cpp", "FreeType/", kRenderFacesText},
                     {"src/Render/FontElementText.cpp", "FreeType/", kRenderFacesText}}),
        IncludeRule("Render includes no header of the 3D scene graph (SceneGraph), which draws "
                    "through it",
                    {"include/Render/", "src/Render/"}, {}, {"SceneGraph/"},
                    {{"src/Render/RenderDeviceMaterial.cpp", "SceneGraph/Material.h",
                      kDeviceAppliesMaterial}}),
        IncludeRule(
            "the 3D scene graph (SceneGraph) includes no header of image decoding, "
            "text, particles, sound, video or the display list",
            {"include/SceneGraph/", "src/SceneGraph/"}, {},
            {"ImageLoader/", "FreeType/", "Particles/", "MM/", "theoraplayer/", "Video/", "Flash/"},
            {}),
        IncludeRule("image decoding includes no header of text, particles, sound or the "
                    "resource model",
                    {"include/ImageLoader/", "src/ImageLoader/"}, {},
                    Join({{"FreeType/", "Particles/", "MM/"}, kResourceModel}), {}),
        IncludeRule("text (FreeType) includes no header of image decoding, particles, "
                    "sound, video or the display list",
                    {"include/FreeType/", "src/FreeType/"}, {},
                    {"ImageLoader/", "Particles/", "MM/", "theoraplayer/", "Video/", "Flash/"}, {}),
        IncludeRule("sound (MM) includes no header of drawing, image decoding, text, "
                    "particles, video or the display list",
                    {"include/MM/", "src/MM/"}, {},
                    {"Render/", "ImageLoader/", "FreeType/", "Particles/", "theoraplayer/",
                     "Video/", "Flash/"},
                    {}),
        IncludeRule("particles include no header of image decoding, text, sound, video or "
                    "the display list",
                    {"include/Particles/", "src/Particles/"}, {},
                    {"ImageLoader/", "FreeType/", "MM/", "theoraplayer/", "Video/", "Flash/"}, {}),
        IncludeRule("the video bridge (Video) includes no header of image decoding, text, "
                    "particles, the 3D scene graph or the display list",
                    {"include/Video/", "src/Video/"}, {},
                    {"ImageLoader/", "FreeType/", "Particles/", "SceneGraph/", "Flash/"}, {}),
        IncludeRule("the video player (theoraplayer) includes no engine header",
                    {"include/theoraplayer/", "src/theoraplayer/"}, {},
                    Join({{"Core/", "Utils/", "Spline/", "AsyncWorkingQueue/", "RefCounter.h",
                           "PixelType.h", "Platform/"},
                          kFileLayer,
                          kWidgetsAndLayers,
                          {"Render/", "ImageLoader/", "FreeType/", "Particles/", "MM/", "Video/",
                           "Flash/", "SmoothTextureChanger.h"}}),
                    {}),
        IncludeRule("a widget (GUI) includes no header of layers, scripting, the screen "
                    "or the application",
                    {"include/GUI/", "src/GUI/"}, {},
                    Join({{"Layer/"},
                          kScripting,
                          {"Core/Screen.h", "Core/GUIManager.h", "Core/InputState.h"},
                          kApplication}),
                    {{"src/GUI/PointerState.cpp", "Core/InputState.h",
                      "buttons refuse presses while the right button is held and fit their "
                      "look to the pointer; this one file reads the input state for all "
                      "widgets"},
                     {"src/GUI/DelegateWidget.cpp", "Core/Screen.h", kDelegateReadsScreenLock}}),
        IncludeRule(
            "a layer includes no header of the screen", {"include/Layer/", "src/Layer/"}, {},
            {"Core/Screen.h", "Core/GUIManager.h", "Core/InputState.h", "Core/ControllerManager.h"},
            {{"src/Layer/Layer.cpp", "Core/Screen.h",
              "a layer released without being deinitialised takes itself off the "
              "screen (ScreenImpl::ForgetLayer), so that the screen never holds a "
              "dead layer"}}),
        IncludeRule("a layer includes no header of scripting or the application",
                    {"include/Layer/", "src/Layer/"}, {}, Join({kScripting, kApplication}), {}),
        IncludeRule(
            "the screen, widgets and layers include no header of the display list "
            "(Flash), which sits above them",
            Join({{"include/GUI/", "src/GUI/", "include/Layer/", "src/Layer/"}, kScreenFiles}), {},
            {"Flash/"},
            {{"src/Core/Screen.cpp", "Flash/fx/Easing.h", kTransitionsEase},
             {"src/Core/ScreenTransitions.cpp", "Flash/fx/Easing.h", kTransitionsEase}}),
        IncludeRule("below the application no file includes the application's headers", engine,
                    kApplicationFiles, kApplication, {}),
        NameRule("only the application reads Core::appInstance; the layers below reach it "
                 "through Core/ApplicationServices.h",
                 {"include/", "src/", "rivo/", "game/"},
                 {"src/Core/App/", "include/Core/Application.h"}, {"appInstance"},
                 {{"game/TestAppDelegate.cpp", "appInstance",
                   "the game sits above the application: its overlay shows the application's "
                   "frames per second"}}),
    };
}

}  // namespace layers
