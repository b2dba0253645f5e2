// The element depth scan: rapidxml's reading of markup (rapidxml.hpp, parse_node
// and the functions it calls, with the default flags) followed step by step, with
// a counter in place of the recursion.
//
// Every search is bounded by the text's end, found once: a search that measured
// the rest of the text each time (strstr does, under the sanitizers) would make
// a text of many comments or CDATA sections cost time quadratic in its length.
#include "XmlElementDepth.h"

#include <cstring>
#include <string_view>

namespace Xml {

namespace {

// rapidxml's character classes.
bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// An element or closing-tag name: anything but blanks, '/', '>', '?' and the end.
bool IsNameChar(char c) {
    return c != '\0' && !IsSpace(c) && c != '/' && c != '>' && c != '?';
}

// An attribute name: anything but blanks, '/', '<', '>', '=', '?', '!' and the end.
bool IsAttributeNameChar(char c) {
    return c != '\0' && !IsSpace(c) && c != '/' && c != '<' && c != '>' && c != '=' && c != '?' &&
           c != '!';
}

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) {
        ++p;
    }
    return p;
}

// The first c in [p, end); null when there is none.
const char* Find(const char* p, const char* end, char c) {
    return static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
}

// Whether the text at p, which ends at end, starts with marker.
bool StartsWith(const char* p, const char* end, std::string_view marker) {
    return static_cast<size_t>(end - p) >= marker.size() &&
           std::memcmp(p, marker.data(), marker.size()) == 0;
}

// Just past the first marker in [p, end); null when the text ends first.
const char* After(const char* p, const char* end, std::string_view marker) {
    for (p = Find(p, end, marker[0]); p != nullptr; p = Find(p + 1, end, marker[0])) {
        if (StartsWith(p, end, marker)) {
            return p + marker.size();
        }
    }
    return nullptr;
}

// The rest of a DOCTYPE from just after "<!DOCTYPE ": up to the first '>' outside
// brackets, which rapidxml pairs by counting alone.
const char* AfterDoctype(const char* p) {
    while (*p != '>') {
        if (*p == '\0') {
            return nullptr;
        }
        if (*p == '[') {
            ++p;
            int brackets = 1;
            while (brackets > 0) {
                if (*p == '\0') {
                    return nullptr;
                }
                brackets += *p == '[' ? 1 : (*p == ']' ? -1 : 0);
                ++p;
            }
        } else {
            ++p;
        }
    }
    return p + 1;
}

// Markup that is no element, from its '<' whose next character is '?' or '!':
// just past its end, or null when the text ends first.
const char* AfterDeclaration(const char* p, const char* end) {
    if (p[1] == '?') {
        // The XML declaration and processing instructions alike end at "?>".
        return After(p + 2, end, "?>");
    }
    if (StartsWith(p + 2, end, "--")) {
        return After(p + 4, end, "-->");
    }
    if (StartsWith(p + 2, end, "[CDATA[")) {
        return After(p + 9, end, "]]>");
    }
    if (StartsWith(p + 2, end, "DOCTYPE") && IsSpace(p[9])) {
        return AfterDoctype(p + 10);
    }
    // Any other "<!": up to the first '>'.
    return After(p + 2, end, ">");
}

// The attributes of a start tag from just after its name's blanks: where the tag's
// end should stand, or null when an attribute is malformed.
const char* AfterAttributes(const char* p, const char* end) {
    while (IsAttributeNameChar(*p)) {
        while (IsAttributeNameChar(*p)) {
            ++p;
        }
        p = SkipSpace(p);
        if (*p != '=') {
            return nullptr;
        }
        p = SkipSpace(p + 1);
        const char quote = *p;
        if (quote != '\'' && quote != '"') {
            return nullptr;
        }
        // Entity references in the value never hide its closing quote.
        const char* closing = Find(p + 1, end, quote);
        if (closing == nullptr) {
            return nullptr;
        }
        p = SkipSpace(closing + 1);
    }
    return p;
}

}  // namespace

const char* FindElementDeeperThan(const char* text, int maxDepth) {
    // rapidxml reads up to the first zero.
    const char* const end = text + std::strlen(text);
    int depth = 0;
    // Character data reaches to the next '<'; outside the root, rapidxml refuses
    // anything but blanks there, which changes no depth.
    for (const char* p = Find(text, end, '<'); p != nullptr; p = Find(p, end, '<')) {
        if (p[1] == '/') {
            // A closing tag ends the innermost element; outside any element it is
            // an error.
            if (depth == 0) {
                return nullptr;
            }
            p += 2;
            while (IsNameChar(*p)) {
                ++p;
            }
            p = SkipSpace(p);
            if (*p != '>') {
                return nullptr;
            }
            ++p;
            --depth;
        } else if (p[1] == '?' || p[1] == '!') {
            p = AfterDeclaration(p, end);
            if (p == nullptr) {
                return nullptr;
            }
        } else {
            if (depth >= maxDepth) {
                return p;
            }
            const char* q = p + 1;
            if (!IsNameChar(*q)) {
                return nullptr;
            }
            while (IsNameChar(*q)) {
                ++q;
            }
            q = AfterAttributes(SkipSpace(q), end);
            if (q == nullptr) {
                return nullptr;
            }
            if (*q == '>') {
                ++depth;
                p = q + 1;
            } else if (q[0] == '/' && q[1] == '>') {
                p = q + 2;
            } else {
                return nullptr;
            }
        }
    }
    return nullptr;
}

}  // namespace Xml
