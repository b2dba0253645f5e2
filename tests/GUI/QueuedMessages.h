// Reads the messages widgets have put into the main queue, for widget tests that
// run without a layer: each taken off the queue and written "publisher/data" or
// "publisher/data@target", joined by blanks.
#pragma once

#include <string>

#include "Core/MessageManager.h"

namespace guitest {

inline std::string TakeQueuedMessages() {
    Core::MessageManagerImpl& messages = Core::GlobalMessageManager();
    std::string text;
    while (messages.HasMessages()) {
        const Message m = messages.PopMessage();
        text += (text.empty() ? "" : " ") + m.getPublisher() + "/" + m.getData();
        if (!m.getTargetLayer().empty()) {
            text += "@" + m.getTargetLayer();
        }
    }
    return text;
}

}  // namespace guitest
