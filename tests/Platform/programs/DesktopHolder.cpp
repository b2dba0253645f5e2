// A program the platform tests start and kill (PrivateDesktopTest.cpp): it makes a
// private X server with twm on it, as the dialog tests do, writes the display's
// name and a line end to the descriptor its one argument names, and waits to be
// killed. Nothing of its own is left to end them: the server and twm must end with
// it.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Platform/ReparentingWindowManager.h"
#include "Support/PrivateXServer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const int out = std::atoi(argv[1]);
    testsupport::PrivateXServer server;
    if (!server.Started()) {
        return 1;
    }
    testsupport::ReparentingWindowManager manager;
    if (!manager.Started()) {
        return 1;
    }
    const std::string line = server.Display() + "\n";
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return 1;
    }
    for (;;) {
        pause();
    }
}
