// Lua functions as display-list event handlers with a stable identity.
//
// Every Lua function bound somewhere as a handler has one record and one key. The
// Lua table "fquery_handlers" (a global made when the fquery API is registered)
// holds key -> function and function -> key for it, which keeps the function
// alive while it is bound; the key is also the handler's identity for the
// EventManager, so one function bound twice to one event of one object runs once.
// A key is r1 × 256 + r2 from two draws (0 to 32767 each) of a generator of
// fquery's own, drawn again while the table or a live record has it.
// The EventManager keeps LuaHandler values, which count the uses of their record:
// when the last one goes (unbind, unbindAll, the collector dropping a dead
// object's handlers) the record is released and both table entries cleared.
//
// A handler call makes the event's current target the current object (put back
// afterwards, also on an error) and calls the function with that object and the
// event. A Lua error in it is reported as Lua errors are, then leaves the dispatch
// as fx::LuaCallError, which a script that caused the event receives as the Lua
// error it was. Sent by native code that no script started (a touch, a frame's
// event), the lookup of the handler table and the pushes run in a protected call
// too (Script::EnterLua): their error is reported and the dispatch goes on; sent
// from a script's call, it reaches that script.
//
// Main thread only. Making, calling and releasing records take the global Lua lock:
// they may run from native event dispatch that no script started.
// Depends on EventManager, the selection's event operations, the Lua state of
// Core/Script.h and luabind's object.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <luabind/object_fwd.hpp>

#include "Flash/events/EventManager.h"
#include "Flash/fquery/fquery.h"

class FlashEvent;

namespace fquery_lua {

class HandlerRecord {
public:
    // The record of the Lua function, made with a fresh key when it has none. Raises
    // std::invalid_argument for a value that is no function, std::runtime_error when
    // the global "fquery_handlers" is no table.
    static HandlerRecord* forFunction(const luabind::object& function);

    uint32_t key() const { return _key; }
    int32_t useCount() const { return _useCount; }

    // Calls the function with the event's current target and the event.
    void call(FlashEvent& event);

private:
    friend class LuaHandler;

    explicit HandlerRecord(uint32_t key) : _key(key) {}
    HandlerRecord(const HandlerRecord&) = delete;
    HandlerRecord& operator=(const HandlerRecord&) = delete;

    void addUse() { ++_useCount; }
    // The use that brings the count to 0 unregisters the record.
    void dropUse();
    // Clears both table entries, forgets the key and frees the record.
    void unregister();

    uint32_t _key;
    int32_t _useCount = 0;
};

// Every live record by key; it does not own them. Built empty during static set-up.
std::map<uint32_t, HandlerRecord*>& handlerRecords();

// The EventManager callable of one record: each copy is one use of the record.
class LuaHandler {
public:
    explicit LuaHandler(HandlerRecord* record);
    LuaHandler(const LuaHandler& other);
    LuaHandler(LuaHandler&& other) noexcept;
    LuaHandler& operator=(LuaHandler other) noexcept;
    ~LuaHandler();

    void operator()(FlashEvent& event) const;

private:
    HandlerRecord* _record;
};

// The handler pair of a Lua function: a LuaHandler of its record, identified by
// the record's key.
EventManager::Callback makeHandler(const luabind::object& function);

// A selection's "bind" and "unbind" of a Lua function (fquery::bind / unbind with
// its handler pair); nil or false does nothing. The UI behaviours bind their
// callbacks through bindFunction.
fquery::FQuerySelector& bindFunction(fquery::FQuerySelector& selection, const std::string& type,
                                     const luabind::object& function, bool useCapture = false);
fquery::FQuerySelector& unbindFunction(fquery::FQuerySelector& selection, const std::string& type,
                                       const luabind::object& function);

}  // namespace fquery_lua
