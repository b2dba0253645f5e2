// Text of Lua values for stack traces and script threads: strings quoted, tables
// laid out in lines of about a hundred characters, threads by their script thread; and
// the text Lua's tostring gives a value, for variable sets.
// A table met again in one text work (one report, or one value's text) shows as
// "{...}", and so does a script thread met again inside its own text. Every text is
// made to a bound, and its work stops there: what does not fit is left out and said
// ("… 99 more entries"). The work of one text work is bounded in steps as well: its
// counting of entries left out, its calls of values' __tostring, and its walks of
// tables, each table walked once. The text state they are made on.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

#include <luabind/lua_include.hpp>
#include <luabind/object.hpp>

#include "Core/LuaError.h"
#include "Core/LuaThread.h"
#include "Core/Script.h"
#include "ScriptText.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"
#include "Utils/TextLimits.h"

namespace Script {

namespace {

// The values being turned into text further up the stack. Texts are made under the
// Lua lock, one thread at a time. Never destroyed: a report may be made from a static
// destructor at exit, after the thread's and the file's own objects are gone.
std::set<const void*>& ObjectsInText() {
    static auto* objects = new std::set<const void*>;
    return *objects;
}

lua_State* textState = nullptr;
// The base library's tostring, kept from Init: the globals of the text state are a
// script's to change (a __tostring that runs there may even replace them).
int tostringRef = LUA_NOREF;
// The state that was current when the outermost text work began; null outside.
lua_State* reportedState = nullptr;
// How many text works run, one inside the other (TextWorkScope).
int textWorkDepth = 0;

// Entries that a bound leaves out of a table's text are counted, but the outermost
// text work takes at most this many steps of counting in all: a table whose count
// was given up on says "at least".
constexpr size_t kCountingSteps = 100000;

// What the outermost text work may still do, whatever the values hold; set anew
// when it begins. Never destroyed, as the objects in text.
struct TextBudget {
    size_t countingLeft = 0;
    size_t tostringCallsLeft = 0;
    // The tables met so far: each is walked once. A walk visits the empty slots of a
    // table too, so a table met again would cost its size again each time.
    std::unordered_set<const void*> tablesMet;
};

TextBudget& Budget() {
    static auto* budget = new TextBudget;
    return *budget;
}

// How many times a bound has left something out of a value's text (CutWatch).
size_t cutsMade = 0;

// How many of the texts cut in one call of a __tostring the call keeps (TostringCall):
// the last ones made, each different, at most kValueTextLimit bytes each.
constexpr size_t kKeptCutTexts = 8;

// A call of a value's __tostring that a text makes (PushTostringText), for its
// lifetime: it gives an engine class's __tostring (NativeText) the room of the value's
// text, and keeps the cuts made in the call apart from those of the text that made it.
// Those cuts are of texts the __tostring made, and of them only the one it gives back
// is the value's text: a script's __tostring may take tostring of a big set, which is
// cut, and give back "ok". So the count of cuts is set back when the call ends; an
// engine __tostring whose own text was cut leaves that text here, and the value's
// text takes the cut only when the call gave back one of those very texts. The call
// keeps the last kKeptCutTexts different ones, so that its memory and the work of
// each cut stay bounded however many texts a script cuts in it: a text cut before
// them that it gives back is taken as not cut.
class TostringCall {
public:
    explicit TostringCall(size_t room)
        : room_(std::min(room, kValueTextLimit)), cutsBefore_(cutsMade), previous_(current) {
        current = this;
    }
    ~TostringCall() {
        current = previous_;
        cutsMade = cutsBefore_;
    }
    TostringCall(const TostringCall&) = delete;
    TostringCall& operator=(const TostringCall&) = delete;

    // The call being made; null outside every call that a text makes.
    static TostringCall* current;

    size_t Room() const { return room_; }

    // Keeps a text that an engine __tostring cut in the call, as the last one made.
    void KeepCutText(const std::string& text) {
        const auto same = std::find(cutTexts_.begin(), cutTexts_.end(), text);
        if (same != cutTexts_.end()) {
            cutTexts_.erase(same);
        } else if (cutTexts_.size() == kKeptCutTexts) {
            cutTexts_.erase(cutTexts_.begin());
        }
        cutTexts_.push_back(text);
    }

    // Whether the value on top of W, the call's result, is one of the texts an engine
    // __tostring cut in it that the call keeps.
    bool GaveCutText(lua_State* W) const {
        if (cutTexts_.empty() || lua_type(W, -1) != LUA_TSTRING) {
            return false;
        }
        size_t length = 0;
        const char* s = lua_tolstring(W, -1, &length);
        return std::any_of(cutTexts_.begin(), cutTexts_.end(), [s, length](const std::string& cut) {
            return cut.size() == length && cut.compare(0, length, s, length) == 0;
        });
    }

private:
    size_t room_;
    size_t cutsBefore_;
    TostringCall* previous_;
    // The last kKeptCutTexts different texts cut in the call, the last made at the end.
    std::vector<std::string> cutTexts_;
};

TostringCall* TostringCall::current = nullptr;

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

// Whether the __tostring of a value may be called now, for the text being made. A
// call runs a script's code (a class's own text may run some too) at whatever cost
// the script gives it, so the outermost text work makes at most kTostringCallLimit
// of them; and none once the scripts have ended (EndScripts), at the end of the
// program. A value met past them shows as it would without one. Every such call is
// decided here, and only here.
bool MayCallTostring() {
    return Budget().tostringCallsLeft > 0 && !ScriptsEnded();
}

// Pushes what the base library's tostring gives a value that has no __tostring: a
// string itself, the text of a number, a boolean or nil, else "<type>: <address>".
void PushPlainText(lua_State* W, int index) {
    switch (lua_type(W, index)) {
        case LUA_TNUMBER:
            lua_pushvalue(W, index);
            lua_tostring(W, -1);
            break;
        case LUA_TSTRING:
            lua_pushvalue(W, index);
            break;
        case LUA_TBOOLEAN:
            lua_pushstring(W, lua_toboolean(W, index) ? "true" : "false");
            break;
        case LUA_TNIL:
            lua_pushliteral(W, "nil");
            break;
        default:
            lua_pushfstring(W, "%s: %p", luaL_typename(W, index), lua_topointer(W, index));
            break;
    }
}

// Pushes the text of the value at index as the base library's tostring gives it,
// calling its __tostring while MayCallTostring allows, with room as the room of a
// native text; false, with the error pushed, when the call failed.
bool PushTostringText(lua_State* W, int index, size_t room) {
    if (luaL_getmetafield(W, index, "__tostring") == 0) {
        PushPlainText(W, index);
        return true;
    }
    lua_pop(W, 1);
    if (!MayCallTostring()) {
        PushPlainText(W, index);
        return true;
    }
    --Budget().tostringCallsLeft;
    bool called = false;
    bool gaveCutText = false;
    {
        TostringCall call(room);
        PushTostring(W);
        lua_pushvalue(W, index);
        called = lua_pcall(W, 1, 1, 0) == 0;
        gaveCutText = called && call.GaveCutText(W);
    }
    // Noted once the call has set the count of cuts back.
    if (gaveCutText) {
        NoteCut();
    }
    return called;
}

size_t Newlines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A last resort for a text that took more than its room: the texts below keep to
// their rooms themselves.
std::string Fit(const std::string& text, const TextRoom& room) {
    if (room.Cost(text) <= room.limit) {
        return text;
    }
    NoteCut();
    return TextLimits::Cut(text, RoomLeft(room.limit, room.Cost(text) - text.size()));
}

}  // namespace

std::string BytesText(const char* s, size_t length, const TextRoom& room, Lines lines,
                      const char* open, const char* close) {
    const size_t frame = std::strlen(open) + std::strlen(close);
    const char* const ownIndent = lines == Lines::Indented ? "  " : "";
    const size_t newlineCost = 1 + std::strlen(ownIndent) + room.indent;
    // How many bytes of s fit in limit bytes, each newline with its indents.
    auto fitting = [s, length, &room, newlineCost](size_t limit) {
        size_t cost = 0;
        size_t newlines = 0;
        size_t i = 0;
        for (; i < length; ++i) {
            size_t step = 1;
            if (s[i] == '\n') {
                step = newlineCost + (newlines == 0 ? room.turn : 0);
            }
            if (cost + step > limit) {
                break;
            }
            cost += step;
            newlines += s[i] == '\n' ? 1 : 0;
        }
        return TextLimits::CutPoint(s, length, i);
    };
    size_t kept = fitting(RoomLeft(room.limit, frame));
    if (kept < length) {
        kept = fitting(
            RoomLeft(room.limit, frame + TextLimits::LeftOut(length, "byte", "bytes").size()));
    }
    std::string text = open + Str::IndentLines(std::string(s, kept), ownIndent, true) + close;
    if (kept < length) {
        NoteCut();
        text += TextLimits::LeftOut(length - kept, "byte", "bytes");
    }
    return text;
}

namespace {

// Counts the entries of the table at index after the key on top of W, which it pops,
// as long as the counting steps last; false when it gave up before the end.
bool CountRest(lua_State* W, int index, size_t& count) {
    size_t& countingLeft = Budget().countingLeft;
    for (;;) {
        if (countingLeft == 0) {
            lua_pop(W, 1);
            return false;
        }
        --countingLeft;
        if (lua_next(W, index) == 0) {
            return true;
        }
        lua_pop(W, 1);
        ++count;
    }
}

// A table's entries laid out in lines of about a hundred characters: each entry
// after a blank on the line so far, or on a line of its own when the line would
// reach 101 characters. Sizes only, so that an entry is tried before it is taken.
struct TableLayout {
    size_t size = 0;
    size_t newlines = 0;
    size_t line = 0;

    static bool Breaks(size_t line, const std::string& entry) {
        const size_t firstLine = std::min(entry.find('\n'), entry.size());
        return line != 0 && line + firstLine >= 101;
    }

    static size_t LineAfter(size_t line, bool breaks, const std::string& entry) {
        const size_t lastLine = entry.rfind('\n');
        if (lastLine != std::string::npos) {
            return entry.size() - lastLine - 1;
        }
        return breaks ? entry.size() : line + 1 + entry.size();
    }

    TableLayout With(const std::string& entry) const {
        TableLayout next = *this;
        const bool breaks = Breaks(line, entry);
        next.size += 1 + entry.size();
        next.newlines += (breaks ? 1 : 0) + Newlines(entry);
        next.line = LineAfter(line, breaks, entry);
        return next;
    }

    // The whole text's cost in its room: in braces, its lines indented.
    size_t Cost(const TextRoom& room) const {
        if (newlines == 0) {
            return size + 2;
        }
        return size + 5 + 2 * newlines + room.indent * (newlines + 2) + room.turn;
    }

    // What the text's first newline costs the entries' texts: the table turns to more
    // than one line, and its braces get lines of their own.
    size_t Turn(const TextRoom& room) const {
        return newlines == 0 ? room.turn + 3 + 2 * room.indent : 0;
    }

    static std::string Text(const std::vector<std::string>& entries) {
        std::string result;
        size_t line = 0;
        for (const std::string& entry : entries) {
            const bool breaks = Breaks(line, entry);
            result += (breaks ? "\n" : " ") + entry;
            line = LineAfter(line, breaks, entry);
        }
        result = Str::IndentLines(result, "  ", true);
        if (result.find('\n') == std::string::npos) {
            return "{" + result + "}";
        }
        return "{\n  " + result + "\n}";
    }
};

std::string LeftOutEntries(size_t count, bool counted) {
    return counted ? TextLimits::LeftOut(count, "entry", "entries")
                   : TextLimits::LeftOutAtLeast(count, "entry", "entries");
}

// The room of the next entry of a table laid out as `now` in `room`, and of what the
// entry's text may take there. An entry that could reach the end of the line is
// counted as if it breaks it.
TextRoom EntryRoom(const TableLayout& now, bool first, bool last, const TextRoom& room) {
    const size_t onLine = RoomLeft(room.limit, now.Cost(room) + 1 + (last ? 0 : 1));
    TextRoom entry{onLine, room.indent + 2, now.Turn(room)};
    if (!first && now.line + onLine >= 101) {
        entry.limit = RoomLeft(onLine, 2 + room.indent + now.Turn(room));
        entry.turn = 0;
    }
    return entry;
}

std::string TableText(lua_State* W, int index, const TextRoom& room) {
    // Met before: further up, inside its own text, or beside it. Its text then was
    // made, or left out, in the room it had there.
    if (!Budget().tablesMet.insert(lua_topointer(W, index)).second) {
        return kRepeated;
    }
    std::vector<std::string> entries;
    std::vector<TableLayout> layouts(1);  // the layout after each entry taken
    // Entries taken in the room kept for the line that counts those left out: they
    // stay only if every entry fits.
    size_t firm = 0;
    size_t leftOut = 0;
    bool counted = true;
    lua_pushnil(W);
    while (lua_next(W, index) != 0) {
        if (!lua_checkstack(W, 6)) {
            lua_pop(W, 2);
            break;
        }
        const int value = lua_gettop(W);
        // Whether another entry follows: this one then has a comma, and room is kept
        // for the line that would count the entries left out.
        lua_pushvalue(W, value - 1);
        const bool last = lua_next(W, index) == 0;
        if (!last) {
            lua_pop(W, 2);
        }
        // An entry is made in the room left before the room kept for that line. Once
        // that is taken, an entry is made in what is left of the kept room, and the
        // entries made there stay only if all fit.
        const TableLayout& now = layouts.back();
        TextRoom entryRoom = EntryRoom(now, entries.empty(), last, room);
        const size_t keep = last ? 0 : kLeftOutRoom + room.indent;
        const bool inKeptRoom = firm < entries.size() || entryRoom.limit < keep + kEntryRoom;
        if (!inKeptRoom) {
            entryRoom.limit -= keep;
        }
        const CutWatch entryCut;
        std::string entry = ValueText(W, value - 1, entryRoom);
        if (!entry.empty()) {
            entry += " = ";
        }
        const TextRoom valueRoom{RoomLeft(entryRoom.limit, entryRoom.Cost(entry)), entryRoom.indent,
                                 entry.find('\n') == std::string::npos ? entryRoom.turn : 0};
        entry += ValueText(W, value, valueRoom);
        if (entry.empty()) {
            entry = "?";
        }
        if (!last) {
            entry += ",";
        }
        const TableLayout next = now.With(entry);
        const bool cutSmall = entryRoom.limit < kEntryRoom && entryCut.Cut();
        if (cutSmall || next.Cost(room) > room.limit) {
            // This entry and those after it are left out.
            lua_pop(W, 1);
            leftOut = 1;
            counted = CountRest(W, index, leftOut);
            break;
        }
        if (!inKeptRoom && next.Cost(room) + keep <= room.limit) {
            ++firm;
        }
        entries.push_back(std::move(entry));
        layouts.push_back(next);
        if (last) {
            // Known to be the end: another lua_next would walk the empty slots after
            // this entry again.
            lua_pop(W, 2);
            break;
        }
        lua_pop(W, 1);
    }
    if (leftOut > 0) {
        NoteCut();
        leftOut += entries.size() - firm;
        entries.resize(firm);
        layouts.resize(firm + 1);
        // Entries taken give way to the line that counts them when it does not fit.
        while (!entries.empty() &&
               layouts.back().With(LeftOutEntries(leftOut, counted)).Cost(room) > room.limit) {
            entries.pop_back();
            layouts.pop_back();
            ++leftOut;
        }
        entries.push_back(LeftOutEntries(leftOut, counted));
    }
    return Fit(TableLayout::Text(entries), room);
}

std::string ThreadText(lua_State* W, int index, const TextRoom& room) {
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
    const std::string address = " = " + std::to_string(reinterpret_cast<uintptr_t>(thread));
    return Fit(thread->ToString(RoomLeft(room.limit, address.size())) + address, room);
}

}  // namespace

CutWatch::CutWatch() : start_(cutsMade) {}

bool CutWatch::Cut() const {
    return cutsMade != start_;
}

void NoteCut() {
    ++cutsMade;
}

std::string NativeText(const std::function<std::string(size_t room)>& make) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    TostringCall* const call = TostringCall::current;
    if (call == nullptr) {
        return make(kValueTextLimit);
    }
    const CutWatch cut;
    std::string text = make(call->Room());
    if (cut.Cut()) {
        call->KeepCutText(text);
    }
    return text;
}

size_t TextRoom::Cost(const std::string& text) const {
    const size_t newlines = Newlines(text);
    return text.size() + indent * newlines + (newlines > 0 ? turn : 0);
}

TextGuard::TextGuard(const void* object) : object_(object) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    repeated_ = !ObjectsInText().insert(object).second;
}

TextGuard::~TextGuard() {
    if (!repeated_) {
        std::lock_guard<std::recursive_mutex> lock(LuaLock());
        ObjectsInText().erase(object_);
    }
}

TextWorkScope::TextWorkScope() : lock_(LuaLock()) {
    if (textWorkDepth++ == 0) {
        TextBudget& budget = Budget();
        budget.countingLeft = kCountingSteps;
        budget.tostringCallsLeft = kTostringCallLimit;
    }
}

TextWorkScope::~TextWorkScope() {
    if (--textWorkDepth == 0) {
        std::unordered_set<const void*>().swap(Budget().tablesMet);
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
        TextWorkScope textWork;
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

namespace {

// The text that tostring gives the value at the absolute index (with room on the stack
// for the call), in its room, its lines laid out as `lines` says, between open and
// close; empty when its __tostring fails or gives no text.
std::string TostringTextBetween(lua_State* W, int index, const TextRoom& room, Lines lines,
                                const char* open, const char* close) {
    const int stack_size = lua_gettop(W);
    std::string text;
    if (PushTostringText(W, index, room.limit)) {
        size_t length = 0;
        const char* s = lua_tolstring(W, -1, &length);
        if (s && length > 0) {
            text = BytesText(s, length, room, lines, open, close);
        }
    }
    lua_pop(W, 1);
    Assert(lua_gettop(W) == stack_size);
    return text;
}

// The text that text makes of the value that push puts on top of the text state, in
// room bytes, inside text work.
std::string PushedText(LuaWork push, std::string (*text)(lua_State*, int, const TextRoom&),
                       size_t room) {
    std::string result;
    RunTextWork([&push, text, &result, room](lua_State* W) {
        if (!lua_checkstack(W, 2)) {
            return;
        }
        push(W);
        result = text(W, -1, TextRoom{room});
        lua_pop(W, 1);
    });
    return result;
}

}  // namespace

std::string ValueText(lua_State* W, int index, const TextRoom& room) {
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
            return BytesText(s, length, room, Lines::Indented, "\"", "\"");
        }
        case LUA_TTABLE:
            return TableText(W, index, room);
        case LUA_TTHREAD:
            return ThreadText(W, index, room);
        default:
            break;
    }
    const bool isFunction = lua_type(W, index) == LUA_TFUNCTION;
    return TostringTextBetween(W, index, room, Lines::Indented, isFunction ? "[" : "",
                               isFunction ? "]" : "");
}

std::string TostringText(lua_State* W, int index, const TextRoom& room) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    if (index < 0) {
        index = lua_gettop(W) + index + 1;
    }
    if (!lua_checkstack(W, 4) || lua_type(W, index) == LUA_TNONE) {
        return std::string();
    }
    return TostringTextBetween(W, index, room, Lines::AsTheyAre, "", "");
}

SpentText LocalsText(lua_State* L, lua_Debug* ar, lua_State* W, size_t room) {
    SpentText result;
    if (!L || !ar) {
        Assert(false);
        return result;
    }
    const char* const prefix = "  > ";
    // What a line takes besides its name and its value: the newline before it, the
    // prefix and " = ".
    const size_t lineFrame = 1 + std::strlen(prefix) + 3;
    const size_t lineRoom = RoomLeft(room, kLeftOutRoom);
    size_t leftOut = 0;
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
        // A line is begun only with room for some of its name and of its value.
        const size_t left = RoomLeft(lineRoom, result.spent + lineFrame);
        if (leftOut > 0 || left < kEntryRoom) {
            lua_pop(L, 1);
            ++leftOut;
            continue;
        }
        if (L != W) {
            lua_xmove(L, W, 1);
        }
        const std::string variable = TextLimits::Cut(
            name, std::strlen(name), std::min(kValueTextLimit, left - kEntryRoom / 2));
        const size_t valueRoom = std::min(kValueTextLimit, left - variable.size());
        const std::string text = ValueText(W, -1, TextRoom{valueRoom, std::strlen(prefix)});
        lua_pop(W, 1);
        Assert(lua_gettop(W) == stack_size);
        if (text.empty()) {
            // Left out, but looked at: it takes the room of its line all the same.
            result.spent += lineFrame + variable.size();
            continue;
        }
        const std::string line = Str::IndentLines(variable + " = " + text, prefix);
        if (!result.text.empty()) {
            result.text += "\n";
        }
        result.text += line;
        result.spent += 1 + line.size();
    }
    if (leftOut > 0) {
        const std::string line = prefix + TextLimits::LeftOut(leftOut, "local", "locals");
        if (!result.text.empty()) {
            result.text += "\n";
        }
        result.text += line;
        result.spent += 1 + line.size();
    }
    return result;
}

std::string PushedValueText(LuaWork push, size_t room) {
    return PushedText(push, &ValueText, room);
}

std::string PushedTostringText(LuaWork push, size_t room) {
    return PushedText(push, &TostringText, room);
}

std::string ValueToString(const luabind::object& value, size_t room) {
    std::lock_guard<std::recursive_mutex> lock(LuaLock());
    if (!value.is_valid() || !GetMainState()) {
        return std::string();
    }
    return PushedValueText([&value](lua_State* W) { value.push(W); }, room);
}

}  // namespace Script
