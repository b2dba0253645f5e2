// The edit box: its element, the text filters, keys, the caret and drawing.
#include "GUI/EditBox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "Core/Log.h"
#include "Core/MessageManager.h"
#include "FreeType/FreeTypeTexts.h"
#include "GUI/GeometryAttributes.h"
#include "Render/RenderFunc.h"
#include "Utils/Math.h"
#include "Utils/Utf8.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

constexpr int kEditBoxDefaultLimit = 20;
constexpr char16_t kEditBoxSpace = 32;
constexpr int kEditBoxBackspace = 8;
constexpr int kEditBoxEnter = 13;
// A key holds the caret at full alpha until the blink phase has climbed back to 0.
constexpr float kEditBoxBlinkHold = -3.0f;
constexpr float kEditBoxBlinkSpeed = 7.0f;
constexpr float kEditBoxTwoPi = 6.28318530717958647692f;

bool IsEditBoxSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Reads one well-formed UTF-8 character at i into c and moves i past it. A
// malformed sequence (bad lead or continuation byte, cut short, overlong, a
// surrogate, beyond U+10FFFF) gives false with i moved past its lead byte only, so
// that the next character is read from the byte that follows.
bool NextEditBoxCodePoint(const std::string& text, std::size_t& i, uint32_t& c) {
    const unsigned char lead = static_cast<unsigned char>(text[i++]);
    int followers = 0;
    uint32_t smallest = 0;
    if (lead < 0x80) {
        c = lead;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        followers = 1;
        smallest = 0x80;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        followers = 2;
        smallest = 0x800;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        followers = 3;
        smallest = 0x10000;
        c = lead & 0x07;
    } else {
        return false;
    }
    std::size_t k = i;
    for (int n = 0; n < followers; ++n, ++k) {
        if (k >= text.size()) {
            return false;
        }
        const unsigned char next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || IsEditBoxSurrogate(c)) {
        return false;
    }
    i = k;
    return true;
}

// The text as markup that shows it as typed: printing reads markup, in which braces,
// percent signs, backslashes and entities would otherwise be taken as tags,
// substitutions and escapes (and an unmatched one hides the whole text). A
// backslash before a character other than a space stands for that character.
std::string EditBoxTextAsMarkup(const std::string& text) {
    std::string markup;
    markup.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}' || c == '%' || c == '&') {
            markup += '\\';
        }
        markup += c;
    }
    return markup;
}

std::locale MakeEditBoxCaseLocale() {
    try {
        return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        WriteWarning("The locale C.UTF-8 is missing: edit boxes upper-case ASCII letters only");
        return std::locale::classic();
    }
}

}  // namespace

FTEditBox::FTEditBox(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _limit(kEditBoxDefaultLimit),
      _cursor(0),
      _centered(false),
      _adjustWidth(0),
      _blink(0.0f),
      _enabled(false),
      _uppercase(false),
      _caseLocale(MakeEditBoxCaseLocale()) {
    _freeze = true;
    if (elem != NULL) {
        ReadXml(elem);
    }
}

FTEditBox::~FTEditBox() {
    _changeCallback = nullptr;
    _editText.clear();
    _fontName.clear();
    _filterFontName.clear();
    _denied.clear();
    DestroyMembers();
}

void FTEditBox::ReadXml(rapidxml::xml_node<char>* elem) {
    std::string text;
    if (Xml::TryGetAttribute(elem, "limit", text)) {
        _limit = utils::ParseInt(text.c_str());
    }
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != NULL;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "font") {
            Xml::TryGetAttribute(child, "name", _fontName);
            if (Xml::TryGetAttribute(child, "uppercase", text)) {
                _uppercase = utils::ParseBool(text.c_str());
            }
        } else if (childName == "input") {
            if (Xml::TryGetAttribute(child, "denied", text)) {
                for (std::size_t i = 0; i < text.size();) {
                    uint32_t c = 0;
                    if (NextEditBoxCodePoint(text, i, c)) {
                        _denied.insert(static_cast<int>(c));
                    }
                }
            }
        } else if (childName == "centered") {
            _centered = true;
        } else if (childName == "adjust") {
            ReadCoordinate(child, "width", name, _adjustWidth);
        }
    }
}

char16_t FTEditBox::ToUpper(char16_t c) const {
    const wchar_t upper =
        std::use_facet<std::ctype<wchar_t>>(_caseLocale).toupper(static_cast<wchar_t>(c));
    const uint32_t u = static_cast<uint32_t>(upper);
    // A capital that the 16-bit text cannot hold leaves the character as it is.
    if (u > 0xFFFF || IsEditBoxSurrogate(u)) {
        return c;
    }
    return static_cast<char16_t>(u);
}

bool FTEditBox::Admits(char16_t c) const {
    if (IsEditBoxSurrogate(c)) {
        return false;
    }
    if (!Render::FreeTypeTexts::HasGlyph(_fontName, c)) {
        return false;
    }
    if (!_filterFontName.empty() && !Render::FreeTypeTexts::HasGlyph(_filterFontName, c)) {
        return false;
    }
    return _denied.find(static_cast<int>(c)) == _denied.end();
}

bool FTEditBox::SetText(const std::u16string& text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == kEditBoxSpace) {
        ++start;
    }
    _editText.clear();
    int count = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        char16_t c = text[i];
        if (_uppercase) {
            c = ToUpper(c);
        }
        if (count > _limit) {
            break;
        }
        if (Admits(c)) {
            _editText.push_back(c);
            ++count;
        }
    }
    _cursor = static_cast<int>(_editText.size());
    if (_changeCallback) {
        // A copy: the callback may replace itself while it runs.
        const ChangeCallback callback = _changeCallback;
        callback(GetTextUtf8());
    }
    return true;
}

bool FTEditBox::SetTextUtf8(const std::string& text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        uint32_t c = 0;
        if (NextEditBoxCodePoint(text, i, c) && c <= 0xFFFF) {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return SetText(units);
}

std::string FTEditBox::GetTextUtf8() const {
    // SetText keeps no surrogates, so every unit is one character.
    return Utf8::FromWide(_editText);
}

void FTEditBox::SetChangeCallback(ChangeCallback callback) {
    _changeCallback = std::move(callback);
}

void FTEditBox::KeyPress(int code) {
    _blink = kEditBoxBlinkHold;
    if (_editText.empty() && code == kEditBoxSpace) {
        return;
    }
    std::u16string text = _editText;
    if (code == kEditBoxBackspace) {
        if (!text.empty()) {
            text.pop_back();
        }
    } else if (code == kEditBoxEnter) {
        Core::GlobalMessageManager().putMessage(Message("Ok", "press"));
    } else if (code > 0 && static_cast<int>(text.size()) < _limit &&
               _denied.find(code) == _denied.end() && code <= 0xFFFF &&
               !IsEditBoxSurrogate(static_cast<uint32_t>(code))) {
        // A character the 16-bit text cannot hold is refused like a denied one.
        char16_t c = static_cast<char16_t>(code);
        if (_uppercase) {
            c = ToUpper(c);
        }
        text.push_back(c);
    }
    SetText(text);
}

bool FTEditBox::MouseDown(const IPoint& point) {
    if (_adjustWidth <= 0) {
        // An empty press rectangle: no style needs asking.
        return false;
    }
    const int d = _centered ? _adjustWidth / 2 : 0;
    const int h = static_cast<int>(2.0f * Render::FreeTypeTexts::GetFontHeight(_fontName));
    // In 64 bits: the box may lie anywhere in int.
    const int64_t left = int64_t(position.x) - d;
    return left <= point.x && point.x < left + _adjustWidth && position.y <= point.y &&
           point.y < int64_t(position.y) + h;
}

void FTEditBox::Update(float dt) {
    if (_enabled && _visible) {
        _blink += kEditBoxBlinkSpeed * dt;
        // Whole turns change nothing of the caret; dropping them keeps the phase
        // precise however long the box blinks.
        if (_blink > kEditBoxTwoPi) {
            _blink = std::fmod(_blink, kEditBoxTwoPi);
        }
    }
}

float FTEditBox::CaretAlpha() const {
    return std::clamp(0.5f + 0.5f * std::cos(std::max(_blink, 0.0f)), 0.0f, 1.0f);
}

void FTEditBox::Draw() {
    Render::FreeTypeTexts::BindFont(_fontName);
    const std::string text = GetTextUtf8();
    float scale = 1.0f;
    int width = math::Round(Render::FreeTypeTexts::GetStringWidth(text));
    if (_adjustWidth > 0 && width > _adjustWidth) {
        scale = static_cast<float>(_adjustWidth) / static_cast<float>(width);
        width = _adjustWidth;
    }
    // In floats, which whole pixels within 2^24 keep exact: the box may lie anywhere
    // in int. A centred text starts half its width left of the box's place, the
    // fraction dropped toward zero as a conversion to int drops it: to the left
    // where the start is positive (110.5 gives 110), to the right where it is
    // negative (-110.5 gives -110).
    float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    if (_centered) {
        x = std::trunc(x - 0.5f * static_cast<float>(width));
    }
    Render::FreeTypeTexts::PrintFloat(x, y, EditBoxTextAsMarkup(text), scale, 0, 4);
    Render::PushAlphaMultiplier(CaretAlpha());
    const std::string beforeCaret = Utf8::Substr(text, 0, _cursor);
    const int caret = math::Round(Render::FreeTypeTexts::GetStringWidth(beforeCaret) * scale);
    Render::FreeTypeTexts::PrintFloat(x + static_cast<float>(caret), y, "|", scale, 0, 4);
    Render::PopColor();
}

void FTEditBox::AcceptMessage(const Message& message) {
    const std::string& publisher = message.getPublisher();
    if (publisher == "KeyPress") {
        KeyPress(utils::ParseInt(message.getData().c_str()));
    } else if (publisher == "Set" || publisher == "TextInput") {
        SetTextUtf8(message.getData());
    } else if (publisher == "Clear") {
        SetText(std::u16string());
    } else if (publisher == "Enable") {
        _enabled = true;
    } else if (publisher == "Disable") {
        _enabled = false;
        // A copy: SetText rebuilds the text it is given.
        SetText(std::u16string(_editText));
    } else if (publisher == "SetMaxLength") {
        _limit = utils::ParseInt(message.getData().c_str());
    } else if (publisher == "SetFilterFont") {
        _filterFontName = message.getData();
    }
    // "ShowKeyboard": there is no on-screen keyboard to show.
}

Message FTEditBox::QueryState(const Message& message) {
    if (message.is("Text")) {
        return Message(name, GetTextUtf8());
    }
    return Widget::QueryState(message);
}

}  // namespace GUI
