/*
 * Backs the screen-test helpers with function-local statics: an event list that RecordingFunc
 * handlers append "layer:message" strings to, a draw list that Probe widgets fill on each Draw,
 * and a scratch folder made once per process and added as a base path of the virtual file system.
 * LoadLayers writes a numbered layer-list XML file into that folder, has the GUI manager load it,
 * then gives each named layer a recording handler. SetUp starts scripting, mounts the folder,
 * registers the probe widget type and sets an 800x600 screen before clearing both lists, and
 * TearDown resets the screen, the localised folder and pending resource loads.
 */
#include "ScreenFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include <luabind/lua_include.hpp>

#include "Core/ResourceLoadManager.h"
#include "Core/Script.h"
#include "Core/WidgetFactory.h"
#include "File/Locale.h"
#include "GUI/Widget.h"
#include "IO/VirtualFileSystem.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Support/ScreenReset.h"

namespace screentest {

namespace {

std::vector<std::string>& EventList() {
    static std::vector<std::string> events;
    return events;
}

class RecordingFunc : public MessageFunc {
public:
    void Call(const Message& message) override {
        // A handler with no layer bound is logged as "?" instead of dereferencing a null layer.
        const std::string who = GetLayer() ? GetLayer()->name : "?";
        EventList().push_back(who + ":" + message.getData());
    }
};

class Probe : public GUI::Widget {
public:
    Probe(const std::string& name, rapidxml::xml_node<char>* elem) : GUI::Widget(name, elem) {}
    void Draw() override {
        // Each draw captures the layer name, the model-view matrix and the top of the colour stack
        // at that moment, which is how tests see the transform and alpha a transition applied.
        Draws().push_back({GetLayerName(), Render::device->GetMatrix(MatrixMode::ModelView),
                           Render::GetColorStackTop()});
    }
};

GUI::Widget* CreateProbe(rapidxml::xml_node<char>* elem) {
    // Every probe gets the same name, so tests tell draws apart by layer name, not by widget name.
    return new Probe("probe", elem);
}

struct Scratch {
    Scratch()
        : path((std::filesystem::temp_directory_path() /
                ("screen-tests-" + std::to_string(getpid())))
                   .string()) {
        std::filesystem::create_directories(path);
        // Mounted as soon as the folder exists, so files written below it can be found by their
        // path relative to it.
        IO::VirtualFileSystem::Instance().AddBasePath(path);
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup at exit from throwing out of a static
        // destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

Scratch& ScratchFolder() {
    static Scratch scratch;
    return scratch;
}

// Gives each LoadLayers call a fresh file name (list1.xml, list2.xml, ...) so a later load never
// reads an earlier test's list.
int listCounter = 0;

}  // namespace

std::string Events() {
    std::string s;
    for (const std::string& e : EventList()) {
        // Joins with single blanks and no leading blank: {"A:Init", "B:Init"} gives "A:Init
        // B:Init".
        s += (s.empty() ? "" : " ") + e;
    }
    return s;
}

void ClearEvents() {
    EventList().clear();
}

std::vector<DrawRecord>& Draws() {
    static std::vector<DrawRecord> draws;
    return draws;
}

void WriteFile(const std::string& path, const std::string& text) {
    // Going through ScratchFolder creates and mounts the folder on first use, even before SetUp
    // runs.
    const std::filesystem::path full = std::filesystem::path(ScratchFolder().path) / path;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, before any caller
    // loads the file.
    std::ofstream(full, std::ios::binary) << text;
}

void LoadLayers(const std::vector<std::string>& names) {
    std::string xml = "<Layers>";
    for (const std::string& name : names) {
        // Names are pasted into the XML as they are, so they must not hold quotes or markup
        // characters.
        xml += "<Layer name=\"" + name + "\"><Controls><ScreenProbe/></Controls></Layer>";
    }
    xml += "</Layers>";
    const std::string path = "lists/list" + std::to_string(++listCounter) + ".xml";
    WriteFile(path, xml);
    Core::GUIManager::Instance().LoadLayers(path);
    for (const std::string& name : names) {
        // Handlers are attached after loading, so Init and Deinit notices from later pushes and
        // pops are recorded.
        Record(L(name));
    }
}

Layer* L(const std::string& name) {
    return Core::GUIManager::Instance().getLayer(name);
}

void Record(Layer* layer) {
    layer->handler = new RecordingFunc;
    // Binding the handler to its layer lets RecordingFunc prefix each message with that layer's
    // name.
    layer->handler->SetLayer(layer);
}

std::string Stack() {
    Core::ScreenImpl& screen = Core::ScreenImpl::Instance();
    std::string s;
    // Index 0 is the bottom of the stack, so the string reads bottom up.
    for (int i = 0; i < screen.getLayersCount(); ++i) {
        s += (s.empty() ? "" : " ") + screen.getLayer(i)->name;
    }
    return s;
}

double LuaNumber(const std::string& global) {
    lua_State* L = Script::GetMainState();
    // Reads the global under the Lua lock and pops it again so the Lua stack is left as found; a
    // nil or non-numeric global reads as 0.
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    lua_getglobal(L, global.c_str());
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void RunLua(const std::string& code) {
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    Script::DoString(code);
}

void ScreenTest::SetUp() {
    Script::Init();
    // Mounts the scratch folder before a test writes or loads files.
    ScratchFolder();
    RegisterWidgetType("ScreenProbe", &CreateProbe);
    Render::device->SetScreenSize(800, 600);
    ClearEvents();
    Draws().clear();
}

void ScreenTest::TearDown() {
    // Empties the screen, then drops the localised folder and pending resource loads so no state
    // carries into the next test.
    testsupport::ResetScreen();
    Core::Locale::Instance().SetLocalizedFolder("");
    ResourceLoadManager::Instance().Clear();
    ClearEvents();
}

}  // namespace screentest
