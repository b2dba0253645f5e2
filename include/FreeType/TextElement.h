// The nodes of a parsed markup text (ITextElement) and the source of the named
// variables that markup can show (IDictionary).
//
// Laying out a text applies its root element once: each element adds words,
// numbers, inline objects or paragraph settings to a freetype::Text under a style
// (which font and style elements change for their content). Elements are shared
// through intrusive pointers and never change once built.
//
// Main thread only. Depends on RefCounter, the text style, the font instance and
// freetype::Text.
#pragma once

#include <functional>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "FreeType/FontInstance.h"
#include "FreeType/Text.h"
#include "FreeType/TextStyle.h"
#include "RefCounter.h"

class IDictionary;

// The font instance that sets text in a style; null when none can be made.
typedef std::function<freetype::FontInstance*(const TextStyle&)> FontLookup;

class ITextElement : public RefCounter {
public:
    typedef boost::intrusive_ptr<ITextElement> HardPtr;

    // Adds the element's content to the text; variables are looked up in the
    // dictionary.
    virtual void Apply(freetype::Text& text, IDictionary& dictionary, const TextStyle& style,
                       const FontLookup& fonts) = 0;
    // The element's text without markup (UTF-8).
    virtual std::string GetPlainText(IDictionary& dictionary) = 0;
};

class IDictionary : public RefCounter {
public:
    // The element stored under the name; null when there is none.
    virtual ITextElement* Lookup(const std::string& name) = 0;
};
