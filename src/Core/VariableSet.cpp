// VariableSet reads and the text forms of messages and variable sets.
#include "Core/VariableSet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/Message.h"
#include "Core/Script.h"
#include "ScriptText.h"
#include "GUI/Widget.h"
#include "Utils/Checks.h"
#include "Utils/TextLimits.h"

namespace {

// The text of a value of a set in room bytes: strings cut with the count of bytes
// left out, Lua values as Lua's tostring gives them, cut alike; the fixed-size values
// whole. Every cut is noted (Script::CutWatch).
struct ValueText : boost::static_visitor<std::string> {
    explicit ValueText(size_t room) : room(room) {}

    size_t room;

    std::string operator()(bool v) const { return v ? "true" : "false"; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(float v) const {
        std::ostringstream s;
        s.precision(16);
        s << v;
        return s.str();
    }
    std::string operator()(const std::string& v) const {
        return Script::BytesText(v.data(), v.size(), Script::TextRoom{room},
                                 Script::Lines::AsTheyAre, "", "");
    }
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
        const std::string head =
            "GUI::Widget*(" + std::to_string(reinterpret_cast<std::uintptr_t>(w)) + "name=";
        return head + CutNoted(w->name, Script::RoomLeft(room, head.size() + 1)) + ")";
    }
    std::string operator()(const LuaRef& v) const {
        // On the text state, which raises nothing: messages are put into words by
        // native code (logs, reports) as well as by scripts.
        return Script::PushedTostringText([&v](lua_State* W) { v.Push(W); }, room);
    }

    // A name cut to limit bytes, the cut noted.
    static std::string CutNoted(const std::string& name, size_t limit) {
        if (name.size() > limit) {
            Script::NoteCut();
        }
        return TextLimits::Cut(name, limit);
    }
};

// "name = value, " in room bytes: the name takes at most half of it.
std::string EntryText(const std::string& name, const VariableSet::Value& value, size_t room) {
    std::string entry =
        ValueText::CutNoted(name, std::min(Script::kValueTextLimit, room / 2)) + " = ";
    return entry +
           boost::apply_visitor(ValueText(Script::RoomLeft(room, entry.size() + 2)), value) + ", ";
}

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
    return ToString(Script::kValueTextLimit);
}

std::string VariableSet::ToString(size_t room) const {
    const std::string open = "VariableSet(";
    // The texts of its values share one budget of steps.
    Script::TextWorkScope textWork;
    // A set that holds its own value, or one that leads back to it.
    Script::TextGuard guard(this);
    if (guard.Repeated()) {
        return open + "...)";
    }
    const size_t entriesRoom = Script::RoomLeft(room, open.size() + 1);
    std::string entries;
    std::vector<size_t> ends;  // where each entry taken ends
    size_t leftOut = 0;
    for (auto it = _vars.begin(); it != _vars.end(); ++it) {
        const size_t left = entriesRoom - entries.size();
        const Script::CutWatch entryCut;
        std::string entry = EntryText(it->first, it->second, left);
        const bool last = std::next(it) == _vars.end();
        // An entry cut to the room left (a long string) fills it: the text ends there.
        // Whether it was cut is known from the cut: a value may hold the cut's mark.
        const bool filled = entryCut.Cut() && entry.size() + Script::kLeftOutRoom > left;
        if (entry.size() <= left && (last || !filled)) {
            entries += entry;
            ends.push_back(entries.size());
            continue;
        }
        // The text ends at this entry. Cut, it is taken in the room left beside the
        // line that counts the entries after it; entries taken give way to that line
        // when it does not fit.
        leftOut = static_cast<size_t>(std::distance(it, _vars.end()));
        const size_t cutRoom = Script::RoomLeft(left, Script::kLeftOutRoom);
        if (cutRoom >= Script::kEntryRoom) {
            entry = EntryText(it->first, it->second, cutRoom);
            if (entry.size() <= cutRoom) {
                entries += entry;
                ends.push_back(entries.size());
                --leftOut;
            }
        }
        while (!ends.empty() &&
               entries.size() + TextLimits::LeftOut(leftOut, "entry", "entries").size() >
                   entriesRoom) {
            ends.pop_back();
            entries.resize(ends.empty() ? 0 : ends.back());
            ++leftOut;
        }
        break;
    }
    if (leftOut > 0) {
        Script::NoteCut();
        entries += TextLimits::LeftOut(leftOut, "entry", "entries");
    }
    return open + entries + ")";
}

std::string Message::ToString() const {
    return ToString(Script::kValueTextLimit);
}

std::string Message::ToString(size_t room) const {
    Script::TextWorkScope textWork;
    const std::string param = std::to_string(_param);
    // "Message(", the commas after the strings, the parameter and ")".
    const size_t frame = 8 + 2 + 2 + param.size() + 1;
    // Kept for the variables' text, which takes what the strings leave: at the least
    // the line that counts their entries.
    const size_t variablesRoom =
        _variables.empty() ? 0 : 2 + std::strlen("VariableSet()") + Script::kLeftOutRoom;
    // The quoted strings share the rest: each has at least half of it.
    const size_t stringsRoom = Script::RoomLeft(room, frame + variablesRoom);
    const size_t publisherRoom =
        std::max(stringsRoom / 2, Script::RoomLeft(stringsRoom, _data.size() + 2));
    const std::string publisher =
        Script::BytesText(_publisher.data(), _publisher.size(), Script::TextRoom{publisherRoom},
                          Script::Lines::AsTheyAre, "\"", "\"");
    const std::string data =
        Script::BytesText(_data.data(), _data.size(),
                          Script::TextRoom{Script::RoomLeft(stringsRoom, publisher.size())},
                          Script::Lines::AsTheyAre, "\"", "\"");
    std::string text = "Message(" + publisher + ", " + data + ", " + param;
    if (!_variables.empty()) {
        text += ", " + _variables.ToString(Script::RoomLeft(room, text.size() + 3));
    }
    return text + ")";
}
