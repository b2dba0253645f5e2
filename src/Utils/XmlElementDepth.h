// The nesting depth of a text's elements, found before rapidxml parses it.
//
// rapidxml's parser recurses once per element level, so a text nested deeply
// enough overflows the stack. This scan finds the first element that would stand
// deeper than a bound without recursing: it follows the markup exactly as
// rapidxml reads it with the default flags (comments, CDATA sections, processing
// instructions and the XML declaration, a DOCTYPE with its bracketed internal
// subset, other "<!" declarations, quoted attribute values, self-closing
// elements, closing tags, character data), so no element of a text rapidxml
// accepts is counted twice or missed. Where rapidxml would stop with an error the
// scan stops too and finds nothing: the parser then reports that error, and
// nothing after it is read.
//
// Depends on nothing of the engine.
#pragma once

namespace Xml {

// The '<' of the first element that stands more than maxDepth elements deep in
// the zero-terminated text (the root is at depth 1), or null when there is none
// (or when rapidxml would stop with an error before one).
const char* FindElementDeeperThan(const char* text, int maxDepth);

}  // namespace Xml
