// Spline paths, the easing and sine curves and the Lua-call step in Lua.
#include "Flash/lua/FlashFXLua.h"

#include "FlashFXLuaConverters.h"

#include <memory>
#include <stdexcept>
#include <string>

#include <luabind/std_shared_ptr_converter.hpp>

#include "Core/LuaValueHolder.h"
#include "Flash/fx/FXLuaCall.h"
#include "Spline/TimedSplinePath.h"
#include "Utils/Easing.h"

namespace {

using fx::FXCurvePtr;
using fx::FXPtr;
using SplinePathPtr = std::shared_ptr<TimedSplinePath>;

// Nothing in the engine refers to it; scripts see the class name.
struct ICustomTransform {};

// The path class is held by shared_ptr, so the script's value and any curve made from it share
// ownership.
SplinePathPtr FxCreateSpline() {
    return std::make_shared<TimedSplinePath>();
}

// The curve shares the path with the script's path object, so either may go first.
// Keys added afterwards are not prepared.
FXCurvePtr FxSpline(const SplinePathPtr& path) {
    // A nil path or one with fewer than two keys raises a Lua error before Prepare is reached.
    if (!path || path->GetKeyCount() < 2) {
        throw std::runtime_error("fxspline needs at least two keys");
    }
    // Prepared once, here; the curve then reads the path as prepared at this point.
    path->Prepare(false);
    return fx::SplineCurve(path);
}

// The string form of "lua": the code text is stored in the step.
FXPtr FxLuaCode(const std::string& code) {
    return FXPtr(new fx::FlashFXLuaCall(code));
}

// Any other value; luabind ranks this form below every other match.
FXPtr FxLuaValue(const luabind::object& value) {
    // LuaValueHolder keeps the script's value so the step can use it after this call returns.
    return FXPtr(new fx::FlashFXLuaObjectCall(Core::LuaValueHolder::create(value)));
}

// Fixes the easing function at compile time and binds one parameter: EaseInBack(p) gives
// EasingCurve(Easing::InBack, p).
template <float (*Ease)(float, float)>
FXCurvePtr FxEase1(float p) {
    return fx::EasingCurve(Ease, p);
}

// The same with two parameters, for the elastic easings.
template <float (*Ease)(float, float, float)>
FXCurvePtr FxEase2(float p, float q) {
    return fx::EasingCurve(Ease, p, q);
}

// Pairs a global name with an easing that takes no extra parameter.
struct FxGlobalEasing {
    const char* name;
    float (*ease)(float);
};

const FxGlobalEasing kFxGlobalEasings[] = {
    {"EaseLinear", &Easing::Linear},           {"EaseInQuad", &Easing::InQuad},
    {"EaseOutQuad", &Easing::OutQuad},         {"EaseInOutQuad", &Easing::InOutQuad},
    {"EaseOutInQuad", &Easing::OutInQuad},     {"EaseInCubic", &Easing::InCubic},
    {"EaseOutCubic", &Easing::OutCubic},       {"EaseInOutCubic", &Easing::InOutCubic},
    {"EaseOutInCubic", &Easing::OutInCubic},   {"EaseInQuart", &Easing::InQuart},
    {"EaseOutQuart", &Easing::OutQuart},       {"EaseInOutQuart", &Easing::InOutQuart},
    {"EaseOutInQuart", &Easing::OutInQuart},   {"EaseInQuint", &Easing::InQuint},
    {"EaseOutQuint", &Easing::OutQuint},       {"EaseInOutQuint", &Easing::InOutQuint},
    {"EaseOutInQuint", &Easing::OutInQuint},   {"EaseInSine", &Easing::InSine},
    {"EaseOutSine", &Easing::OutSine},         {"EaseInOutSine", &Easing::InOutSine},
    {"EaseOutInSine", &Easing::OutInSine},     {"EaseInExpo", &Easing::InExpo},
    {"EaseOutExpo", &Easing::OutExpo},         {"EaseInOutExpo", &Easing::InOutExpo},
    {"EaseOutInExpo", &Easing::OutInExpo},     {"EaseInCirc", &Easing::InCirc},
    {"EaseOutCirc", &Easing::OutCirc},         {"EaseInOutCirc", &Easing::InOutCirc},
    {"EaseOutInCirc", &Easing::OutInCirc},     {"EaseInCurve", &Easing::InCurve},
    {"EaseOutCurve", &Easing::OutCurve},       {"EaseSineCurve", &Easing::SineCurve},
    {"EaseCosineCurve", &Easing::CosineCurve},
};

}  // namespace

void BindFlashFXSplines(lua_State* L) {
    using namespace luabind;
    // Registered before the bindings below.
    fx::RegisterLuaCallErrorHandler();
    // "lua" is registered twice so a string picks the code form and any other value the object
    // form.
    module(L)[class_<TimedSplinePath, SplinePathPtr>("TimedSplinePath")
                  .def("addKey", &TimedSplinePath::addKey),
              class_<ICustomTransform>("ICustomTransform"), def("CreateSpline", &FxCreateSpline),
              def("fxspline", &FxSpline), def("sin", &fx::SineCurve),
              def("EaseInBack", &FxEase1<&Easing::InBack>),
              def("EaseOutBack", &FxEase1<&Easing::OutBack>),
              def("EaseInOutBack", &FxEase1<&Easing::InOutBack>),
              def("EaseOutInBack", &FxEase1<&Easing::OutInBack>),
              def("EaseInBounce", &FxEase1<&Easing::InBounce>),
              def("EaseOutBounce", &FxEase1<&Easing::OutBounce>),
              def("EaseInOutBounce", &FxEase1<&Easing::InOutBounce>),
              def("EaseOutInBounce", &FxEase1<&Easing::OutInBounce>),
              def("EaseInElastic", &FxEase2<&Easing::InElastic>),
              def("EaseOutElastic", &FxEase2<&Easing::OutElastic>),
              def("EaseInOutElastic", &FxEase2<&Easing::InOutElastic>),
              def("EaseOutInElastic", &FxEase2<&Easing::OutInElastic>), def("lua", &FxLuaCode),
              def("lua", &FxLuaValue)];
    // Each name becomes a global holding a ready curve, not a function: scripts use EaseInQuad
    // directly, whereas EaseInBack must be called with its parameter.
    for (const FxGlobalEasing& easing : kFxGlobalEasings) {
        globals(L)[easing.name] = fx::EasingCurve(easing.ease);
    }
}
