// The main Lua API's part of the value types: points, rectangles, vectors,
// colours and the script spline.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "Core/LuaApi.h"
#include "Spline/SplinePath.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/IPoint.h"
#include "Utils/IRect.h"
#include "Utils/Vector3.h"

namespace Core {
namespace luaApi {

namespace {

// IPoint's arithmetic for scripts. A script's numbers are not bounded, so each
// result is computed in 64 bits, and one that leaves the range of int is a Lua
// error naming the operation: a script that goes that far has a fault to find,
// which a wrapped or held coordinate would hide. The C++ operators stay as they
// are for engine code.

// True and the point stored when both coordinates fit in int.
bool Exact(int64_t x, int64_t y, IPoint& point) {
    const int64_t low = std::numeric_limits<int>::min();
    const int64_t high = std::numeric_limits<int>::max();
    if (x < low || x > high || y < low || y > high) {
        return false;
    }
    point = IPoint(static_cast<int>(x), static_cast<int>(y));
    return true;
}

// Raises "<operation> leaves the range of int", the operation written by
// lua_pushfstring's format from the values (%d an int, %f a Lua number as
// tostring writes it), once luabind has unwound.
template <typename... Values>
[[noreturn]] void RaiseOutOfRange(lua_State* L, const char* format, Values... values) {
    lua_pushfstring(L, format, values...);
    lua_pushliteral(L, " leaves the range of int");
    lua_concat(L, 2);
    throw luabind::error(L);
}

IPoint Sum(lua_State* L, const IPoint& p, const IPoint& q) {
    IPoint result;
    if (!Exact(int64_t(p.x) + q.x, int64_t(p.y) + q.y, result)) {
        RaiseOutOfRange(L, "IPoint(%d, %d) + IPoint(%d, %d)", p.x, p.y, q.x, q.y);
    }
    return result;
}

IPoint Difference(lua_State* L, const IPoint& p, const IPoint& q) {
    IPoint result;
    if (!Exact(int64_t(p.x) - q.x, int64_t(p.y) - q.y, result)) {
        RaiseOutOfRange(L, "IPoint(%d, %d) - IPoint(%d, %d)", p.x, p.y, q.x, q.y);
    }
    return result;
}

// The multiplier comes as the script's number, not as an int, which the binding
// would wrap modulo 2^32 first (4294967297 taken for 1). Its fraction is dropped
// toward zero, as the int binding did (IPoint(3, 5) * 1.5 is IPoint(3, 5)); NaN
// and infinities are errors. A whole multiplier beyond ±(2^31 + 1) is clamped
// there: that changes no outcome, as it takes a product of a coordinate other
// than 0 beyond int either way and one of 0 to 0, and keeps the products within
// 64 bits.
IPoint Product(lua_State* L, const IPoint& p, lua_Number k) {
    const double bound = 2147483649.0;
    IPoint result;
    if (!std::isfinite(k)) {
        RaiseOutOfRange(L, "IPoint(%d, %d) * %f", p.x, p.y, k);
    }
    const int64_t whole = static_cast<int64_t>(std::max(-bound, std::min(bound, std::trunc(k))));
    if (!Exact(p.x * whole, p.y * whole, result)) {
        RaiseOutOfRange(L, "IPoint(%d, %d) * %f", p.x, p.y, k);
    }
    return result;
}

// Adds in place and returns the point, as IPoint::Add does; an error leaves it
// unchanged.
IPoint& AddPoint(lua_State* L, IPoint& self, const IPoint& other) {
    IPoint result;
    if (!Exact(int64_t(self.x) + other.x, int64_t(self.y) + other.y, result)) {
        RaiseOutOfRange(L, "IPoint(%d, %d):Add(IPoint(%d, %d))", self.x, self.y, other.x, other.y);
    }
    self = result;
    return self;
}

}  // namespace

void RegisterValueTypes(lua_State* L) {
    using namespace luabind;
    typedef SplinePath<float> Spline;
    module(L)[class_<Spline>("Spline")
                  .def(constructor<>())
                  .def("addKey", &Spline::addKey)
                  .def("CalculateGradient", &Spline::CalculateGradient)
                  .def("Clear", &Spline::Clear)
                  .def("getSectors", &Spline::getSectors)
                  .def("getFrame", &Spline::getFrame)
                  .def("getGradient", &Spline::getGradient)
                  .def("getGlobalFrame", &Spline::getGlobalFrame),
              class_<math::Vector3>("Vector3")
                  .def(constructor<>())
                  .def(constructor<const math::Vector3&>())
                  .def(constructor<float, float, float>())
                  .def_readwrite("x", &math::Vector3::x)
                  .def_readwrite("y", &math::Vector3::y)
                  .def_readwrite("z", &math::Vector3::z)
                  .def("Length", &math::Vector3::Length)
                  .def("Distance", &math::Vector3::Distance)
                  .def("Normalize", &math::Vector3::Normalize)
                  .def(const_self + other<const math::Vector3&>())
                  .def(const_self - other<const math::Vector3&>())
                  .def(const_self * float())
                  .def(const_self / float()),
              class_<IRect>("IRect")
                  .def(constructor<>())
                  .def(constructor<const IPoint&, int, int>())
                  .def(constructor<int, int, int, int>())
                  .def_readwrite("x", &IRect::x)
                  .def_readwrite("y", &IRect::y)
                  .def_readwrite("width", &IRect::width)
                  .def_readwrite("height", &IRect::height),
              class_<FPoint>("FPoint")
                  .def(constructor<>())
                  .def(constructor<const FPoint&>())
                  .def(constructor<const IPoint&>())
                  .def(constructor<float, float>())
                  .def_readwrite("x", &FPoint::x)
                  .def_readwrite("y", &FPoint::y)
                  .def("Length", &FPoint::Length)
                  .def("Normalize", &FPoint::Normalize)
                  .def(const_self + other<const FPoint&>())
                  .def(const_self - other<const FPoint&>())
                  .def(const_self == other<const FPoint&>())
                  .def(const_self * float())
                  .def(const_self / float()),
              class_<IPoint>("IPoint")
                  .def(constructor<int, int>())
                  .def_readwrite("x", &IPoint::x)
                  .def_readwrite("y", &IPoint::y)
                  .def("Add", &AddPoint, return_reference_to(_2))
                  .def("__add", &Sum)
                  .def("__sub", &Difference)
                  .def(const_self == other<const IPoint&>())
                  .def("__mul", &Product),
              class_<Color>("Color")
                  .def(constructor<int, int, int>())
                  .def(constructor<int, int, int, int>())
                  .def_readwrite("red", &Color::red)
                  .def_readwrite("green", &Color::green)
                  .def_readwrite("blue", &Color::blue)
                  .def_readwrite("alpha", &Color::alpha)];
}

}  // namespace luaApi
}  // namespace Core
