// The display list's Lua utilities: the classes "ScrollingContainer" and
// "KineticScroller", the creation functions, the library registry's functions,
// the text measuring of fields and the identity hash.
#include "Flash/bindings/FlashLuabindUtilities.h"

#include <cstdint>
#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/intrusive_ptr_converter.hpp>
#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>

#include "FlashLuaSelf.h"
#include "Core/LuaLifelineValue.h"
#include "File/FileMethods.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/DataDefinition.h"
#include "Flash/bindings/FlashParticleEffect.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/FlashText.h"
#include "Flash/bindings/KineticScroller.h"
#include "Flash/bindings/ScrollingContainer.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/DisplayObjectLifelines.h"
#include "Flash/core/FlashClipContainer.h"
#include "Flash/core/FlashSprite.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace {

// The Lua value of an object made by a native factory: it takes over the
// reference the factory handed to its caller.
template <class Interface, class Object>
boost::intrusive_ptr<Interface> AdoptCreatedFlashObject(Object* object) {
    return boost::intrusive_ptr<Interface>(static_cast<Interface*>(object), false);
}

boost::intrusive_ptr<IFlashSprite> LuaCreateFlashSprite() {
    return AdoptCreatedFlashObject<IFlashSprite>(CreateStandAloneObject<CPrototype<FlashSprite>>());
}

boost::intrusive_ptr<IFlashParticleEffect> LuaCreateFlashParticleEffect(const std::string& name) {
    return AdoptCreatedFlashObject<IFlashParticleEffect>(CreateFlashParticleEffect(name));
}

// The four numbers are the clip window as setClipRect takes it; the booleans
// choose the scrolling axes (horizontal, vertical).
boost::intrusive_ptr<IScrollingContainer> LuaCreateFlashScrollingContainer(float x1, float y1,
                                                                           float x2, float y2,
                                                                           bool horizontal,
                                                                           bool vertical) {
    return AdoptCreatedFlashObject<IScrollingContainer>(
        CreateScrollingContainer(horizontal, vertical, x1, y1, x2, y2));
}

boost::intrusive_ptr<FlashClipContainer> LuaCreateFlashClipContainer(float x, float y, float width,
                                                                     float height) {
    return AdoptCreatedFlashObject<FlashClipContainer>(
        CreateFlashClipContainer(x, y, width, height));
}

boost::intrusive_ptr<IFlashParticleEffect> LuaCreateFlashParticleEffectDeprecated(
    const std::string& name) {
    Halt("Use CreateFlashParticleEffect");
    return LuaCreateFlashParticleEffect(name);
}

boost::intrusive_ptr<IScrollingContainer> LuaCreateFlashScrollingContainerDeprecated(
    float x1, float y1, float x2, float y2, bool horizontal, bool vertical) {
    Halt("Use CreateFlashScrollingContainer");
    return LuaCreateFlashScrollingContainer(x1, y1, x2, y2, horizontal, vertical);
}

// Null (nil in Lua) when the library or the symbol is missing. The registry's
// new object has no holder yet: the value takes the first reference.
boost::intrusive_ptr<IFlashDisplayObject> LuaCreateFlashObject(const std::string& path) {
    return boost::intrusive_ptr<IFlashDisplayObject>(
        Flash::FlashResourceManager::Instance().createObject(path));
}

// The whole pointer value: a 32-bit integer would let two objects share a hash.
// A Lua number holds it exactly (user-space addresses stay below 2^53).
lua_Number LuaDisplayObjectHash(IFlashDisplayObject* object) {
    return static_cast<lua_Number>(reinterpret_cast<uintptr_t>(object));
}

void LuaSetFlashSourcePath(const std::string& folder) {
    Flash::FlashResourceManager::Instance().setSourcePath(folder);
}

void LuaAddFlashSource(const std::string& file, const std::string& name) {
    Flash::FlashResourceManager::Instance().addSource(file, name);
}

// Registers every source of the list in its order, so that the first file of a
// library name stays. A missing file or a text that is not XML is reported and
// registers nothing.
void LuaLoadFlashSources(const std::string& file) {
    std::vector<uint8_t> bytes;
    if (!File::ReadFile(file, bytes, true)) {
        Halt("File not found: " + file);
        return;
    }
    Xml::Document document;
    if (!document.Parse(bytes, Xml::OnMalformed::Report("Malformed source list " + file + ": "))) {
        return;
    }
    const Xml::Element* root = document.Root();
    if (root == nullptr) {
        return;
    }
    FlashSourcesScheme::Ptr scheme = FlashSourcesScheme::create(root);
    if (scheme == nullptr) {
        return;
    }
    for (int i = 0; i < scheme->getCount(); ++i) {
        if (FlashSource::Ptr source = scheme->getSource(i)) {
            LuaAddFlashSource(source->file(), source->path());
        }
    }
}

// A scroller is part of its container: its plain value keeps the container's
// lifeline, so that once the container is freed every use of the scroller is a
// Lua error rather than a read of the freed container.
template <KineticScroller* (IScrollingContainer::*Get)()>
luabind::object LuaKineticScroller(IScrollingContainer& container, lua_State* L) {
    KineticScroller* scroller = (container.*Get)();
    boost::intrusive_ptr<Lifeline> lifeline;
    if (scroller != nullptr) {
        lifeline.reset(DisplayObjectLifelines::Acquire(&container), false);
    }
    return Core::LifelineValue(L, scroller, std::move(lifeline),
                               "the scroller is gone (its scrolling container was freed)");
}

void LuaSetKineticDragThreshold(KineticScroller* scroller, float threshold) {
    scroller->dragThreshold = threshold;
}

luabind::scope ScrollingContainerLuaClass() {
    using namespace luabind;
    typedef IScrollingContainer S;
    return class_<S, IFlashSprite>("ScrollingContainer")
        .def("contentChanged", &S::contentChanged)
        .def("setContentRect", &S::setContentRect)
        .def("getContentRect", &S::getContentRect,
             pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5))
        .def("setOverscroll", &S::setOverscroll)
        .def("getOverscroll", &S::getOverscroll,
             pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5))
        .def("setAutoContentRect", &S::setAutoContentRect)
        .def("getAutoContentRect", &S::getAutoContentRect)
        .def("setHorizontalKineticScroll", &S::setHorizontalKineticScroll)
        .def("setVerticalKineticScroll", &S::setVerticalKineticScroll)
        .def("getHorizontalScroller", &LuaKineticScroller<&S::getHorizontalScroller>)
        .def("getVerticalScroller", &LuaKineticScroller<&S::getVerticalScroller>)
        .def("setClipRect", &S::setClipRect)
        .def("getClipRect", &S::getClipRect,
             pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5))
        .def("setHorizontalScroll", &S::setHorizontalScroll)
        .def("getHorizontalScroll", &S::getHorizontalScroll)
        .def("setVerticalScroll", &S::setVerticalScroll)
        .def("getVerticalScroll", &S::getVerticalScroll)
        .def("getMaxVelocity", &S::getMaxVelocity)
        .def("setMaxVelocity", &S::setMaxVelocity)
        .def("setContentAlign", &S::setContentAlign)
        .def("resetScrollPosition", &S::resetScrollPosition)
        .def("setScrollerBounceNP", &S::setScrollerBounceNP)
        .def("setScroll", &S::setScroll)
        .def("AddMagnitPointVertical", &S::AddMagnitPointVertical)
        .def("AddMagnitPointHorizontal", &S::AddMagnitPointHorizontal)
        .def("SetPositionVertical", &S::SetPositionVertical)
        .def("SetPositionHorizontal", &S::SetPositionHorizontal)
        .def("StartConstantVerticalMotion", &S::StartConstantVerticalMotion)
        .def("StopConstantVerticalMotion", &S::StopConstantVerticalMotion)
        .def("StartConstantHorizontalMotion", &S::StartConstantHorizontalMotion)
        .def("StopConstantHorizontalMotion", &S::StopConstantHorizontalMotion)
        .def("IsScrollingHorizontally", &S::IsScrollingHorizontally)
        .def("IsScrollingVertically", &S::IsScrollingVertically)
        .def("StopKineticScroll", &S::StopKineticScroll);
}

luabind::scope KineticScrollerLuaClass() {
    using namespace luabind;
    return class_<KineticScroller>("KineticScroller")
        .def_readwrite("deceleration1", &KineticScroller::deceleration1)
        .def_readwrite("deceleration2", &KineticScroller::deceleration2)
        .def("setDragThreshold", flashlua::NonNilSelf<&LuaSetKineticDragThreshold>);
}

}  // namespace

void BindFlashLuabindUtilities(lua_State* L) {
    using namespace luabind;
    module(
        L)[ScrollingContainerLuaClass(), KineticScrollerLuaClass(),
           def("getTextFieldContentMetrics", flashlua::NonNilSelf<&MeasureTextFieldContent>,
               pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5)),
           def("CreateFlashObject", &LuaCreateFlashObject),
           def("CreateFlashSprite", &LuaCreateFlashSprite),
           def("CreateFlashParticleEffect", &LuaCreateFlashParticleEffect),
           def("CreateFlashScrollingContainer", &LuaCreateFlashScrollingContainer),
           def("CreateFlashClipContainer", &LuaCreateFlashClipContainer),
           def("createFlashParticleEffect", &LuaCreateFlashParticleEffectDeprecated),
           def("createFlashScrollingContainer", &LuaCreateFlashScrollingContainerDeprecated),
           def("DisplayObjectHash", &LuaDisplayObjectHash),
           def("SetFlashSourcePath", &LuaSetFlashSourcePath),
           def("AddFlashSource", &LuaAddFlashSource),
           def("LoadFlashSources", &LuaLoadFlashSources)];
}
