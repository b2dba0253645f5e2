#include "Flash/fquery/FQueryHandlers.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include <lua.hpp>
#include <luabind/object.hpp>

#include "Core/LuaLifelineValue.h"
#include "Core/LuaStackGuard.h"
#include "Core/Script.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/FlashEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/fquery.h"
#include "Flash/fx/FXLuaCall.h"
#include "FQueryLuaParts.h"

namespace fquery_lua {

namespace {

constexpr char kHandlerTableName[] = "fquery_handlers";

// Pushes the global handler table (or whatever the global holds) and answers
// whether it is a table.
bool PushHandlerTable(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, kHandlerTableName);
    return lua_istable(L, -1);
}

// The key that a value read from the table stands for, when it is a number that
// names a live record whose table entry is that very function.
std::optional<uint32_t> KeyOfHandlerEntry(lua_State* L, int table, int functionIndex) {
    if (lua_type(L, -1) != LUA_TNUMBER) {
        return std::nullopt;
    }
    const double number = lua_tonumber(L, -1);
    if (!(number >= 0.0 && number < 4294967296.0)) {
        return std::nullopt;
    }
    const uint32_t key = static_cast<uint32_t>(number);
    if (handlerRecords().count(key) == 0) {
        return std::nullopt;
    }
    lua_rawgeti(L, table, static_cast<int>(key));
    const bool same = lua_rawequal(L, -1, functionIndex) != 0;
    lua_pop(L, 1);
    return same ? std::optional<uint32_t>(key) : std::nullopt;
}

// One draw of the keys' own generator, 0 to 32767: the C library's classic linear
// congruential sequence from seed 1, kept to itself so that binding handlers leaves
// every other random sequence of the engine alone.
uint32_t handlerKeyState = 1;
uint32_t DrawHandlerKeyPart() {
    handlerKeyState = handlerKeyState * 214013u + 2531011u;
    return (handlerKeyState >> 16) & 0x7FFFu;
}

}  // namespace

std::map<uint32_t, HandlerRecord*>& handlerRecords() {
    // Never destroyed: the event manager may release handlers in its own destructor
    // at exit, whichever of the two statics was built first.
    static auto* records = new std::map<uint32_t, HandlerRecord*>;
    return *records;
}

HandlerRecord* HandlerRecord::forFunction(const luabind::object& function) {
    // The state Lua runs: a Lua error raised in it (a script guarding the globals
    // with metamethods) reaches the script's own protected call.
    lua_State* L = Script::GetCurrentState();
    if (L == nullptr || !function.is_valid() || luabind::type(function) != LUA_TFUNCTION) {
        throw std::invalid_argument("event handler: function expected");
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    LuaStackGuard top(L, false);
    if (!PushHandlerTable(L)) {
        throw std::runtime_error("fquery_handlers is not a table");
    }
    const int table = lua_gettop(L);
    function.push(L);
    const int functionIndex = lua_gettop(L);

    lua_pushvalue(L, functionIndex);
    lua_rawget(L, table);
    if (lua_toboolean(L, -1)) {
        // An entry that is no live record's key (a script wrote it) gets a new record.
        if (const std::optional<uint32_t> key = KeyOfHandlerEntry(L, table, functionIndex)) {
            return handlerRecords().at(*key);
        }
    }
    lua_pop(L, 1);

    // A key is free when the table has nothing under it and no record holds it
    // (a script may have emptied the table while handlers stay bound).
    uint32_t key = 0;
    for (;;) {
        const uint32_t high = DrawHandlerKeyPart();
        key = high * 256u + DrawHandlerKeyPart();
        lua_rawgeti(L, table, static_cast<int>(key));
        const bool taken = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (!taken && handlerRecords().count(key) == 0) {
            break;
        }
    }
    lua_pushvalue(L, functionIndex);
    lua_rawseti(L, table, static_cast<int>(key));
    lua_pushvalue(L, functionIndex);
    lua_pushnumber(L, static_cast<lua_Number>(key));
    lua_rawset(L, table);

    HandlerRecord* record = new HandlerRecord(key);
    handlerRecords()[key] = record;
    return record;
}

void HandlerRecord::dropUse() {
    if (--_useCount == 0) {
        unregister();
    }
}

namespace {

// Clears both table entries of the key that argument 1 points to.
int ClearHandlerEntries(lua_State* L) {
    const uint32_t key = *static_cast<const uint32_t*>(lua_touserdata(L, 1));
    if (PushHandlerTable(L)) {
        const int table = lua_gettop(L);
        lua_rawgeti(L, table, static_cast<int>(key));
        const bool usableKey = !lua_isnil(L, -1) &&
                               !(lua_type(L, -1) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -1)));
        if (usableKey) {
            lua_pushnil(L);
            lua_rawset(L, table);
        }
        lua_pushnil(L);
        lua_rawseti(L, table, static_cast<int>(key));
    }
    return 0;
}

}  // namespace

void HandlerRecord::unregister() {
    // The last use often goes in a destructor, which must not raise: the table is
    // read through the globals, which a script may guard with metamethods, and a
    // collection may start at the allocation of its name. In the main state, which
    // the current state is not while a script thread runs.
    if (lua_State* L = Script::GetMainState()) {
        uint32_t key = _key;
        Script::RunProtected(L, &ClearHandlerEntries, &key);
    }
    handlerRecords().erase(_key);
    delete this;
}

void HandlerRecord::call(FlashEvent& event) {
    fquery::CurrentObjectScope current(event.getCurrentTarget());
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    if (Script::GetCurrentState() == nullptr) {
        return;
    }
    std::optional<fx::LuaCallError> error;
    // Sent by native code that no script started (a touch, a frame's event), the
    // lookup of the handler table and the pushes run in a protected call as well:
    // their error is reported and the dispatch goes on.
    Script::EnterLua([this, &event, &error](lua_State* L) {
        LuaStackGuard guard(L, false);
        Script::PushErrorHandler(L);
        const int handler = lua_gettop(L);
        if (PushHandlerTable(L)) {
            lua_rawgeti(L, -1, static_cast<int>(_key));
        } else {
            lua_pushnil(L);
        }
        lua_remove(L, -2);
        luabind::object(L, event.getCurrentTarget()).push(L);
        // The event is the sender's: a handler that keeps it gets an error, not the
        // sender's dead stack, once the event is gone.
        Core::PushLifelineValue(L, &event,
                                boost::intrusive_ptr<Lifeline>(event.AcquireLifeline(), false),
                                "the event is gone (it lives only while it is sent)");
        if (Script::PcallReported(L, handler, 2, 0) != 0) {
            error.emplace(fx::LuaCallError::FromStack(L, -1));
        }
    });
    if (error) {
        throw *error;
    }
}

LuaHandler::LuaHandler(HandlerRecord* record) : _record(record) {
    _record->addUse();
}

LuaHandler::LuaHandler(const LuaHandler& other) : _record(other._record) {
    if (_record != nullptr) {
        _record->addUse();
    }
}

LuaHandler::LuaHandler(LuaHandler&& other) noexcept : _record(other._record) {
    other._record = nullptr;
}

LuaHandler& LuaHandler::operator=(LuaHandler other) noexcept {
    std::swap(_record, other._record);
    return *this;
}

LuaHandler::~LuaHandler() {
    if (_record != nullptr) {
        _record->dropUse();
    }
}

void LuaHandler::operator()(FlashEvent& event) const {
    if (_record == nullptr) {
        return;
    }
    // The record outlives the call even when the handler unbinds itself.
    const LuaHandler hold(*this);
    _record->call(event);
}

EventManager::Callback makeHandler(const luabind::object& function) {
    HandlerRecord* record = HandlerRecord::forFunction(function);
    const uint32_t key = record->key();
    return EventManager::Callback(LuaHandler(record), key);
}

fquery::FQuerySelector& bindFunction(fquery::FQuerySelector& selection, const std::string& type,
                                     const luabind::object& function, bool useCapture) {
    if (LuaTruth(function)) {
        fquery::bind(selection, type, makeHandler(function), useCapture);
    }
    return selection;
}

fquery::FQuerySelector& unbindFunction(fquery::FQuerySelector& selection, const std::string& type,
                                       const luabind::object& function) {
    if (LuaTruth(function)) {
        fquery::unbind(selection, type, makeHandler(function));
    }
    return selection;
}

}  // namespace fquery_lua
