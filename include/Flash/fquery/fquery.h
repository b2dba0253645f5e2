// fquery: selections of display objects reached from a root by dotted paths of
// child names. This header holds the path lookup that the selections and the
// display-object Lua method "query" share.
// Main thread only. Depends on the display-object interfaces.
#pragma once

#include <string>

class IFlashDisplayObject;

namespace fquery {

// The object that a dotted path of child names reaches from object: the path is
// split at every "." (an empty path is one empty name; leading, trailing and
// doubled dots give empty names), and each name steps from the object reached so
// far, which must be a sprite, to its first child of exactly that name. Null when
// object is null, when a step starts from an object that is not a sprite, or when
// the child is missing.
IFlashDisplayObject* resolvePath(IFlashDisplayObject* object, const std::string& path);

}  // namespace fquery
