// Text of Lua values for stack traces and script threads: strings quoted, tables
// laid out in lines of about a hundred characters, threads by their script thread.
// A table or script thread met again inside its own text shows as "{...}". The
// text state they are made on.
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/LuaError.h"
#include "Core/LuaThread.h"
#include "Core/Script.h"
#include "ScriptText.h"
#include "Utils/Checks.h"

namespace Script {

namespace {

thread_local std::set<const void*> objectsInText;

lua_State* textState = nullptr;
// The base library's tostring, kept from Init: the globals of the text state are a
// script's to change (a __tostring that runs there may even replace them).
int tostringRef = LUA_NOREF;
// The state that was current when the outermost text work began; null outside.
lua_State* reportedState = nullptr;

// Inside lua_cpcall on the text state. A C++ exception (no memory for a text) is
// not Lua's to catch: it ends the work here.
int RunTextCall(lua_State* T) {
    const LuaWork& work = *static_cast<const LuaWork*>(lua_touserdata(T, 1));
    lua_pop(T, 1);
    try {
        work(T);
    } catch (Core::LuaError) {
        throw;
    } catch (...) {
    }
    return 0;
}

const char* const kRepeated = "{...}";

std::string TableText(lua_State* W, int index) {
    TextGuard guard(lua_topointer(W, index));
    if (guard.Repeated()) {
        return kRepeated;
    }
    std::vector<std::string> entries;
    lua_pushnil(W);
    while (lua_next(W, index) != 0) {
        if (!lua_checkstack(W, 4)) {
            lua_pop(W, 2);
            break;
        }
        const int value = lua_gettop(W);
        std::string entry = ValueText(W, value - 1);
        if (!entry.empty()) {
            entry += " = ";
        }
        entry += ValueText(W, value);
        if (entry.empty()) {
            entry = "?";
        }
        entries.push_back(entry);
        lua_pop(W, 1);
    }

    std::string result;
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string entry = entries[i];
        if (i + 1 < entries.size()) {
            entry += ",";
        }
        const size_t lineStart = result.rfind('\n');
        const size_t lineLength =
            lineStart == std::string::npos ? result.size() : result.size() - lineStart - 1;
        const size_t firstLine = entry.find('\n');
        const size_t entryLength = firstLine == std::string::npos ? entry.size() : firstLine;
        if (lineLength == 0 || lineLength + entryLength < 101) {
            result += " " + entry;
        } else {
            result += "\n" + entry;
        }
    }
    result = IndentLines(result, "  ", false);
    if (result.find('\n') == std::string::npos) {
        return "{" + result + "}";
    }
    return "{\n  " + result + "\n}";
}

std::string ThreadText(lua_State* W, int index, bool withTrace) {
    const int stack_size = lua_gettop(W);
    lua_State* co = lua_tothread(W, index);
    Assert(lua_gettop(W) == stack_size);
    if (!co) {
        return std::string();
    }
    if (co == GetMainState()) {
        return "Main thread";
    }
    // A coroutine created inside a script thread shares its environment, but only
    // the thread's own coroutine is that script thread.
    LuaThread* thread = LuaThread::FromThreadValue(W, index, LuaThread::CastError::Ignored);
    if (!thread || thread->GetState() != co) {
        return std::string();
    }
    std::string text =
        thread->ToString() + " = " + std::to_string(reinterpret_cast<uintptr_t>(thread));
    if (withTrace) {
        // The trace names the script thread of the state it describes.
        CurrentStateScope scope(co);
        text += "\n" + GetStackTrace(co, false);
    }
    return text;
}

}  // namespace

TextGuard::TextGuard(const void* object) : object_(object) {
    repeated_ = !objectsInText.insert(object).second;
}

TextGuard::~TextGuard() {
    if (!repeated_) {
        objectsInText.erase(object_);
    }
}

void InitTextState(lua_State* main) {
    textState = lua_newthread(main);
    // Referenced for good: the thread lives as long as the main state.
    luaL_ref(main, LUA_REGISTRYINDEX);
    lua_getglobal(main, "tostring");
    tostringRef = luaL_ref(main, LUA_REGISTRYINDEX);
}

void PushTostring(lua_State* W) {
    lua_rawgeti(W, LUA_REGISTRYINDEX, tostringRef);
}

void RunTextWork(LuaWork work) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    if (textState == nullptr) {
        return;
    }
    lua_State* const outer = reportedState;
    if (outer == nullptr) {
        reportedState = GetCurrentState();
    }
    {
        // Native code that the work reaches works on the text state too (the text of
        // a script thread reads its environment through Script::WithMainState, which
        // raises its failure again in the current state).
        CurrentStateScope scope(textState);
        const int top = lua_gettop(textState);
        lua_cpcall(textState, &RunTextCall, &work);
        lua_settop(textState, top);
    }
    reportedState = outer;
}

lua_State* ReportedState() {
    lua_State* current = GetCurrentState();
    return current == textState && reportedState != nullptr ? reportedState : current;
}

lua_State* WorkState() {
    lua_State* current = GetCurrentState();
    if (current && lua_status(current) == 0) {
        return current;
    }
    return GetMainState();
}

std::string IndentLines(const std::string& text, const std::string& prefix, bool first) {
    std::string result = first ? prefix : std::string();
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '\n' && i + 1 < text.size()) {
            result += prefix;
        }
    }
    return result;
}

std::string ValueText(lua_State* W, int index) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    if (index < 0) {
        index = lua_gettop(W) + index + 1;
    }
    if (!lua_checkstack(W, 4)) {
        return std::string();
    }
    switch (lua_type(W, index)) {
        case LUA_TNONE:
            return std::string();
        case LUA_TNIL:
            return "nil";
        case LUA_TSTRING: {
            size_t length = 0;
            const char* s = lua_tolstring(W, index, &length);
            return "\"" + IndentLines(std::string(s, length), "  ", false) + "\"";
        }
        case LUA_TTABLE:
            return TableText(W, index);
        case LUA_TTHREAD:
            return ThreadText(W, index, false);
        default:
            break;
    }
    const int stack_size = lua_gettop(W);
    const bool isFunction = lua_type(W, index) == LUA_TFUNCTION;
    std::string text;
    PushTostring(W);
    lua_pushvalue(W, index);
    if (lua_pcall(W, 1, 1, 0) == 0) {
        size_t length = 0;
        const char* s = lua_tolstring(W, -1, &length);
        if (s) {
            text = IndentLines(std::string(s, length), "  ", false);
        }
    }
    lua_pop(W, 1);
    Assert(lua_gettop(W) == stack_size);
    if (isFunction && !text.empty()) {
        text = "[" + text + "]";
    }
    return text;
}

std::string LocalsText(lua_State* L, lua_Debug* ar, lua_State* W) {
    if (!L || !ar) {
        Assert(false);
        return std::string();
    }
    std::string result;
    for (int n = 1;; ++n) {
        // Room is made on the text state only. The state described is not grown:
        // that could raise where nothing catches it, and a frame being read always
        // leaves Lua's spare slots above its top for the one value that passes.
        if (!lua_checkstack(W, 2)) {
            break;
        }
        const int stack_size = lua_gettop(W);
        const char* name = lua_getlocal(L, ar, n);
        if (!name) {
            break;
        }
        if (L != W) {
            lua_xmove(L, W, 1);
        }
        const std::string variable = name;
        const std::string text = ValueText(W, -1);
        lua_pop(W, 1);
        Assert(lua_gettop(W) == stack_size);
        if (!text.empty()) {
            if (!result.empty()) {
                result += "\n";
            }
            result += variable + " = " + text;
        }
    }
    return result;
}

std::string ValueToString(const luabind::object& value) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    if (!value.is_valid() || !GetMainState()) {
        return std::string();
    }
    std::string text;
    RunTextWork([&value, &text](lua_State* W) {
        if (!lua_checkstack(W, 2)) {
            return;
        }
        value.push(W);
        text = ValueText(W, -1);
        lua_pop(W, 1);
    });
    return text;
}

}  // namespace Script
