// The program's entry point: names the particle texture folder, points the engine's
// files and log at the game folder, names the window and runs the engine with the
// game's delegate.
#include "Core/Application.h"
#include "Core/Log.h"
#include "Core/LogSinks.h"
#include "IO/VirtualFileSystem.h"
#include "Particles/ParticleSystem.h"
#include "Platform/QuitMessage.h"
#include "TestAppDelegate.h"

// A termination signal that comes while the program starts (the engine's objects
// being built, the log opening) waits for the orderly end like any other, instead of
// ending the process with the signal's default action: so they are routed before
// anything else is built, ahead of every static object of the program and the engine.
__attribute__((constructor(101))) static void RouteTerminationSignalsFirst() {
    Platform::RouteTerminationSignalsToQuitMessage();
}

int main() {
    ParticleSystem::SetTexturesPath("textures/Particles");
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    vfs.SetWriteDirectory("./write_directory");
    vfs.AddBasePath("base_p");
    // Opened through the write directory, so it follows it; emptied at every start.
    Log::Logger::Instance().AddSink(new Log::HtmlFileLogSink("log.htm", true));
    Core::WindowTitle() = "Fizzor Game";

    // The engine keeps the delegate for the life of the process.
    static TestAppDelegate delegate;
    RunApplication(&delegate);
    return 0;
}
