// VariableSet reads and the text forms of messages and variable sets.
#include "Core/VariableSet.h"

#include <cstdint>
#include <sstream>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Message.h"
#include "Core/Script.h"
#include "ScriptText.h"
#include "GUI/Widget.h"
#include "Utils/Checks.h"

namespace {

struct ValueText : boost::static_visitor<std::string> {
    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(float v) const {
        std::ostringstream s;
        s.precision(16);
        s << v;
        return s.str();
    }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const Color& c) const {
        return "Color(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
               std::to_string(c.blue) + ")";
    }
    std::string operator()(const IPoint& p) const {
        return "IPoint(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    std::string operator()(const FPoint& p) const {
        return "FPoint(" + (*this)(p.x) + "," + (*this)(p.y) + ")";
    }
    std::string operator()(const math::Vector3&) const {
        // Vectors have no text form of their own.
        Assert(false);
        return "?";
    }
    std::string operator()(GUI::Widget* w) const {
        if (w == nullptr) {
            return "GUI::Widget*(NULL)";
        }
        return "GUI::Widget*(" + std::to_string(reinterpret_cast<std::uintptr_t>(w)) +
               "name=" + w->name + ")";
    }
    std::string operator()(const LuaRef& v) const {
        if (!Script::GetMainState()) {
            return std::string();
        }
        std::string text;
        // On the text state, which raises nothing: messages are put into words by
        // native code (logs, reports) as well as by scripts.
        Script::RunTextWork([&v, &text](lua_State* W) {
            Script::PushTostring(W);
            v.Push(W);
            if (lua_pcall(W, 1, 1, 0) == 0) {
                Script::ScalarText(W, -1, text);
            }
        });
        return text;
    }
};

}  // namespace

void VariableSet::setLuaObject(const std::string& name, const luabind::object& value) {
    _vars[name] = LuaRef(value);
}

luabind::object VariableSet::getLuaObject(const std::string& name) {
    if (!Prepare(name)) {
        return luabind::object();
    }
    return boost::get<LuaRef>(_vars[name]).ToObject();
}

bool VariableSet::Prepare(const std::string& varName) {
    if (findName(varName)) {
        return true;
    }
    Assert(findName(varName));
    _vars[varName] = false;
    return false;
}

std::string VariableSet::ToString() const {
    std::string text = "VariableSet(";
    for (const auto& entry : _vars) {
        text += entry.first + " = " + boost::apply_visitor(ValueText(), entry.second) + ", ";
    }
    return text + ")";
}

std::string Message::ToString() const {
    std::string text =
        "Message(\"" + _publisher + "\", \"" + _data + "\", " + std::to_string(_param);
    if (!_variables.empty()) {
        text += ", " + _variables.ToString();
    }
    return text + ")";
}
