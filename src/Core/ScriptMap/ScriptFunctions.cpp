// Bodies of the script-facing free functions of the main Lua API.
#include "Core/ScriptFunctions.h"

#include <cmath>
#include <vector>

#include "Core/ApplicationServices.h"
#include "Core/GUIManager.h"
#include "Core/LuaThread.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "GUI/EditBox.h"
#include "Layer/Layer.h"
#include "Utils/Checks.h"

namespace LuaC {

// Gives the remainder of a divided by b, with the sign of a. For example, getPeriod(7, 3) is 7 - 2
// * 3 = 1 and getPeriod(-7, 3) is -7 + 6 = -1. A zero divisor returns a unchanged.
float getPeriod(float a, float b) {
    if (b == 0.0f) {
        return a;
    }
    // Truncated as a float: a quotient beyond the int range must not overflow.
    return a - std::trunc(a / b) * b;
}

// t is clamped to [0, 1]. lerp(10, 20, 0.25) gives 12.5, and any t of 1 or more gives 20.
float lerp(float a, float b, float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    return a + (b - a) * t;
}

// Follows a parabola over [0, accel], a line in the middle and a parabola over the last decel. e
// scales all three parts so the curve ends at 1. A sum above 1 is scaled down to 1. With accel =
// decel = 0.5, e is 1, t = 0.25 gives 0.125, t = 0.5 gives 0.5 and t = 0.75 gives 0.875.
float ease(float t, float accel, float decel) {
    const float s = accel + decel;
    if (s == 0.0f) {
        return t;
    }
    if (s > 1.0f) {
        accel /= s;
        decel /= s;
    }
    const float e = 1.0f / (2.0f - accel - decel);
    // A phase of zero length has no curve: t outside [0, 1] then continues the
    // linear part instead of dividing by that zero length.
    if (accel > 0.0f && t < accel) {
        return e / accel * t * t;
    }
    if (decel <= 0.0f || t <= 1.0f - decel) {
        return (2.0f * t - accel) * e;
    }
    return 1.0f - e / decel * (1.0f - t) * (1.0f - t);
}

namespace {

enum class Use { Begin, End };

void UseEach(const std::vector<Resource*>& found, Use use) {
    Core::FrameTimerPause pause;
    // Held while used: a use may drop the registry's hold on a resource.
    std::vector<Resource::HardPtr> resources(found.begin(), found.end());
    for (const Resource::HardPtr& res : resources) {
        if (use == Use::Begin) {
            res->BeginUse(ResourceLoadMode::Deferred);
        } else {
            res->EndUse(ResourceLoadMode::Deferred);
        }
    }
}

// Every resource carrying the name is begun or ended, and finding none does nothing.
void UseByName(const std::string& name, Use use) {
    std::vector<Resource*> found;
    ResourceManager::Instance().FindAllByName(name, found);
    UseEach(found, use);
}

// A missing group leaves the list empty, so nothing is used or released.
void UseGroup(const std::string& name, Use use) {
    std::vector<Resource*> found;
    if (ResourceGroup* group = ResourceManager::Instance().Find<ResourceGroup>(name)) {
        found.push_back(group);
    }
    UseEach(found, use);
}

}  // namespace

void UploadResource(const std::string& name) {
    UseByName(name, Use::Begin);
}

void ReleaseResource(const std::string& name) {
    UseByName(name, Use::End);
}

void UploadResourceGroup(const std::string& name) {
    UseGroup(name, Use::Begin);
}

void ReleaseResourceGroup(const std::string& name) {
    UseGroup(name, Use::End);
}

// A false value is reported with this file and line, not the script's, and the call then returns.
void ScriptAssert(bool expr) {
    if (!expr) {
        ReportError("Assersion failed", "expr", __FILE__, __LINE__);
    }
}

void ScriptAssert(bool expr, const std::string& message) {
    if (!expr) {
        ReportError(message, "expr", __FILE__, __LINE__);
    }
}

// Null when no layer has the name or when the widget found is not an FTEditBox.
GUI::FTEditBox* GetFTEditBox(const std::string& layerName, const std::string& widgetName) {
    Layer* layer = Core::GUIManager::Instance().getLayer(layerName);
    if (layer == NULL) {
        return NULL;
    }
    return dynamic_cast<GUI::FTEditBox*>(layer->getWidget(widgetName));
}

// Must run on a script thread. Without one it asserts and returns false, and the job is dropped.
// Otherwise the job is added with delay 0 under the Lua lock.
bool QueueScriptJob(const Core::JobPtr& job) {
    LuaThread* thread = LuaThread::GetCurrent();
    Assert(thread != NULL);
    if (!thread) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
    thread->GetTimeMachine().AddJob(job, 0);
    return true;
}

void LoadResourceJob::Run() {
    resourceFactory->LoadResources(_file);
}

// The queue's result is ignored here, so outside a script thread the file is silently not loaded.
void LoadResource(const std::string& file) {
    QueueScriptJob(Core::JobPtr(new LoadResourceJob(file)));
}

void LoadFontsSwlJob::Run() {
    resourceFactory->LoadFontsSwl(_file);
}

void LoadFontsSwl(const std::string& file) {
    QueueScriptJob(Core::JobPtr(new LoadFontsSwlJob(file)));
}

}  // namespace LuaC
