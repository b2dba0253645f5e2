// The Lua side of the stage widget: the display list's classes in the module
// table "flash" ("DisplayObject", "Sprite") and the widget class "FlashWidget".
//
// A display-object value refers to its object without holding a count: it stays
// valid while the display list keeps the object alive. nil converts to a null
// object and a null object to nil. Two values compare equal (==) when they refer
// to the same object, whatever class they were made through. Out parameters come
// back as extra results.
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>

#include "Flash/bindings/FlashFXLua.h"
#include "Flash/bindings/FlashStageWidget.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "GUI/Widget.h"

namespace {

bool SameFlashObject(IFlashDisplayObject* a, IFlashDisplayObject* b) {
    return a == b;
}

IFlashDisplayObject* FlashChildByName(IFlashDisplayObject* object, const std::string& name) {
    IFlashSprite* sprite = object->asSprite();
    return sprite != nullptr ? sprite->getChildByName(name) : nullptr;
}

IFlashDisplayObject* FlashChildAt(IFlashDisplayObject* object, int index) {
    IFlashSprite* sprite = object->asSprite();
    return sprite != nullptr ? sprite->getChildAt(index) : nullptr;
}

// The bounds into the target's space (nil: the object's own); the answer whether
// there was anything to bound is dropped.
void FlashBounds(IFlashDisplayObject* object, float& x1, float& y1, float& x2, float& y2,
                 IFlashDisplayObject* target) {
    object->getBounds(x1, y1, x2, y2, target);
}

IFlashSprite* FlashAsSprite(IFlashDisplayObject* object) {
    return object->asSprite();
}

}  // namespace

void BindFlashDisplayObjects(lua_State* L) {
    using namespace luabind;
    typedef IFlashDisplayObject D;
    typedef IFlashSprite S;
    module(
        L,
        "flash")[class_<D>("DisplayObject")
                     .def("__eq", &SameFlashObject)
                     .def("getParent", &D::getParent)
                     .def("getRoot", &D::getRoot)
                     .def("getCommonAncestor", &D::getCommonAncestor)
                     .def("getChildByName", &FlashChildByName)
                     .def("getChildAt", &FlashChildAt)
                     .def("applyTransform", &D::applyTransform)
                     .def("setHitTestTransparent", &D::setHitTestTransparent)
                     .def("getHitTestTransparent", &D::getHitTestTransparent)
                     .def("setHitTestDispatcher", &D::setHitTestDispatcher)
                     .def("setPosition", &D::setPosition)
                     .def("getPosition", &D::getPosition, pure_out_value(_2) + pure_out_value(_3))
                     .def("setRotation", &D::setRotation)
                     .def("getRotation", &D::getRotation)
                     .def("getBounds", &FlashBounds,
                          pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) +
                              pure_out_value(_5))
                     .def("setShear", &D::setShear)
                     .def("getShear", &D::getShear)
                     .def("setScale", &D::setScale)
                     .def("getScale", &D::getScale, pure_out_value(_2) + pure_out_value(_3))
                     .def("setVisible", &D::setVisible)
                     .def("getVisible", &D::getVisible)
                     .def("setAlpha", &D::setAlpha)
                     .def("getAlpha", &D::getAlpha)
                     .def("setUpdateRate", &D::setUpdateRate)
                     .def("getUpdateRate", &D::getUpdateRate)
                     .def("setName", &D::setName)
                     .def("getName", &D::getName)
                     .def("Sprite", &FlashAsSprite),
                 class_<S, D>("Sprite")
                     .def("getChildByName", &S::getChildByName)
                     .def("addChild", &S::addChild)
                     .def("removeChild", &S::removeChild)
                     .def("addChildAt", &S::addChildAt)
                     .def("removeChildAt", &S::removeChildAt)
                     .def("getChildAt", &S::getChildAt)
                     .def("getChildIndex", &S::getChildIndex)
                     .def("getChildrenCount", &S::getChildrenCount)
                     .def("swapChildren", &S::swapChildren)];
}

void BindFlashStageWidget(lua_State* L) {
    using namespace luabind;
    BindFlashDisplayObjects(L);
    BindFlashFX(L);
    BindFlashFXSplines(L);
    module(L)[class_<FlashStageWidget, GUI::Widget>("FlashWidget")
                  .def("DisplayObject", &FlashStageWidget::DisplayObject)];
}
