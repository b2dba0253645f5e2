// How the fx objects cross into Lua: held by intrusive pointer, an empty pointer
// becomes nil (luabind's own converter would make an object around null) and nil
// an empty pointer. Included by the fx bindings before any of their registrations,
// so that every conversion of these four pointer types goes through it.
#pragma once

#include <lua.hpp>
#include <luabind/intrusive_ptr_converter.hpp>
#include <luabind/luabind.hpp>

#include "Flash/fx/FXCombinators.h"
#include "Flash/fx/FXInterpolation.h"
#include "Flash/fx/FXProperties.h"
#include "Flash/fx/FlashFXEffectCombinator.h"

namespace luabind {
namespace detail {

template <class P>
struct NilForEmptyFxConverter : intrusive_ptr_converter<P> {
    using intrusive_ptr_converter<P>::apply;
    void apply(lua_State* L, const P& p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        intrusive_ptr_converter<P>::apply(L, p);
    }
};

}  // namespace detail

#define FLASH_FX_LUA_CONVERTER(P)                                       \
    template <>                                                         \
    struct default_converter<P> : detail::NilForEmptyFxConverter<P> {}; \
    template <>                                                         \
    struct default_converter<const P&> : detail::NilForEmptyFxConverter<P> {}

FLASH_FX_LUA_CONVERTER(fx::FXPtr);
FLASH_FX_LUA_CONVERTER(fx::FXPropertyPtr);
FLASH_FX_LUA_CONVERTER(fx::FXEffectPtr);
FLASH_FX_LUA_CONVERTER(fx::FXCurvePtr);

#undef FLASH_FX_LUA_CONVERTER

}  // namespace luabind
