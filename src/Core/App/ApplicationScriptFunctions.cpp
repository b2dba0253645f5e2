// The script functions that control the platform's application itself: the window
// mode toggle and ending the program (StopApplication, and the scripts' os.exit with
// a status). They live with the application because only it has a window and a
// process to end; the other script functions reach the application through the
// application services.
#include "Core/Application.h"
#include "Core/ApplicationServices.h"
#include "Core/ScriptFunctions.h"

namespace LuaC {

void ToggleWindowMode() {
    Core::FrameTimerPause pause;
    if (Core::Application* app = dynamic_cast<Core::Application*>(Core::appInstance)) {
        app->RequestModeToggle();
    }
}

void StopApplication() {
    Core::Application::RequestQuit();
}

void ExitApplication(int status) {
    Core::Application::RequestQuit(status);
}

}  // namespace LuaC
