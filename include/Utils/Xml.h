// XML documents and typed reads of their attributes, on rapidxml.
//
// Xml::Document is the one reader of whole documents: it parses a copy of the text
// and answers a text that is not well-formed XML as its caller asks (OnMalformed).
// A text whose elements nest deeper than kMaxElementDepth levels is answered the
// same way, before the parser (which recurses once per level) sees it.
// Reading a file into it is the file layer's part (File::ReadXml): this header
// stays below the file systems and takes the text as bytes.
//
// Required readers (Get...) halt with "Attribute '<name>' doesn't exist" when the
// attribute is missing and give an empty value; optional readers (...Or, Try...)
// never report. Names match exactly, the first of two equal names counts, and
// unreadable numbers read as 0, unreadable booleans as false. A null element is
// reported with "xe is NULL" by every reader.
// Depends on the checks, the number readers and the point and rectangle types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "Utils/FPoint.h"
#include "Utils/IPoint.h"
#include "Utils/IRect.h"

namespace Xml {

using Element = rapidxml::xml_node<char>;

// The deepest element a document may hold (the root is at depth 1): far beyond any
// file the engine reads, and shallow enough for the parser's recursion and the
// readers that walk a document's tree.
constexpr int kMaxElementDepth = 1000;

// What a document reader does with a text that is not well-formed XML.
class OnMalformed {
public:
    // The parser's rapidxml::parse_error leaves the reader, for a handler of the caller.
    static OnMalformed Rethrow();
    // Halt with the message followed by the parser's own text; the reader answers false.
    static OnMalformed Report(const std::string& message);

    bool Reports() const { return _report; }
    const std::string& Message() const { return _message; }

private:
    OnMalformed(bool report, const std::string& message);

    bool _report;
    std::string _message;
};

// A whole document, parsed with rapidxml's default flags. rapidxml parses in place
// and its nodes point into the text, so the document keeps its own zero-terminated
// copy; a leading UTF-8 byte-order mark is no part of the document.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Parses the text, replacing what the document held; true when it parsed. A text
    // that is not well-formed leaves the document empty and is answered as onMalformed
    // says. So is a text with an element deeper than kMaxElementDepth: its parse error
    // reads "elements nested deeper than 1000 levels" and points at that element's
    // '<'. An empty text parses into a document without elements.
    bool Parse(const char* data, size_t size, const OnMalformed& onMalformed);
    bool Parse(const std::vector<uint8_t>& bytes, const OnMalformed& onMalformed);
    bool Parse(const std::string& text, const OnMalformed& onMalformed);

    // The first top-level element, or the first of that name (exact case); null when
    // there is none.
    Element* Root(const char* name = nullptr) const;

private:
    std::vector<char> _text;
    rapidxml::xml_document<char> _doc;
};

bool HasAttribute(const Element* xe, const std::string& name);

std::string GetStringAttribute(const Element* xe, const std::string& name);
int GetIntAttribute(const Element* xe, const std::string& name);
float GetFloatAttribute(const Element* xe, const std::string& name);
bool GetBoolAttribute(const Element* xe, const std::string& name);

std::string GetStringAttributeOr(const Element* xe, const std::string& name,
                                 const std::string& defaultValue);
int GetIntAttributeOr(const Element* xe, const std::string& name, int defaultValue);
float GetFloatAttributeOr(const Element* xe, const std::string& name, float defaultValue);
bool GetBoolAttributeOr(const Element* xe, const std::string& name, bool defaultValue);

// True and the value stored when the attribute exists; the output is untouched
// otherwise.
bool TryGetAttribute(const Element* xe, const std::string& name, std::string& value);
bool TryGetAttributeShort(const Element* xe, const std::string& name, int16_t& value);
bool TryGetAttributeFloat(const Element* xe, const std::string& name, float& value);
// Read with utils::ParseInt.
bool TryGetIntAttribute(const Element* xe, const std::string& name, int& value);

// "x" and "y" (and "width", "height"), each 0 when missing.
IPoint ReadIPoint(const Element* xe);
FPoint ReadFPoint(const Element* xe);
IRect ReadIRect(const Element* xe);

}  // namespace Xml

namespace utils {

// As Xml::TryGetAttribute, read as an unsigned byte (low 8 bits) or a boolean.
bool ReadByteAttribute(const Xml::Element* xe, const std::string& name, uint8_t& value);
bool ReadBoolAttribute(const Xml::Element* xe, const std::string& name, bool& value);

}  // namespace utils
