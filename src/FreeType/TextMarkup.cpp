// The markup grammars and the building of element trees (see FreeType/TextMarkup.h).
// The only file that includes Boost.Spirit: it compiles slowly.
#include "FreeType/TextMarkup.h"

#include <boost/phoenix/bind/bind_function.hpp>
#include <boost/phoenix/bind/bind_member_variable.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/phoenix/stl/container.hpp>
#include <boost/spirit/include/qi.hpp>
#include <algorithm>
#include <sstream>

#include "Core/Log.h"
#include "FreeType/GlobalDictionary.h"

namespace {

namespace qi = boost::spirit::qi;
namespace phx = boost::phoenix;
// Every parser in this file walks a std::string through const iterators, so a failure can quote
// the unread rest of the text as std::string(where, last).
typedef std::string::const_iterator It;

// Logs a syntax error: the part that was required and the input from there to the
// end of the text.
void LogSyntaxError(It where, It last, const boost::spirit::info& what) {
    std::ostringstream message;
    // Streaming boost::spirit::info prints the component that failed; for a rule this is the name
    // given to it with name() in the grammar constructor.
    message << "Error! Expecting " << what << " here: \"" << std::string(where, last) << "\"";
    WriteError(message.str());
}

// Bound with Phoenix so that a rule whose attribute is a plain string can still produce a whole
// CMyTag with a fixed type, leaving children empty.
void SetToken(CMyTag& token, TagTypes type, const std::string& data) {
    token.type = type;
    token.data = data;
}

// Produces a flat token list in which only font and style tags own a nested list; for example
// "a{p}b" gives text "a", a TagP token with empty data, and text "b".
struct Markup_grammar : qi::grammar<It, std::vector<CMyTag>()> {
    Markup_grammar() : Markup_grammar::base_type(markup, "markup") {
        using phx::push_back;
        using qi::_1;
        using qi::_val;
        using qi::char_;
        using qi::lit;
        using qi::omit;
        using qi::raw;

        // Symbol tables match a registered prefix, so "{pfoo}" matches "p" and then hits the
        // expectation for '}' at 'f', which is logged and fails. An unlisted name after '{' fails
        // before any expectation point, so the token list simply ends there.
        simpleTags.add("img", TagImg)("var", TagVar)("inc", TagInc)("blank", TagBlank)(
            "ref", TagRef)("p", TagP);
        nestedTags.add("font", TagFont)("style", TagStyle);
        // Each entity becomes the byte string listed beside it, so "&amp;" becomes "&". An entity
        // that is not listed stays as literal characters, because '&' is ordinary text.
        entities.add("&nbsp;", "\xC2\xA0")("&shy;", "\xC2\xAD")("&amp;", "&")(
            "&zwj;", "\xE2\x80\x8D")("&mdash;", "\xE2\x80\x94");

        // The attribute is only the escaped character, so "\{" yields "{". A backslash followed by
        // a space matches neither escape nor plain text, so the text run stops there.
        escape = lit('\\') >> ~char_(' ');
        // Entities are tried first, so "&amp;" is read as one entity rather than as five plain
        // characters.
        textChar = entities[_val = _1] | escape[_val = _1] | (~char_("\\{}%"))[_val = _1];
        chars = +textChar[_val += _1];
        // This is the same rule as chars, but it is used for the name between two '%' signs; since
        // '%' is excluded, the second '%' ends the name.
        subst = +textChar[_val += _1];
        // raw[] keeps the matched source unchanged, so escapes and entities stay undecoded: "{var
        // a\}b}" gives data "a\}b", and ParseTagAttributes handles the backslashes itself.
        tagData %= raw[+(escape | ~char_("{}\\"))];

        // Past the tag name, '>' makes failures hard errors instead of letting the parser
        // backtrack. Data needs at least one space after the name, as in "{img src=x}".
        tag = (lit('{') >> simpleTags[phx::bind(&CMyTag::type, _val) = _1]) >
              -(omit[+lit(' ')] >> tagData[phx::bind(&CMyTag::data, _val) = _1]) > lit('}');
        nestedtag = (lit('{') >> nestedTags[phx::bind(&CMyTag::type, _val) = _1]) >
                    -(omit[+lit(' ')] >> tagData[phx::bind(&CMyTag::data, _val) = _1]) > lit('}');
        // Accepts "{}" or "{   }". A '{' followed by anything else fails the expectation.
        closing = (lit('{') >> *lit(' ')) > lit('}');
        // The inner markup stops at "{}" because '{' followed by '}' fits none of its
        // alternatives. The closing tag is optional, so an unclosed font tag runs to the end of
        // its enclosing list. For example, "{font a}xy{}z" gives a font token with child "xy",
        // then text "z".
        nestedsoup =
            nestedtag[_val = _1] >> -markup[phx::bind(&CMyTag::children, _val) = _1] >> -closing;
        // "%name%" gives the same TagInc type as "{inc name}", but here the name has its escapes
        // and entities decoded. A '%' with no matching '%' is an expectation error.
        substToken = (lit('%') > subst > lit('%'))[phx::bind(&SetToken, _val, TagInc, _1)];
        text = chars[phx::bind(&SetToken, _val, TagText, _1)];
        // nestedsoup is tried before tag because both begin with '{'. The '+' requires at least
        // one token, so empty text fails the parse, and an empty "{font}{}" leaves children unset
        // because the inner markup is optional.
        markup = +(nestedsoup[push_back(_val, _1)] | tag[push_back(_val, _1)] |
                   substToken[push_back(_val, _1)] | text[push_back(_val, _1)]);

        markup.name("markup");
        nestedsoup.name("nestedsoup");
        tag.name("tag");
        nestedtag.name("nestedtag");
        text.name("text");
        subst.name("subst");

        // Each list, the content of a nested tag included, reports the error it meets
        // and fails as a whole.
        qi::on_error<qi::fail>(markup, phx::bind(&LogSyntaxError, qi::_3, qi::_2, qi::_4));
    }

    qi::symbols<char, TagTypes> simpleTags;
    qi::symbols<char, TagTypes> nestedTags;
    qi::symbols<char, std::string> entities;
    qi::rule<It, std::vector<CMyTag>()> markup;
    qi::rule<It, CMyTag()> nestedsoup, tag, nestedtag, text, substToken;
    qi::rule<It, std::string()> subst, chars, textChar, tagData;
    qi::rule<It, char()> escape;
    qi::rule<It> closing;
};

// A real number without exponent: "1.", ".5", "-3", "nan", "inf".
template <typename T>
struct simple_real_policies : qi::real_policies<T> {
    // Refusing the exponent means "2e5" reads as the number "2" followed by the text "e5".
    template <typename Iterator>
    static bool parse_exp(Iterator&, Iterator const&) {
        return false;
    }
};

// A bare name gets an empty string value, so a find() on that name still succeeds.
void InsertAttribute(TagAttributes& attributes, const std::string& name,
                     const boost::optional<std::string>& value) {
    attributes.emplace(name, value ? *value : std::string());
}

// Fills the caller's map through the inherited attribute _r1 rather than building a new map.
struct TagAttributes_grammar : qi::grammar<It, void(TagAttributes&)> {
    TagAttributes_grammar() : TagAttributes_grammar::base_type(list) {
        using qi::_1;
        using qi::_2;
        using qi::_r1;
        using qi::_val;
        using qi::char_;
        using qi::lit;
        using qi::raw;

        escape = lit('\\') >> ~char_(' ');
        // A name starts with a letter or underscore and continues with letters, digits or
        // underscores.
        name %= raw[char_("a-zA-Z_") >> *char_("a-zA-Z0-9_")];
        // An unquoted value ends at a space or '"'. A value starting with '"' fails here and falls
        // through to quoted, so `src="a b.png" w=3` gives src "a b.png" and w "3".
        unquoted = +(escape[_val += _1] | (~char_(" \""))[_val += _1]);
        quoted = lit('"') >> *(escape[_val += _1] | (~char_('"'))[_val += _1]) >> lit('"');
        value %= unquoted | quoted;
        attribute = (name >> -(*lit(' ') >> lit('=') >> *lit(' ') >>
                               value))[phx::bind(&InsertAttribute, _r1, _1, _2)];
        // Attributes are separated by one or more spaces. The list is optional, so empty data
        // succeeds and adds nothing.
        list = -(attribute(_r1) % +lit(' '));
    }

    qi::rule<It, void(TagAttributes&)> list, attribute;
    qi::rule<It, std::string()> name, unquoted, quoted, value;
    qi::rule<It, char()> escape;
};

// The element of a "ref" tag: only values the engine registered can be named.
ITextElement* BuildReference(const std::string& data) {
    It it = data.begin();
    const It end = data.end();
    char letter = 0;
    std::string address;
    const bool matched = qi::parse(
        it, end, qi::char_("IFDS") >> qi::omit[+qi::lit(' ')] >> qi::raw[+~qi::char_(' ')], letter,
        address);
    if (!matched) {
        WriteError("ref tag data have wrong format: " + data);
        return nullptr;
    }
    if (it != end) {
        WriteWarning("ref tag data parser doen't consume all data: " + std::string(it, end));
    }
    // The matched letter is cast straight to ReferenceKind, with no lookup table. Any kind that no
    // case covers reaches the final return of nullptr.
    const auto kind = static_cast<freetype::ReferenceKind>(letter);
    const void* value = freetype::FindReference(address, kind);
    if (value == nullptr) {
        WriteWarning("ref tag names no registered value: " + data);
        return nullptr;
    }
    switch (kind) {
        case freetype::ReferenceKind::Int:
            return new ReferenceNumberElement<int>(static_cast<const int*>(value));
        case freetype::ReferenceKind::Float:
            return new ReferenceNumberElement<float>(static_cast<const float*>(value));
        case freetype::ReferenceKind::Double:
            return new ReferenceNumberElement<double>(static_cast<const double*>(value));
        case freetype::ReferenceKind::String:
            return new ReferenceTextElement<std::string>(static_cast<const std::string*>(value));
    }
    return nullptr;
}

// For example, "  x y \n" becomes "x y", and a text made only of blanks becomes an empty string.
std::string TrimSpaces(const std::string& text) {
    static const char* const blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

namespace {

// Font and style tags left open nest their content; the parser, the element tree and
// its layout all recurse once per level, so a hostile text could exhaust the stack.
constexpr int kMaxNesting = 100;

// The deepest nesting of font and style tags, counted on the raw text. Escaped braces
// are skipped; it may count a tag the parser rejects, never miss one it accepts.
int NestingDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the escaped character, so "\{font" is not counted.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '{') {
            // Comparing a fixed length matches a prefix, so "{fonts" also counts; this errs on the
            // side of counting more.
            if (text.compare(i + 1, 4, "font") == 0 || text.compare(i + 1, 5, "style") == 0) {
                deepest = std::max(deepest, ++depth);
            } else {
                size_t j = i + 1;
                while (j < text.size() && text[j] == ' ') {
                    ++j;
                }
                // A closing tag only lowers a depth that is above zero. For example,
                // "{font}{style}{}{}" reaches a deepest value of 2.
                if (j < text.size() && text[j] == '}' && depth > 0) {
                    --depth;
                }
            }
        }
    }
    return deepest;
}

}  // namespace

bool ParseMarkupTokens(const std::string& text, std::vector<CMyTag>& tokens) {
    // The depth check runs before any parsing, so deeply nested input never reaches the recursive
    // grammar.
    if (NestingDepth(text) > kMaxNesting) {
        WriteError("Markup nests font and style tags deeper than " + std::to_string(kMaxNesting) +
                   " levels");
        return false;
    }
    Markup_grammar grammar;
    It it = text.begin();
    return qi::parse(it, text.end(), grammar, tokens);
}

SequenceTextElement* ParseTextMarkup(const std::string& text) {
    std::vector<CMyTag> tokens;
    if (!ParseMarkupTokens(text, tokens)) {
        // The whole rejected text goes to the debug log, after the grammar has logged where it
        // failed.
        WriteDebugMessage(text);
        return nullptr;
    }
    return BuildTextElements(tokens);
}

TagAttributes ParseTagAttributes(const std::string& data, const std::string& kind) {
    // Built once and shared by every call. kind only labels the warning.
    static const TagAttributes_grammar grammar;
    TagAttributes attributes;
    static const qi::rule<It> blanks = *qi::char_(" \t\n\v\f\r");
    It it = data.begin();
    // The parse result is ignored: the attributes read before the parser stopped are still
    // returned, along with a warning that quotes the unread rest.
    qi::parse(it, data.end(), blanks >> grammar(phx::ref(attributes)) >> blanks);
    if (it != data.end()) {
        WriteWarning(kind +
                     " tag data parser doen't consume all data: " + std::string(it, data.end()));
    }
    return attributes;
}

// Splits a text run into text and number segments. For example, "x1.5 y-2" gives Text "x", Number
// "1.5", Text " y" and Number "-2". Where no number starts at a position, the scan advances one
// character.
std::vector<std::pair<TagTypes, std::string>> SplitTextWithNumbers(const std::string& run) {
    static const qi::real_parser<double, simple_real_policies<double>> number;
    std::vector<std::pair<TagTypes, std::string>> segments;
    const It end = run.end();
    It textStart = run.begin();
    It pos = run.begin();
    while (pos != end) {
        It after = pos;
        if (qi::parse(after, end, qi::omit[number])) {
            if (textStart != pos) {
                segments.emplace_back(TagText, std::string(textStart, pos));
            }
            segments.emplace_back(TagNumber, std::string(pos, after));
            pos = textStart = after;
        } else {
            ++pos;
        }
    }
    if (textStart != end) {
        segments.emplace_back(TagText, std::string(textStart, end));
    }
    return segments;
}

SequenceTextElement* BuildTextElements(const std::vector<CMyTag>& tokens) {
    // Font and style tokens recurse into their children, so the depth is bounded by the
    // kMaxNesting check in ParseMarkupTokens.
    auto* sequence = new SequenceTextElement();
    for (const CMyTag& token : tokens) {
        switch (token.type) {
            case TagImg: {
                const TagAttributes attributes = ParseTagAttributes(token.data, "img");
                auto src = attributes.find("src");
                if (src == attributes.end()) {
                    // An img tag without src is logged and adds nothing to the sequence.
                    WriteError("img tag have wrong format: " + token.data);
                } else {
                    sequence->Append(new ImageTextElement(src->second));
                }
                break;
            }
            case TagVar:
                sequence->Append(new VariableTextElement(TrimSpaces(token.data)));
                break;
            case TagBlank:
                sequence->Append(new PlainTextElement(" "));
                break;
            case TagRef:
                sequence->Append(BuildReference(token.data));
                break;
            case TagText: {
                const auto segments = SplitTextWithNumbers(token.data);
                for (size_t i = 0; i < segments.size(); ++i) {
                    if (segments[i].first == TagNumber) {
                        // The two flags say whether another segment comes before or after the
                        // number in the same run. In "x1.5 y-2", "1.5" gets (true, true) and "-2"
                        // gets (true, false).
                        sequence->Append(new NumberTextElement(i > 0, i + 1 < segments.size(),
                                                               segments[i].second));
                    } else {
                        sequence->Append(new PlainTextElement(segments[i].second));
                    }
                }
                break;
            }
            case TagFont:
                sequence->Append(new FontTextElement(ParseTagAttributes(token.data, "font"),
                                                     BuildTextElements(token.children)));
                break;
            case TagStyle:
                sequence->Append(new StyleTextElement(TrimSpaces(token.data),
                                                      BuildTextElements(token.children)));
                break;
            case TagP:
                sequence->Append(new ParagraphTextElement(ParseTagAttributes(token.data, "p")));
                break;
            case TagInc:
                sequence->Append(new SubstitutionTextElement(token.data));
                break;
            // The markup grammar never produces TagNumber; a token of this type from elsewhere
            // becomes a number with neither neighbour flag set.
            case TagNumber:
                sequence->Append(new NumberTextElement(false, false, token.data));
                break;
        }
    }
    return sequence;
}
