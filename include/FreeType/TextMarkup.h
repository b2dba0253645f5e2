// The rich-text markup: UTF-8 text with tags in braces ("{font color=#ff0000}red{}",
// "{img src=#icon}", "{var score}", "{p align=center}", "{style Title}..{}",
// "{inc name}", "{blank}", "{ref S 0x..}"), five character entities ("&nbsp;",
// "&shy;", "&amp;", "&zwj;", "&mdash;"), backslash escapes and substitutions
// between percent signs ("%name%"). ParseTextMarkup turns a text into its element
// tree; syntax errors are logged and make the whole text fail, unusable tag data is
// logged and leaves the tag out.
//
// Main thread only (the grammars keep no state between calls). Depends on the
// element kinds, the global dictionary's reference registry and the log; the
// grammars themselves (Boost.Spirit) stay inside TextMarkup.cpp.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "FreeType/TextElements.h"

enum TagTypes {
    TagImg = 0,
    TagVar = 1,
    TagBlank = 2,
    TagRef = 3,
    TagText = 4,
    TagFont = 5,
    TagStyle = 6,
    TagP = 7,
    TagInc = 8,
    TagNumber = 9
};

// One token of the parse. data: for a tag the characters after its keyword and
// separating spaces as written; for a text run or substitution the decoded
// characters. children: the content of "font" and "style" tags.
struct CMyTag {
    TagTypes type = TagText;
    std::string data;
    std::vector<CMyTag> children;
};

// The tokens of the text; false (with the errors logged) when it does not parse.
// Text after the point where the token list ends is ignored.
bool ParseMarkupTokens(const std::string& text, std::vector<CMyTag>& tokens);

// The element tree of the text; null when it does not parse (the text is then
// logged at debug severity).
SequenceTextElement* ParseTextMarkup(const std::string& text);

SequenceTextElement* BuildTextElements(const std::vector<CMyTag>& tokens);

// Reads "name=value" attributes of a "font", "img" or "p" tag (kind names the tag in
// the warning about data left unread). A name given twice keeps its first value.
TagAttributes ParseTagAttributes(const std::string& data, const std::string& kind);

// Cuts a text run into text (TagText) and number (TagNumber) segments.
std::vector<std::pair<TagTypes, std::string>> SplitTextWithNumbers(const std::string& run);
