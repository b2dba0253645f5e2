// GUI::FTEditBox: the stock widget "EditBoxFT", a one-line text input drawn in a
// registered text style.
//
// There is no keyboard focus: every edit box edits on every "KeyPress" message
// that reaches it (a layer hands each key to all its widgets), enabled or not.
// Typed and set characters are admitted only when the style (and the second
// filter style, when one is set) has a glyph for them and they are not denied; the
// text holds characters up to U+FFFF, one 16-bit unit each. Every change of the
// text ends in SetText, which calls the change callback with the new text. Enter
// posts the message "Ok" with the data "press". An enabled box blinks its caret.
//
// Main thread only. Depends on Widget, the font registry and immediate printing,
// the colour stack and the message manager. The change callback is a plain
// callable, so that the widget needs nothing of the scripting layer: the Lua
// binding wraps a Lua function in it.
#pragma once

#include <functional>
#include <locale>
#include <set>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"

namespace GUI {

class FTEditBox : public Widget {
public:
    using ChangeCallback = std::function<void(const std::string& textUtf8)>;

    // Reads the base element, "limit", and the children "font" ("name",
    // "uppercase"), "input" ("denied"), "centered" and "adjust" ("width").
    FTEditBox(const std::string& name, rapidxml::xml_node<char>* elem);
    ~FTEditBox() override;

    // The one way the text changes: leading spaces dropped, each character
    // upper-cased when asked and admitted by the filters while no more than the
    // limit are kept (so up to limit + 1 characters stay), the caret put at the end,
    // then the change callback called. Always true.
    bool SetText(const std::u16string& text);
    // Characters beyond U+FFFF and malformed bytes are dropped.
    bool SetTextUtf8(const std::string& text);
    std::string GetTextUtf8() const;

    // Replaces the callback; an empty one removes it.
    void SetChangeCallback(ChangeCallback callback);

    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    // "Text": a message with the box's name as publisher and the text as data.
    Message QueryState(const Message& message) override;

    const std::u16string& GetText() const { return _editText; }
    int GetCursor() const { return _cursor; }
    int GetLimit() const { return _limit; }
    bool IsEnabled() const { return _enabled; }
    // The caret's alpha multiplier now.
    float CaretAlpha() const;

private:
    void ReadXml(rapidxml::xml_node<char>* elem);
    void KeyPress(int code);
    // The upper-case form of a character in the box's own character mapping.
    char16_t ToUpper(char16_t c) const;
    bool Admits(char16_t c) const;

    std::u16string _editText;
    int _limit;
    int _cursor;
    std::string _fontName;
    std::string _filterFontName;
    bool _centered;
    int _adjustWidth;
    std::set<int> _denied;
    float _blink;
    bool _enabled;
    bool _uppercase;
    ChangeCallback _changeCallback;
    // The "C.UTF-8" character mapping (the classic one where the system lacks it);
    // the process locale is left as it is.
    std::locale _caseLocale;
};

}  // namespace GUI
