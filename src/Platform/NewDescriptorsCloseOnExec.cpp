/*
 * Makes descriptors opened during the object's lifetime close on exec. The constructor records the
 * sorted list of open descriptors from /proc/self/fd. The destructor lists them again and sets
 * FD_CLOEXEC on each descriptor not in the first list. If either listing fails, nothing is
 * changed.
 */
#include "Platform/NewDescriptorsCloseOnExec.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdlib>

namespace Platform {

namespace {

// The process's open descriptors, ascending, without the one that lists them; false
// when they cannot be listed.
bool ListOpenDescriptors(std::vector<int>& descriptors) {
    descriptors.clear();
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return false;
    }
    const int listing = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        // Keeps only entries that are wholly numeric, which drops "." and "..". The directory's
        // own descriptor is left out because closedir closes it.
        if (end != entry->d_name && *end == '\0' && descriptor != listing) {
            descriptors.push_back(static_cast<int>(descriptor));
        }
    }
    closedir(folder);
    // Sorted so the destructor can use binary_search.
    std::sort(descriptors.begin(), descriptors.end());
    return true;
}

}  // namespace

NewDescriptorsCloseOnExec::NewDescriptorsCloseOnExec() : _listed(ListOpenDescriptors(_before)) {}

NewDescriptorsCloseOnExec::~NewDescriptorsCloseOnExec() {
    std::vector<int> after;
    if (!_listed || !ListOpenDescriptors(after)) {
        return;
    }
    for (int descriptor : after) {
        if (std::binary_search(_before.begin(), _before.end(), descriptor)) {
            continue;
        }
        const int flags = fcntl(descriptor, F_GETFD);
        // Negative flags mean the descriptor was closed in the meantime, so it is skipped.
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

}  // namespace Platform
