#include "DriverModules.h"

#include <dlfcn.h>
#include <link.h>

namespace Render {

std::set<std::string> LoadedModules() {
    std::set<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
            }
            return 0;
        },
        &names);
    return names;
}

void KeepModulesLoadedSince(const std::set<std::string>& before) {
    // Opened after the walk, which holds the loader's lock. The handles are never
    // closed: RTLD_NODELETE keeps the object even past a close.
    for (const std::string& name : LoadedModules()) {
        if (before.count(name) == 0) {
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
    }
}

}  // namespace Render
