// The engine's layer map (docs/ARCHITECTURE.md) as data: which layer each file of
// include/, src/, rivo/ and game/ is in, the ties to a higher layer that stay, the
// order of the media, the bans inside a layer, the confined header and the text
// rules.
#include <algorithm>

#include "LayerRules.h"

namespace layers {

namespace {

using Names = std::vector<std::string>;

// The layers, from the bottom.
const char* const kCodec = "the codec";
// These strings are the layers' names as violations quote them; a layer's number there is its
// place, from 1, in EngineLayerTable's list, so this one is layer 2 and the media are layer 6.
const char* const kPlatform = "the platform layer";
const char* const kBase = "the base";
const char* const kFileLayer = "the file layer";
const char* const kServices = "the log, the working queue and the clocks";
const char* const kMedia = "the media and the resource model";
const char* const kLuaRuntime = "the Lua runtime with messages, controllers and the input state";
const char* const kWidgetsAndLayers = "widgets and layers";
const char* const kScreen = "the screen";
const char* const kLuaApi = "the Lua API";
const char* const kFlashCore = "the display list's core and events";
const char* const kSwlReader = "the SWL reader";
const char* const kTweens = "the tweens";
const char* const kFlashEngineTies = "the display list's ties to the engine";
const char* const kQueries = "the queries";
const char* const kFlashLua = "the display list's Lua registrations";
const char* const kApplication = "the application";
const char* const kGame = "the game";

// Parts that bans name.
const char* const kRender = "Render";
// Part names, quoted in the media order's level messages and in the bans; some layer names double
// as parts.
const char* const kImageDecoding = "image decoding";
const char* const kText = "text";
const char* const kParticles = "particles";
const char* const kSound = "sound";
const char* const kVideoKit = "the video kit";
const char* const kVideoBridge = "the video bridge";
const char* const kSceneGraph = "the scene graph";
const char* const kSmoothTextureChanger = "the smooth texture changer";
const char* const kResourceModel = "the resource model";
const char* const kWidgets = "widgets";
const char* const kLayers = "layers";
const char* const kAppServices = "the application services";

// The folder's public headers and its sources.
Names Folder(const std::string& name) {
    // Folder("Render") gives "include/Render/" and "src/Render/".
    return {"include/" + name + "/", "src/" + name + "/"};
}

// One row per prefix, each with the same layer and part; a prefix is either a folder, ending in
// "/", or the path of one file.
void Add(std::vector<Row>& rows, const char* layer, const char* part, const Names& prefixes) {
    for (const std::string& prefix : prefixes) {
        rows.push_back({prefix, layer, part});
    }
}

// Row order fixes the order in which PartsOf lists a layer's parts; the rows together must give
// every file under the table's folders exactly one layer.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    // The codec's whole folder: sources, headers and the kernel body alike.
    Add(rows, kCodec, kCodec, {"rivo/"});
    Add(rows, kPlatform, kPlatform, Folder("Platform"));
    Add(rows, kBase, kBase,
        {"include/Utils/", "src/Utils/", "include/Spline/", "src/Spline/", "include/RefCounter.h",
         "include/PixelType.h", "src/PixelType.cpp"});
    Add(rows, kFileLayer, kFileLayer,
        {"include/IO/", "src/IO/", "include/File/", "src/File/", "include/ZipArchive.h",
         "src/ZipArchive/"});

    // One layer made of three parts, which Bans reaches through PartsUpTo.
    Add(rows, kServices, "the log",
        {"include/Core/Log.h", "include/Core/LogSinks.h", "src/Core/Log/"});
    Add(rows, kServices, "the working queue", Folder("AsyncWorkingQueue"));
    Add(rows, kServices, "the clocks",
        {"include/Core/Timer.h", "src/Core/Timer.cpp", "include/Core/TimeFactor.h",
         "src/Core/TimeFactor.cpp"});

    // Each part of the media gets its own name so that MediaOrder and the bans can set them apart.
    Add(rows, kMedia, kRender, Folder("Render"));
    Add(rows, kMedia, kImageDecoding, Folder("ImageLoader"));
    Add(rows, kMedia, kText, Folder("FreeType"));
    Add(rows, kMedia, kParticles, Folder("Particles"));
    Add(rows, kMedia, kSound, Folder("MM"));
    Add(rows, kMedia, kVideoKit, Folder("theoraplayer"));
    Add(rows, kMedia, kVideoBridge, Folder("Video"));
    Add(rows, kMedia, kSceneGraph, Folder("SceneGraph"));
    Add(rows, kMedia, kSmoothTextureChanger,
        {"include/SmoothTextureChanger.h", "src/SmoothTextureChanger.cpp"});
    // Listed file by file because include/Core and src/Core hold files of several layers; a new
    // file there has no row until one is added here.
    Add(rows, kMedia, kResourceModel,
        {"include/Core/Resource.h",
         "src/Core/Resource.cpp",
         "include/Core/ResourceManager.h",
         "src/Core/ResourceManager.cpp",
         "include/Core/ResourceGroup.h",
         "src/Core/ResourceGroup.cpp",
         "include/Core/ResourceLoader.h",
         "src/Core/ResourceLoader.cpp",
         "include/Core/ResourceLoadManager.h",
         "src/Core/ResourceLoadManager.cpp",
         "include/Core/ResourceFactory.h",
         "src/Core/ResourceFactory.cpp",
         "include/Core/TextureLoader.h",
         "src/Core/TextureLoader.cpp",
         "include/Core/CubeTextureLoader.h",
         "src/Core/CubeTextureLoader.cpp",
         "include/Core/VolumeTextureLoader.h",
         "src/Core/VolumeTextureLoader.cpp",
         "include/Core/ShaderProgramLoader.h",
         "src/Core/ShaderProgramLoader.cpp",
         "include/Core/StreamingAnimationLoader.h",
         "src/Core/StreamingAnimationLoader.cpp",
         "include/Core/ModelAnimationLoader.h",
         "src/Core/ModelAnimationLoader.cpp"});
    Add(rows, kMedia, kAppServices,
        {"include/Core/ApplicationServices.h", "src/Core/ApplicationServices.cpp"});

    Add(rows, kLuaRuntime, kLuaRuntime,
        {"include/Core/Script.h",
         "src/Core/Script.cpp",
         "src/Core/ScriptText.h",
         "src/Core/ScriptText.cpp",
         "include/Core/LuaThread.h",
         "src/Core/LuaThread.cpp",
         "include/Core/LuaRef.h",
         "src/Core/LuaRef.cpp",
         "include/Core/LuaValueHolder.h",
         "src/Core/LuaValueHolder.cpp",
         "include/Core/LuaStackGuard.h",
         "include/Core/LuaError.h",
         "include/Core/LuaLifelineValue.h",
         "src/Core/LuaLifelineValue.cpp",
         "include/Core/TimeMachine.h",
         "src/Core/TimeMachine.cpp",
         "include/Core/JobBase.h",
         "include/Core/KeyScripts.h",
         "src/Core/KeyScripts.cpp",
         "include/Core/Message.h",
         "include/Core/MessageManager.h",
         "src/Core/MessageManager.cpp",
         "include/Core/VariableSet.h",
         "src/Core/VariableSet.cpp",
         "include/Core/IController.h",
         "include/Core/ControllerManager.h",
         "src/Core/ControllerManager.cpp",
         "include/Core/VarlistObjectFactory.h",
         "src/Core/ControllerFactory.cpp"});
    // Below the screen, which receives input through the state's receiver hook, so
    // that widgets read the pointer from below.
    Add(rows, kLuaRuntime, "the input state",
        {"include/Core/InputState.h", "src/Core/InputState.cpp"});

    Add(rows, kWidgetsAndLayers, kWidgets,
        {"include/GUI/", "src/GUI/", "include/Core/WidgetFactory.h", "src/Core/WidgetFactory.cpp"});
    Add(rows, kWidgetsAndLayers, kLayers, Folder("Layer"));

    // The GUI manager sits with the screen, in layer 9.
    Add(rows, kScreen, kScreen,
        {"include/Core/Screen.h", "src/Core/Screen.cpp", "src/Core/ScreenInput.cpp",
         "src/Core/ScreenTransitions.cpp", "include/Core/GUIManager.h", "src/Core/GUIManager.cpp"});

    // The Lua API is the whole ScriptMap folder of sources, plus headers named one by one.
    Add(rows, kLuaApi, kLuaApi,
        {"src/Core/ScriptMap/", "include/Core/LuaApi.h", "include/Core/ScriptFunctions.h",
         "include/Core/EffectScriptFunctions.h", "include/Core/TextFunctions.h",
         "include/Core/TextTables.h"});

    // The display list in its own order: objects send events and the event manager
    // walks objects, so the core and the events are one layer.
    Add(rows, kFlashCore, "the display list's core", Folder("Flash/core"));
    Add(rows, kFlashCore, "the display list's events", Folder("Flash/events"));
    Add(rows, kSwlReader, kSwlReader, Folder("Flash/swl"));
    Add(rows, kTweens, kTweens, Folder("Flash/fx"));
    Add(rows, kFlashEngineTies, kFlashEngineTies, Folder("Flash/bindings"));
    Add(rows, kQueries, kQueries, Folder("Flash/fquery"));
    Add(rows, kFlashLua, kFlashLua, Folder("Flash/lua"));

    // The application owns the App folder of sources; its headers in include/Core are named one by
    // one.
    Add(rows, kApplication, kApplication,
        {"src/Core/App/", "include/Core/Application.h", "include/Core/MainWindow.h",
         "include/Core/GlobalObjects.h", "include/Core/EngineAppDelegate.h",
         "include/Core/KeyMap.h", "include/Core/MainThreadQueue.h", "include/Core/FrameRate.h",
         "src/Core/FrameRate.cpp"});

    // Everything under game/ is the game, the top layer, 18.
    Add(rows, kGame, kGame, {"game/"});
    return rows;
}

// The parts of the layer.
Names PartsOf(const std::vector<Row>& rows, const std::string& layer) {
    // The layer's distinct parts in row order, with a part given by several rows counted once;
    // kServices gives the log, the working queue and the clocks, and a name that no row uses gives
    // an empty list.
    Names parts;
    for (const Row& row : rows) {
        const bool listed = std::find(parts.begin(), parts.end(), row.part) != parts.end();
        if (row.layer == layer && !listed) {
            parts.push_back(row.part);
        }
    }
    return parts;
}

// The parts of the layer and of every layer below it.
Names PartsUpTo(const std::vector<Row>& rows, const Names& layers, const std::string& top) {
    // Walks the layers from the bottom, gathering the parts of each one up to and including top; a
    // top not in the list gathers every layer's parts.
    Names parts;
    for (const std::string& layer : layers) {
        const Names ofLayer = PartsOf(rows, layer);
        parts.insert(parts.end(), ofLayer.begin(), ofLayer.end());
        if (layer == top) {
            break;
        }
    }
    return parts;
}

// One reason, shared by the mask's header tie and its source ties.
const char* const kMaskReads =
    "utils::OpacityMask keeps its established name and folder, but is read from mask "
    "files through the file layer and built from a decoded image's alpha (Render/Image.h)";

// Each entry lets one named file include a header, or any header under a folder, from a layer
// above its own, with the reason stated; all but one tie a source file, leaving its header within
// its layer.
std::vector<Exception> Ties() {
    return {
        {"rivo/PVRTCDecompressChecked.cpp", "include/Utils/Checks.h",
         "the guard in front of the decoder for data read from files reports through the "
         "engine's checks: it stays beside the decoder but is compiled into the engine, not "
         "into the codec's library; only this source file is tied, its header is not"},
        {"src/Utils/Checks.cpp", "include/Core/Log.h",
         "a failed check is written to the log, which itself checks its arguments; only the "
         "source file is tied, not the header"},
        {"include/Utils/OpacityMask.h", "include/IO/Stream.h", kMaskReads},
        {"src/Utils/OpacityMask.cpp", "include/IO/", kMaskReads},
        {"src/Utils/OpacityMask.cpp", "include/Render/Image.h", kMaskReads},
        {"src/Core/VariableSet.cpp", "include/GUI/Widget.h",
         "the text of a message or a variable set (ToString) names each widget it carries by "
         "the widget's name; only the source file is tied, its header only declares the widget"},
        {"src/GUI/DelegateWidget.cpp", "include/Core/Screen.h",
         "the delegate widget forwards only while the screen is unlocked; only its source file "
         "is tied, not its header"},
        {"src/Layer/Layer.cpp", "include/Core/Screen.h",
         "a layer released without being deinitialised takes itself off the screen "
         "(ScreenImpl::ForgetLayer), so that the screen never holds a dead layer"},
        {"src/Flash/swl/SwlTextSymbol.cpp", "include/Flash/bindings/FlashText.h",
         "the TEXT reader builds the text field itself (CPrototypeWeak<FlashText>), whose "
         "class draws through the render device and so stays with the engine ties; a hook "
         "would leave text symbols unread wherever nothing installed it; only this source "
         "file is tied, no header"},
    };
}

// Shared by the four Render files that include text headers.
const char* const kRenderFacesText =
    "Render's text classes (Render::FreeTypeText, the text resource, the print "
    "functions) are the text subsystem's face towards drawing; their names are given "
    "and they stay in Render";
const char* const kFactoryMakesEveryKind =
    "the resource factory reads the resource files and makes every kind of resource: it "
    "is the one place that names them all";
const char* const kLoaderFillsItsKind =
    "a loader reads the files of its own kind of resource, which in turn names the loader "
    "that loads it";

// The media in levels, from the bottom: every kind of resource derives from the
// resource model, which calls the application services; the render device's kinds
// (textures, sprites) are resources; decoders, text, sound, particles and the video
// kit each work on their own, through the device or not; the top level combines
// them (a mesh, a playing clip, a texture's fade).
Order MediaOrder() {
    // The levels are numbered from 1 at the application services, so the resource model is 2,
    // Render 3 and the top level 5. A part may include nothing of a higher level, nor of another
    // part of its own level, which is why text may not include particles, both at level 4. The
    // entries after the levels are files let past this order, each with its reason.
    return {kMedia,
            {{kAppServices},
             {kResourceModel},
             {kRender},
             {kImageDecoding, kText, kSound, kParticles, kVideoKit},
             {kSceneGraph, kVideoBridge, kSmoothTextureChanger}},
            {{"include/Render/FreeTypeText.h", "include/FreeType/", kRenderFacesText},
             {"src/Render/FreeTypeTextImpl.cpp", "include/FreeType/", kRenderFacesText},
             {"src/Render/RenderFunc.cpp", "include/FreeType/", kRenderFacesText},
             {"src/Render/FontElementText.cpp", "include/FreeType/", kRenderFacesText},
             {"src/Render/RenderDeviceMaterial.cpp", "include/SceneGraph/Material.h",
              "the render device applies a mesh's material (ApplyMaterial): one source file "
              "reads the scene graph's material; no header is tied"},
             {"src/Core/ResourceFactory.cpp", "include/Render/", kFactoryMakesEveryKind},
             {"src/Core/ResourceFactory.cpp", "include/MM/", kFactoryMakesEveryKind},
             {"src/Core/ResourceFactory.cpp", "include/SceneGraph/ModelAnimation.h",
              kFactoryMakesEveryKind},
             {"src/Core/TextureLoader.cpp", "include/Render/", kLoaderFillsItsKind},
             {"src/Core/CubeTextureLoader.cpp", "include/Render/", kLoaderFillsItsKind},
             {"src/Core/VolumeTextureLoader.cpp", "include/Render/", kLoaderFillsItsKind},
             {"src/Core/ShaderProgramLoader.cpp", "include/Render/", kLoaderFillsItsKind},
             {"src/Core/StreamingAnimationLoader.cpp", "include/Render/", kLoaderFillsItsKind},
             {"src/Core/ModelAnimationLoader.cpp", "include/SceneGraph/ModelAnimation.h",
              kLoaderFillsItsKind}}};
}

// One text for two bans, one on the base and one on the file layer.
const char* const kCodecServesTheMedia =
    "the codec serves the media: the base and the file layer include none of it";

// What the media's order allows but the map forbids all the same.
std::vector<Ban> Bans(const std::vector<Row>& rows, const Names& layers) {
    // Every part from the codec up to the services, plus the three media parts below the video
    // kit's level; together with the order, which already forbids it levels 4 and 5, this leaves
    // the video kit no engine header.
    Names belowTheVideoKit = PartsUpTo(rows, layers, kServices);
    belowTheVideoKit.insert(belowTheVideoKit.end(), {kAppServices, kResourceModel, kRender});
    // Each ban gives its text, the parts it applies to and the parts those may not include; the
    // first forbids the platform layer the codec, even though the codec lies below it.
    return {
        {"the platform layer includes no other engine header", {kPlatform}, {kCodec}, {}},
        {kCodecServesTheMedia, {kBase}, {kCodec}, {}},
        {kCodecServesTheMedia, {kFileLayer}, {kCodec}, {}},
        {"the 3D scene graph (SceneGraph) includes no header of image decoding, text, particles "
         "or sound",
         {kSceneGraph},
         {kImageDecoding, kText, kParticles, kSound},
         {}},
        {"image decoding includes no header of the resource model",
         {kImageDecoding},
         {kResourceModel},
         {}},
        {"sound (MM) includes no header of drawing (Render)", {kSound}, {kRender}, {}},
        {"the video kit (theoraplayer) includes no engine header",
         {kVideoKit},
         belowTheVideoKit,
         {}},
        {"of the media, only the video bridge (Video) includes the video kit",
         {kSceneGraph, kSmoothTextureChanger},
         {kVideoKit},
         {}},
        {"the video bridge (Video) includes no header of image decoding, text or particles",
         {kVideoBridge},
         {kImageDecoding, kText, kParticles},
         {}},
        {"a widget includes no header of layers", {kWidgets}, {kLayers}, {}},
    };
}

// The concrete device's header may be included only under these prefixes: Render's own folders and
// the one application source that makes the device.
std::vector<Confinement> Confinements() {
    return {
        {"only the render device and the application, which makes it, include the concrete "
         "device (Render/RenderDeviceGLES2.h); the rest reach it through Render::device and "
         "Render/RenderDeviceInterface.h",
         "include/Render/RenderDeviceGLES2.h",
         {"include/Render/", "src/Render/", "src/Core/App/GlobalObjects.cpp"}},
    };
}

}  // namespace

LayerTable EngineLayerTable() {
    LayerTable table;
    // Every file under these folders needs a row; tests/ and bench/ have none and are held only to
    // the text rules.
    table.folders = {"include/", "src/", "rivo/", "game/"};
    // The public headers, and the root, from which the codec's headers are named
    // "rivo/PVRTC.h" (the build shows the codec's folder under that one name).
    table.includePaths = {"include/", ""};
    // Bottom to top. A layer's number in messages is its place here, from 1, and a file may
    // include only its own and lower layers unless a tie allows it.
    table.layers = {kCodec,      kPlatform,         kBase,    kFileLayer, kServices,    kMedia,
                    kLuaRuntime, kWidgetsAndLayers, kScreen,  kLuaApi,    kFlashCore,   kSwlReader,
                    kTweens,     kFlashEngineTies,  kQueries, kFlashLua,  kApplication, kGame};
    table.rows = Rows();
    table.ties = Ties();
    table.orders = {MediaOrder()};
    // Built from the rows and layers just set, so it must come after them.
    table.bans = Bans(table.rows, table.layers);
    table.confinements = Confinements();
    return table;
}

// Text rules look at a file's text rather than at the layer of what it includes. Each rule names
// the folders it scans, the folders it leaves alone, the include paths or plain text it forbids,
// and the files let through with their reasons.
std::vector<TextRule> EngineTextRules() {
    return {
        {"only the platform layer speaks to X11",
         {"include/", "src/", "game/", "rivo/", "tests/", "bench/"},
         {"include/Platform/", "src/Platform/", "tests/Platform/"},
         {"X11/"},
         {},
         {{"bench/soak/game_soak.cpp", "X11/",
           "clicks in the game's window from outside, as the game's end-to-end test does"},
          {"bench/game_frames.cpp", "X11/",
           "the minimal reference loop opens its window with Xlib, without the engine"}}},
        {"only the application reads Core::appInstance; the layers below reach it through "
         "Core/ApplicationServices.h",
         {"include/", "src/", "rivo/", "game/"},
         {"src/Core/App/", "include/Core/Application.h"},
         {},
         {"appInstance"},
         {{"game/TestAppDelegate.cpp", "appInstance",
           "the game sits above the application: its overlay shows the application's frames "
           "per second"}}},
    };
}

}  // namespace layers
