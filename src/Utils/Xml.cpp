// The document reader, attribute lookup and the typed readers built on it.
#include "Utils/Xml.h"

#include <cstring>

#include "Utils/Checks.h"
#include "Utils/Int.h"
#include "Utils/utils.h"
#include "XmlElementDepth.h"

namespace Xml {

namespace {

// The first attribute of that exact name, or null. rapidxml values need not be
// zero-terminated, so callers take them through Value().
const rapidxml::xml_attribute<char>* Find(const Element* xe, const std::string& name) {
    // A null element is reported through Halt and then behaves as if the attribute were missing.
    if (xe == NULL) {
        Halt("xe is NULL");
        return nullptr;
    }
    // The true argument asks for an exact, case-sensitive name match; with duplicates, the first
    // one wins.
    return xe->first_attribute(name.c_str(), name.size(), true);
}

std::string Value(const rapidxml::xml_attribute<char>* attr) {
    return std::string(attr->value(), attr->value_size());
}

void ReportMissing(const std::string& name) {
    Halt("Attribute '" + name + "' doesn't exist");
}

// Refuses a text too deep for the parser's recursion as the parser refuses a
// malformed one. rapidxml keeps a pointer to the message, which therefore lives as
// long as the program.
void RefuseTooDeep(char* text) {
    // The function-local static is built once, so its c_str() stays valid after the throw.
    static const std::string message =
        "elements nested deeper than " + std::to_string(kMaxElementDepth) + " levels";
    // Depth is checked before parse<0>, so the parser's recursion never meets a text nested too
    // deeply.
    if (const char* element = FindElementDeeperThan(text, kMaxElementDepth)) {
        // text + (element - text) is the element's address given as a non-const char*, the pointer
        // type parse_error stores.
        throw rapidxml::parse_error(message.c_str(), text + (element - text));
    }
}

}  // namespace

OnMalformed::OnMalformed(bool report, const std::string& message)
    : _report(report), _message(message) {}

// The caller's handler receives the parse error itself.
OnMalformed OnMalformed::Rethrow() {
    return OnMalformed(false, std::string());
}

// Parse reports through Halt, with this message placed before the parser's text, and returns
// false.
OnMalformed OnMalformed::Report(const std::string& message) {
    return OnMalformed(true, message);
}

Document::Document() = default;

Document::~Document() = default;

bool Document::Parse(const char* data, size_t size, const OnMalformed& onMalformed) {
    // The elements point into the old _text, so the tree is cleared before that buffer is
    // replaced.
    _doc.clear();
    // rapidxml parses in place, writing into the buffer and keeping pointers to it. _text
    // therefore has to outlive every Element used from this document, and the caller's bytes are
    // left untouched.
    _text.assign(data, data + size);
    // rapidxml stops at the terminating zero; it skips a UTF-8 byte-order mark itself.
    _text.push_back('\0');
    try {
        RefuseTooDeep(_text.data());
        _doc.parse<0>(_text.data());
    } catch (const rapidxml::parse_error& e) {
        // What was built before the error is no document.
        _doc.clear();
        if (!onMalformed.Reports()) {
            // A bare throw rethrows the original parse_error unchanged.
            throw;
        }
        Halt(onMalformed.Message() + e.what());
        return false;
    }
    return true;
}

bool Document::Parse(const std::vector<uint8_t>& bytes, const OnMalformed& onMalformed) {
    // The bytes are taken as chars with no encoding check.
    return Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), onMalformed);
}

bool Document::Parse(const std::string& text, const OnMalformed& onMalformed) {
    return Parse(text.data(), text.size(), onMalformed);
}

Element* Document::Root(const char* name) const {
    // Declarations, comments and other non-element nodes at the top level are skipped.
    for (Element* node = _doc.first_node(); node != nullptr; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element) {
            continue;
        }
        // A null name takes the first element. Names are compared over their full length, so
        // "conf" does not match "config".
        if (name == nullptr || (node->name_size() == std::strlen(name) &&
                                std::memcmp(node->name(), name, node->name_size()) == 0)) {
            return node;
        }
    }
    return nullptr;
}

bool HasAttribute(const Element* xe, const std::string& name) {
    return Find(xe, name) != nullptr;
}

std::string GetStringAttribute(const Element* xe, const std::string& name) {
    const auto* attr = Find(xe, name);
    // A missing attribute is reported through Halt, and a default still comes back if execution
    // goes on.
    if (attr == nullptr) {
        ReportMissing(name);
        return std::string();
    }
    return Value(attr);
}

int GetIntAttribute(const Element* xe, const std::string& name) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        ReportMissing(name);
        return 0;
    }
    // Value copies into a zero-terminated string, because the attribute text inside the buffer may
    // not end there.
    return Int::Parse(Value(attr).c_str());
}

float GetFloatAttribute(const Element* xe, const std::string& name) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        ReportMissing(name);
        return 0.0f;
    }
    return utils::ParseFloat(Value(attr).c_str());
}

bool GetBoolAttribute(const Element* xe, const std::string& name) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        ReportMissing(name);
        return false;
    }
    return utils::ParseBool(Value(attr).c_str());
}

std::string GetStringAttributeOr(const Element* xe, const std::string& name,
                                 const std::string& defaultValue) {
    const auto* attr = Find(xe, name);
    // The Or variants report nothing; a missing attribute simply gives the default.
    return attr != nullptr ? Value(attr) : defaultValue;
}

int GetIntAttributeOr(const Element* xe, const std::string& name, int defaultValue) {
    const auto* attr = Find(xe, name);
    return attr != nullptr ? Int::Parse(Value(attr).c_str()) : defaultValue;
}

float GetFloatAttributeOr(const Element* xe, const std::string& name, float defaultValue) {
    const auto* attr = Find(xe, name);
    return attr != nullptr ? utils::ParseFloat(Value(attr).c_str()) : defaultValue;
}

bool GetBoolAttributeOr(const Element* xe, const std::string& name, bool defaultValue) {
    const auto* attr = Find(xe, name);
    return attr != nullptr ? utils::ParseBool(Value(attr).c_str()) : defaultValue;
}

bool TryGetAttribute(const Element* xe, const std::string& name, std::string& value) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        return false;
    }
    value = Value(attr);
    return true;
}

// When the attribute is missing, value keeps what the caller had. When present, whatever the
// parser returns is stored.
bool TryGetAttributeShort(const Element* xe, const std::string& name, int16_t& value) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        return false;
    }
    value = utils::ParseShort(Value(attr).c_str());
    return true;
}

bool TryGetAttributeFloat(const Element* xe, const std::string& name, float& value) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        return false;
    }
    value = utils::ParseFloat(Value(attr).c_str());
    return true;
}

bool TryGetIntAttribute(const Element* xe, const std::string& name, int& value) {
    const auto* attr = Find(xe, name);
    if (attr == nullptr) {
        return false;
    }
    // This uses utils::ParseInt, while GetIntAttribute uses Int::Parse: they are different parsers
    // for the same kind of text.
    value = utils::ParseInt(Value(attr).c_str());
    return true;
}

IPoint ReadIPoint(const Element* xe) {
    // A missing coordinate defaults to 0 with no report.
    return IPoint(GetIntAttributeOr(xe, "x", 0), GetIntAttributeOr(xe, "y", 0));
}

FPoint ReadFPoint(const Element* xe) {
    return FPoint(GetFloatAttributeOr(xe, "x", 0.0f), GetFloatAttributeOr(xe, "y", 0.0f));
}

IRect ReadIRect(const Element* xe) {
    // Each of the four fields is read independently; any missing one is 0.
    return IRect(GetIntAttributeOr(xe, "x", 0), GetIntAttributeOr(xe, "y", 0),
                 GetIntAttributeOr(xe, "width", 0), GetIntAttributeOr(xe, "height", 0));
}

}  // namespace Xml

namespace utils {

// value is written only when the attribute exists; otherwise the caller's value stays.
bool ReadByteAttribute(const Xml::Element* xe, const std::string& name, uint8_t& value) {
    std::string text;
    if (!Xml::TryGetAttribute(xe, name, text)) {
        return false;
    }
    value = ParseByte(text.c_str());
    return true;
}

// Reads through TryGetAttribute, so a missing attribute returns false and leaves value unchanged.
bool ReadBoolAttribute(const Xml::Element* xe, const std::string& name, bool& value) {
    std::string text;
    if (!Xml::TryGetAttribute(xe, name, text)) {
        return false;
    }
    value = ParseBool(text.c_str());
    return true;
}

}  // namespace utils
