// The process's end at once on a second termination signal (Platform/QuitMessage.h)
// for as long as the engine's log lives. Internal to the log.
#pragma once

namespace Log {

// Makes the end at once the log's own: what scripts and the engine wrote through the
// C streams written out, the error "A second termination signal came …" in the log
// and every sink ended (the HTML page closed), then the process ends with the status.
// Called once, as soon as the engine's log is built, so that a second signal finds the
// log's end whenever a sink has been added (game/main.cpp adds the page before the
// application exists). Registers an exit handler that ends the sinks and then gives
// the default end back: registered after the log was built, exit() runs it after the
// destructors of everything built later and before it destroys the log.
void EndAtOnceThroughTheEngineLog();

}  // namespace Log
