// Attribute readers of the stage widget's XML element.
// Depends on the checks.
#pragma once

#include <string>

#include "Utils/Checks.h"

namespace FlashWidgetUtil {

// Exactly "true" or "false"; any other text is a failed check and reads as false.
inline bool ParseExactBool(const std::string& text) {
    if (text == "true") {
        return true;
    }
    if (text != "false") {
        Assert(false);
    }
    return false;
}

}  // namespace FlashWidgetUtil
