// VariableSet: named, typed values carried by messages (bool, int, float, string,
// Color, IPoint, FPoint, math::Vector3, widgets and Lua values). A name holds one
// value at a time; reading a missing name is a failed check that answers the
// default. Widgets are held by plain pointer: the set does not own them, and the
// caller keeps a widget alive while a set names it.
//
// Depends on the value types, the checks and LuaRef (GUI::Widget only declared).
// Not synchronised.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include <boost/variant.hpp>
#include <luabind/object_fwd.hpp>

#include "Core/LuaRef.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/IPoint.h"
#include "Utils/Vector3.h"

namespace GUI {
class Widget;
}

class VariableSet {
public:
    using Value = boost::variant<bool, int, float, std::string, Color, IPoint, FPoint,
                                 math::Vector3, GUI::Widget*, LuaRef>;

    void setBool(const std::string& name, bool value) { _vars[name] = value; }
    void setInt(const std::string& name, int value) { _vars[name] = value; }
    void setFloat(const std::string& name, float value) { _vars[name] = value; }
    void setString(const std::string& name, const std::string& value) { _vars[name] = value; }
    void setColor(const std::string& name, const Color& value) { _vars[name] = value; }
    void setPoint(const std::string& name, const IPoint& value) { _vars[name] = value; }
    void setFPoint(const std::string& name, const FPoint& value) { _vars[name] = value; }
    void setVector3(const std::string& name, const math::Vector3& value) { _vars[name] = value; }
    void setWidget(const std::string& name, GUI::Widget* value) { _vars[name] = value; }
    void setLuaObject(const std::string& name, const luabind::object& value);

    // A value of another type than the one asked for throws boost::bad_get.
    bool getBool(const std::string& name) { return Get<bool>(name); }
    int getInt(const std::string& name) { return Get<int>(name); }
    float getFloat(const std::string& name) { return Get<float>(name); }
    std::string getString(const std::string& name) { return Get<std::string>(name); }
    Color getColor(const std::string& name) { return Get<Color>(name); }
    IPoint getPoint(const std::string& name) { return Get<IPoint>(name); }
    FPoint getFPoint(const std::string& name) { return Get<FPoint>(name); }
    math::Vector3 getVector3(const std::string& name) { return Get<math::Vector3>(name); }
    // Null for a missing name, after the failed check.
    GUI::Widget* getWidget(const std::string& name) { return Get<GUI::Widget*>(name); }
    luabind::object getLuaObject(const std::string& name);

    bool findName(const std::string& name) const { return _vars.count(name) != 0; }
    void eraseName(const std::string& name) { _vars.erase(name); }
    void reset() { _vars.clear(); }
    bool empty() const { return _vars.empty(); }

    // "VariableSet(a = 1, b = x, )"; "VariableSet()" when empty. Strings as they are,
    // Lua values as Lua's tostring gives them ("words", "table: 0x…", a __tostring's
    // text). In at most room bytes (without one, Script::kValueTextLimit): names,
    // strings and the texts of Lua values cut with the count of bytes left out, and the
    // entries past the room counted ("VariableSet(a = 1, … 99 more entries)"). Longer
    // only in a room smaller than its shortest text, which it then is: "VariableSet()"
    // when empty, else "VariableSet(" and ")" around the line that counts every entry
    // (some 30 bytes). A set met again inside its own text shows as "VariableSet(...)".
    std::string ToString() const;
    std::string ToString(size_t room) const;

private:
    // A missing name gains the value false and answers the asked type's default.
    bool Prepare(const std::string& varName);

    template <class T>
    T Get(const std::string& name) {
        if (!Prepare(name)) {
            return T();
        }
        return boost::get<T>(_vars[name]);
    }

    std::map<std::string, Value> _vars;
};
