// The global dictionary, the live-string element and the reference registry (see
// FreeType/GlobalDictionary.h).
#include "FreeType/GlobalDictionary.h"

#include <cstdint>
#include <cstdio>

#include "Core/Log.h"
#include "FreeType/Word.h"

namespace freetype {

GlobalDictionary& GlobalDictionary::Instance() {
    // Never destroyed: elements and laid-out texts point into it until exit.
    static GlobalDictionary* instance = [] {
        auto* d = new GlobalDictionary();
        // The extra reference keeps the count above zero, so no intrusive pointer released
        // elsewhere can delete the dictionary.
        intrusive_ptr_add_ref(d);
        return d;
    }();
    return *instance;
}

ITextElement* GlobalDictionary::Lookup(const std::string& name) {
    auto found = _elements.find(name);
    // Null when the name was never set.
    return found == _elements.end() ? nullptr : found->second.get();
}

void GlobalDictionary::SetString(const std::string& name, const std::string& value) {
    auto found = _values.find(name);
    // A known name is overwritten in place. Its element reads through the same string pointer, so
    // it shows the new value and no new element is made.
    if (found != _values.end()) {
        *found->second = value;
        return;
    }
    // The element holds only the raw pointer, so this string has to outlive it.
    std::string* stored = new std::string(value);
    _values.emplace(name, stored);
    _elements[name] = new ReferenceTextElement<std::string>(stored);
}

namespace {

std::map<const void*, ReferenceKind>& References() {
    // The map is allocated once and never freed, so registration and lookup still work while other
    // statics are being destroyed.
    static std::map<const void*, ReferenceKind>* references =
        new std::map<const void*, ReferenceKind>();
    return *references;
}

std::string Register(const void* value, ReferenceKind kind) {
    // Registering the same address again replaces its kind.
    References()[value] = kind;
    char buffer[64];
    // The token holds the kind as a character and the address in hexadecimal; an address of 0x1f40
    // ends in "0x1f40}". 64 bytes leave room for a full 64-bit address.
    std::snprintf(buffer, sizeof(buffer), "{ref %c 0x%llx}", static_cast<char>(kind),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
    return buffer;
}

// Hexadecimal digits with an optional "0x"; false for anything else or a value too
// large for an address.
bool ParseAddress(const std::string& text, uintptr_t& address) {
    size_t i = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        i = 2;
    }
    // Rejects a prefix with no digits and more than two digits per byte of `uintptr_t`, so the
    // accumulation below cannot overflow. Example: with 8-byte addresses, 17 digits fail.
    if (i == text.size() || text.size() - i > sizeof(uintptr_t) * 2) {
        return false;
    }
    address = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        // Example: "0x1A" gives 1 * 16 + 10 = 26.
        address = address * 16 + static_cast<uintptr_t>(digit);
    }
    return true;
}

}  // namespace

std::string RegisterReference(const int* value) {
    return Register(value, ReferenceKind::Int);
}
std::string RegisterReference(const float* value) {
    return Register(value, ReferenceKind::Float);
}
std::string RegisterReference(const double* value) {
    return Register(value, ReferenceKind::Double);
}
std::string RegisterReference(const std::string* value) {
    return Register(value, ReferenceKind::String);
}

void UnregisterReference(const void* value) {
    References().erase(value);
}

const void* FindReference(const std::string& addressText, ReferenceKind kind) {
    uintptr_t address = 0;
    if (!ParseAddress(addressText, address)) {
        return nullptr;
    }
    // The address is only a key: it is handed out only when the engine registered it.
    auto found = References().find(reinterpret_cast<const void*>(address));
    // The kind must match as well. An address registered as an int is not handed out as a float.
    if (found == References().end() || found->second != kind) {
        return nullptr;
    }
    return found->first;
}

}  // namespace freetype

void ReferenceTextElement<std::string>::Apply(freetype::Text& text, IDictionary&,
                                              const TextStyle& style, const FontLookup& fonts) {
    freetype::FontInstance* font = fonts(style);
    if (font == nullptr || _value == nullptr) {
        return;
    }
    // The text takes ownership of the dynamic string. The string reads the live value through
    // `_value`.
    text.AddTextRun(new freetype::DynamicString(font, style.color, _value, 0.0f));
}

std::string ReferenceTextElement<std::string>::GetPlainText(IDictionary&) {
    WriteWarning("Getting plain text from dynamic word may be unreliable");
    // Live strings have no fixed plain text, so the result is always empty.
    return std::string();
}
