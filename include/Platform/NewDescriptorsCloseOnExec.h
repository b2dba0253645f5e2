// Keeps the descriptors that a library opens for the process (the sound device's
// output, the graphics driver's devices) from the programs that a script starts
// (io.popen, os.execute). The engine opens its own files close-on-exec; a library
// opens its descriptors as it likes. This scope, put around the library's call,
// lists the process's open descriptors when it begins and, when it ends, marks
// close-on-exec every descriptor that was opened meanwhile.
//
// It marks whatever any thread opened in that time, so a scope is sound only where
// no descriptor that must stay inheritable can be opened meanwhile: such
// descriptors come only from scripts (io.open, io.popen), which run on the main
// thread, so a scope on the main thread, outside any script, is. Without
// /proc/self/fd to list, the scope does nothing.
#pragma once

#include <vector>

namespace Platform {

class NewDescriptorsCloseOnExec {
public:
    NewDescriptorsCloseOnExec();
    ~NewDescriptorsCloseOnExec();
    NewDescriptorsCloseOnExec(const NewDescriptorsCloseOnExec&) = delete;
    NewDescriptorsCloseOnExec& operator=(const NewDescriptorsCloseOnExec&) = delete;

private:
    std::vector<int> _before;  // ascending; made before _listed, which lists into it
    bool _listed;
};

}  // namespace Platform
