// The main Lua API's part of the value types: points, rectangles, vectors,
// colours and the script spline.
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

IPoint& AddPoint(IPoint& self, const IPoint& other) {
    return self.Add(other);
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
                  .def("Add", &AddPoint, return_reference_to(_1))
                  .def(const_self + other<const IPoint&>())
                  .def(const_self - other<const IPoint&>())
                  .def(const_self == other<const IPoint&>())
                  .def(const_self * int()),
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
