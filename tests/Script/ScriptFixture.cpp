/*
 * Lua() builds the one main state on its first call: it initialises Script, registers the main Lua
 * API on that state, mounts a scratch folder of this process in the virtual file system and
 * touches the log recorder's instance. Every other helper works through that state or folder.
 * WriteScript and ScratchPath create parent folders before giving a path, and each Global reader
 * pushes one global, converts it and pops it, leaving the stack as found. SetUp calls Lua() before
 * ClearLog, so the recorder exists when it is cleared.
 */
#include "ScriptFixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <luabind/lua_include.hpp>

#include "Core/Script.h"
#include "Core/LuaApi.h"
#include "IO/VirtualFileSystem.h"
#include "Support/LogRecorder.h"

namespace scripttest {

namespace {

// A folder of this process, removed when the tests end.
struct Scratch {
    // The process id keeps test processes that run at once apart: pid 4242 gives script-tests-4242
    // below the system temporary directory.
    Scratch()
        : path((std::filesystem::temp_directory_path() /
                ("script-tests-" + std::to_string(getpid())))
                   .string()) {
        std::filesystem::create_directories(path);
    }
    ~Scratch() {
        // The error_code overload of remove_all does not throw, so a failed removal at static
        // destruction is ignored rather than ending the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

std::string ScratchFolder() {
    // A function-local static, made on first use and destroyed at exit, which is when the folder
    // goes.
    static Scratch scratch;
    return scratch.path;
}

}  // namespace

lua_State* Lua() {
    // Made once under the rules for function-local statics; later calls return the same state
    // without registering the API again.
    static lua_State* L = [] {
        Script::Init();
        lua_State* state = Script::GetMainState();
        Core::RegisterMainLuaApi(state);
        IO::VirtualFileSystem::Instance().AddBasePath(ScratchFolder());
        testsupport::LogRecorder::Instance();
        return state;
    }();
    return L;
}

std::string ScratchPath(const std::string& path) {
    const std::filesystem::path full = std::filesystem::path(ScratchFolder()) / path;
    std::filesystem::create_directories(full.parent_path());
    return full.string();
}

void WriteScript(const std::string& path, const std::string& text) {
    const std::filesystem::path full = std::filesystem::path(ScratchFolder()) / path;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a caller runs it.
    std::ofstream(full, std::ios::binary) << text;
}

std::vector<std::string> LogLines() {
    std::vector<std::string> texts;
    for (const auto& line : testsupport::LogRecorder::Instance().Lines())
        texts.push_back(line.text);
    return texts;
}

bool Logged(const std::string& text) {
    for (const std::string& line : LogLines()) {
        if (line == text) {
            return true;
        }
    }
    return false;
}

void ClearLog() {
    testsupport::LogRecorder::Instance().Clear();
}

void RunLua(const std::string& code) {
    Script::DoString(code);
}

std::string GlobalString(const std::string& name) {
    lua_State* L = Lua();
    lua_getglobal(L, name.c_str());
    size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    // A value that is neither a string nor a number gives the placeholder, so a comparison with it
    // fails visibly.
    std::string result = s ? std::string(s, length) : std::string("<not a string>");
    lua_pop(L, 1);
    return result;
}

double GlobalNumber(const std::string& name) {
    lua_State* L = Lua();
    lua_getglobal(L, name.c_str());
    // A value that is not a number or a numeric string reads as 0.
    const double result = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return result;
}

bool GlobalIsNil(const std::string& name) {
    lua_State* L = Lua();
    lua_getglobal(L, name.c_str());
    const bool result = lua_isnil(L, -1);
    lua_pop(L, 1);
    return result;
}

void ScriptTest::SetUp() {
    Lua();
    ClearLog();
}

}  // namespace scripttest
