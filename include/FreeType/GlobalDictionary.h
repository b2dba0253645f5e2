// The global dictionary of named string variables that markup texts show, the
// element that keeps a shown text in step with a live string, and the registry of
// live values that the markup's reference tag may name.
//
// A variable's value string keeps its address for the rest of the process; setting
// the variable again changes its content in place, so words already bound to it see
// the new value at their next refresh. Variables are never removed.
//
// The reference tag ("{ref S <address>}") never trusts an address read from a text:
// only values registered here by the engine (a text resource showing its source
// literally) can be named, and only as the kind they were registered as.
//
// Main thread only. Depends on the text element interfaces, the words and the log.
#pragma once

#include <map>
#include <string>

#include "FreeType/TextElement.h"

namespace freetype {

class GlobalDictionary : public IDictionary {
public:
    // The single dictionary; it lives until the process ends.
    static GlobalDictionary& Instance();

    ITextElement* Lookup(const std::string& name) override;
    // Sets the variable, creating it on first use.
    void SetString(const std::string& name, const std::string& value);

private:
    GlobalDictionary() = default;

    std::map<std::string, std::string*> _values;
    std::map<std::string, ITextElement::HardPtr> _elements;
};

// The kinds of value a reference tag can name, by the tag's letter.
enum class ReferenceKind : char { Int = 'I', Float = 'F', Double = 'D', String = 'S' };

// Registers the value for reference tags and returns the tag that names it, such as
// "{ref S 0x7f00c0de}". The caller unregisters it before the value goes away.
std::string RegisterReference(const int* value);
std::string RegisterReference(const float* value);
std::string RegisterReference(const double* value);
std::string RegisterReference(const std::string* value);
void UnregisterReference(const void* value);
// The registered value of that address and kind; null for any other address.
const void* FindReference(const std::string& addressText, ReferenceKind kind);

}  // namespace freetype

// Shows a live string: adds a dynamic word bound to it, which follows its content.
template <class T>
class ReferenceTextElement;

template <>
class ReferenceTextElement<std::string> : public ITextElement {
public:
    // The string is not owned and must outlive the element and every text built
    // from it.
    explicit ReferenceTextElement(const std::string* value) : _value(value) {}

    void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
               const FontLookup& fonts) override;
    // Empty, with a warning: the shown text changes with the string.
    std::string GetPlainText(IDictionary& dictionary) override;

    const std::string* GetValue() const { return _value; }

private:
    const std::string* _value;
};
