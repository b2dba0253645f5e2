// The display list's Lua classes in the module table "flash": "DisplayObject",
// "Sprite", "MovieClip", "Text", "RasterSprite", "ParticleEffect",
// "CustomDrawOperation" and "FlashClipContainer". None has a constructor: objects
// come from libraries and from native code.
//
// A display-object value refers to its object without holding a count: it stays
// valid while the display list keeps the object alive, and once the collector has
// freed the object every use of it raises "<method>: the display object is gone
// (the collector freed it)" (Flash/bindings/DisplayObjectLuaValue.h). Only
// "hardPtr" gives a value that counts its object (and so keeps it alive as a
// collector root until Lua collects the value). nil converts to a null object and
// a null object to nil, except for the object a method is called on: a method
// called on nil raises "<method>: self is nil" (FlashLuaSelf.h), and
// "applyTransform", which needs the other object, raises
// "applyTransform: argument 1 is nil" for nil. Two values compare equal (==) when
// they refer to the same object, whatever class they were made through. Out
// parameters come back as extra results; colours cross as 0xRRGGBB. The
// conversions ("Sprite", "MovieClip", ... and the fields "sprite" and
// "movieClip") keep the value they were called on alive as long as their result.
#include <lua.hpp>
#include <luabind/dependency_policy.hpp>
#include <luabind/intrusive_ptr_converter.hpp>
#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>

#include "FlashLuaFastMembers.h"
#include "../bindings/FlashLuaSelf.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashText.h"
#include "Flash/core/FlashClipContainer.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/core/IFlashMovieClip.h"
#include "Flash/core/IFlashParticleEffect.h"
#include "Flash/core/IFlashRasterSprite.h"
#include "Flash/core/IFlashText.h"
#include "Flash/core/IScrollingContainer.h"
#include "Flash/fquery/fquery.h"
#include "Flash/lua/FlashStageWidgetLua.h"
#include "FreeType/Text.h"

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

// Own matrix times the other's, colours multiplied, visible when both are: there
// is nothing to apply without the other object, so nil is refused before the
// call.
void FlashApplyTransform(IFlashDisplayObject* object,
                         flashlua::LuaObject<IFlashDisplayObject, 1> other) {
    object->applyTransform(other.get());
}

// The bounds into the target's space (nil: the object's own); the answer whether
// there was anything to bound is dropped.
void FlashBounds(IFlashDisplayObject* object, float& x1, float& y1, float& x2, float& y2,
                 IFlashDisplayObject* target) {
    object->getBounds(x1, y1, x2, y2, target);
}

// The point conversions take a point and give the mapped one back (as two
// results: the binding's in-out parameters do not work for numbers).
template <void (IFlashDisplayObject::*Map)(float&, float&) const>
void FlashMapPoint(IFlashDisplayObject* object, float x, float y, float& outX, float& outY) {
    outX = x;
    outY = y;
    (object->*Map)(outX, outY);
}
void FlashLocalToTarget(IFlashDisplayObject* object, float x, float y, IFlashDisplayObject* target,
                        float& outX, float& outY) {
    outX = x;
    outY = y;
    object->localToTarget(outX, outY, target);
}

// A value of the same object that holds a count of it.
boost::intrusive_ptr<IFlashDisplayObject> FlashHardPtr(IFlashDisplayObject* object) {
    return boost::intrusive_ptr<IFlashDisplayObject>(object);
}

IFlashDisplayObject* FlashQuery(IFlashDisplayObject* object, const std::string& path) {
    return fquery::resolvePath(object, path);
}

// The casts are IFlashUnknown's, which has no Lua class of its own: each is
// reached through the display object.
IFlashSprite* FlashAsSprite(IFlashDisplayObject* object) {
    return object->asSprite();
}
IFlashMovieClip* FlashAsMovieClip(IFlashDisplayObject* object) {
    return object->asMovieClip();
}
IFlashText* FlashAsText(IFlashDisplayObject* object) {
    return object->asText();
}
IFlashRasterSprite* FlashAsRasterSprite(IFlashDisplayObject* object) {
    return object->asRasterSprite();
}
IFlashParticleEffect* FlashAsParticleEffect(IFlashDisplayObject* object) {
    return object->asParticleEffect();
}
IScrollingContainer* FlashAsScrollingContainer(IFlashDisplayObject* object) {
    return object->asScrollingContainer();
}

// The fields that stand for one half of a pair (position, scale) write the pair
// back with only their half replaced, as read just before.
using FlashPairGetter = void (IFlashDisplayObject::*)(float&, float&) const;
using FlashPairSetter = void (IFlashDisplayObject::*)(float, float);

template <FlashPairGetter Get, int Half>
float FlashPairField(IFlashDisplayObject* object) {
    float pair[2];
    (object->*Get)(pair[0], pair[1]);
    return pair[Half];
}
template <FlashPairGetter Get, FlashPairSetter Set, int Half>
void FlashSetPairField(IFlashDisplayObject* object, float value) {
    float pair[2];
    (object->*Get)(pair[0], pair[1]);
    pair[Half] = value;
    (object->*Set)(pair[0], pair[1]);
}

// The mean of the two factors; writing sets both.
float FlashFieldScale(IFlashDisplayObject* object) {
    float sx, sy;
    object->getScale(sx, sy);
    return (sx + sy) * 0.5f;
}
void FlashSetFieldScale(IFlashDisplayObject* object, float value) {
    object->setScale(value, value);
}

// The tint as 0xRRGGBB. Writing it keeps the colour's own alpha, which is apart
// from the object's "alpha".
int FlashFieldColor(IFlashDisplayObject* object) {
    const Color& color = object->getColor();
    return color.red << 16 | color.green << 8 | color.blue;
}
void FlashSetFieldColor(IFlashDisplayObject* object, int rgb) {
    object->setColor(Color(static_cast<uint8_t>(rgb >> 16 & 255),
                           static_cast<uint8_t>(rgb >> 8 & 255), static_cast<uint8_t>(rgb & 255),
                           object->getColor().alpha));
}

// The box the field's text really covers, in the target's space (nil: the
// field's own): the text laid out by the engine's renderer as it draws it,
// measured with the field's width as the wrap width. Without the engine's
// renderer the field's own box; four zeros for a text that is not the engine's
// field.
void FlashTextRealBounds(IFlashText* text, IFlashDisplayObject* target, float& x1, float& y1,
                         float& x2, float& y2) {
    x1 = y1 = x2 = y2 = 0.0f;
    auto* field = dynamic_cast<FlashText*>(text);
    if (field == nullptr) {
        return;
    }
    FlashRender* render = GetFlashRender();
    auto* device =
        render != nullptr ? dynamic_cast<FlashEngineRenderDevice*>(render->getDevice()) : nullptr;
    if (device == nullptr) {
        text->getBounds(x1, y1, x2, y2, target);
        return;
    }
    field->updateTextParams();
    freetype::TextBox box;
    if (freetype::Text* layout = device->getTextLayout(field->getTextParams())) {
        box = layout->Measure(field->getWidth());
    }
    x1 = box.left;
    y1 = box.top;
    x2 = box.left + box.width;
    y2 = box.top + box.height;
    if (target != nullptr) {
        FlashDisplayTree::RectToTarget(text, target, x1, y1, x2, y2);
    }
}

// The texture as a light user value that scripts can only hand on; nil without
// one.
luabind::object FlashRasterTextureData(IFlashRasterSprite* sprite, lua_State* L) {
    if (Render::Texture* texture = sprite->getTextureData()) {
        lua_pushlightuserdata(L, texture);
    } else {
        lua_pushnil(L);
    }
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

luabind::scope FlashDisplayObjectClass() {
    using namespace luabind;
    using flashlua::NonNilSelf;
    typedef IFlashDisplayObject D;
    return class_<D>("DisplayObject")
        .def("__eq", &SameFlashObject)
        .def("getParent", &D::getParent)
        .def("getRoot", &D::getRoot)
        .def("getCommonAncestor", &D::getCommonAncestor)
        .def("getChildByName", NonNilSelf<&FlashChildByName>)
        .def("getChildAt", NonNilSelf<&FlashChildAt>)
        .def("applyTransform", NonNilSelf<&FlashApplyTransform>)
        .def("setHitTestTransparent", &D::setHitTestTransparent)
        .def("getHitTestTransparent", &D::getHitTestTransparent)
        .def("setHitTestDispatcher", &D::setHitTestDispatcher)
        .def("setPosition", &D::setPosition)
        .def("getPosition", &D::getPosition, pure_out_value(_2) + pure_out_value(_3))
        .def("setRotation", &D::setRotation)
        .def("getRotation", &D::getRotation)
        .def("localToParent", NonNilSelf<&FlashMapPoint<&D::localToParent>>,
             pure_out_value(_4) + pure_out_value(_5))
        .def("localToTarget", NonNilSelf<&FlashLocalToTarget>,
             pure_out_value(_5) + pure_out_value(_6))
        .def("localToGlobal", NonNilSelf<&FlashMapPoint<&D::localToGlobal>>,
             pure_out_value(_4) + pure_out_value(_5))
        .def("globalToLocal", NonNilSelf<&FlashMapPoint<&D::globalToLocal>>,
             pure_out_value(_4) + pure_out_value(_5))
        .def("getBounds", NonNilSelf<&FlashBounds>,
             pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5))
        .def("setShear", &D::setShear)
        .def("getShear", &D::getShear)
        .def("setVisible", &D::setVisible)
        .def("getVisible", &D::getVisible)
        .def("setScale", &D::setScale)
        .def("getScale", &D::getScale, pure_out_value(_2) + pure_out_value(_3))
        .def("hardPtr", NonNilSelf<&FlashHardPtr>)
        .def("setAlpha", &D::setAlpha)
        .def("getAlpha", &D::getAlpha)
        .def("hitTest", &D::hitTest)
        .def("setUpdateRate", &D::setUpdateRate)
        .def("getUpdateRate", &D::getUpdateRate)
        .def("getName", &D::getName)
        .def("setName", &D::setName)
        .def("setCustomDrawOperation", &D::setCustomDrawOperation)
        .def("query", NonNilSelf<&FlashQuery>)
        .def("MovieClip", NonNilSelf<&FlashAsMovieClip>, dependency(result, _1))
        .def("Text", NonNilSelf<&FlashAsText>, dependency(result, _1))
        .def("Sprite", NonNilSelf<&FlashAsSprite>, dependency(result, _1))
        .def("RasterSprite", NonNilSelf<&FlashAsRasterSprite>, dependency(result, _1))
        .def("ParticleEffect", NonNilSelf<&FlashAsParticleEffect>, dependency(result, _1))
        .def("ScrollingContainer", NonNilSelf<&FlashAsScrollingContainer>, dependency(result, _1))
        .property("x", &FlashPairField<&D::getPosition, 0>,
                  &FlashSetPairField<&D::getPosition, &D::setPosition, 0>)
        .property("y", &FlashPairField<&D::getPosition, 1>,
                  &FlashSetPairField<&D::getPosition, &D::setPosition, 1>)
        .property("scaleX", &FlashPairField<&D::getScale, 0>,
                  &FlashSetPairField<&D::getScale, &D::setScale, 0>)
        .property("scaleY", &FlashPairField<&D::getScale, 1>,
                  &FlashSetPairField<&D::getScale, &D::setScale, 1>)
        .property("scale", &FlashFieldScale, &FlashSetFieldScale)
        .property("rotation", &D::getRotation, &D::setRotation)
        .property("shear", &D::getShear, &D::setShear)
        .property("alpha", &D::getAlpha, &D::setAlpha)
        .property("visible", &D::getVisible, &D::setVisible)
        .property("updateRate", &D::getUpdateRate, &D::setUpdateRate)
        .property("color", &FlashFieldColor, &FlashSetFieldColor)
        .property("name", &D::getName, &D::setName)
        .property("sprite", &FlashAsSprite, dependency(result, _1))
        .property("parent", &D::getParent)
        .property("root", &D::getRoot)
        .property("movieClip", &FlashAsMovieClip, dependency(result, _1))
        .property("textField", &FlashAsText)
        .property("rasterSprite", &FlashAsRasterSprite);
}

luabind::scope FlashSpriteClass() {
    using namespace luabind;
    typedef IFlashSprite S;
    return class_<S, IFlashDisplayObject>("Sprite")
        .def("getChildByName", &S::getChildByName)
        .def("addChild", &S::addChild)
        .def("removeChild", &S::removeChild)
        .def("addChildAt", &S::addChildAt)
        .def("removeChildAt", &S::removeChildAt)
        .def("getChildAt", &S::getChildAt)
        .def("getChildIndex", &S::getChildIndex)
        .def("getChildrenCount", &S::getChildrenCount)
        .def("swapChildren", &S::swapChildren);
}

luabind::scope FlashMovieClipClass() {
    using namespace luabind;
    typedef IFlashMovieClip M;
    return class_<M, IFlashSprite>("MovieClip")
        .def("nextFrame", &M::nextFrame)
        .def("gotoFrame", &M::gotoFrame)
        .def("gotoLabel", &M::gotoLabel)
        .def("getCurrentFrame", &M::getCurrentFrame)
        .def("setLooping", &M::setLooping)
        .def("setLoop", &M::setLoop)
        .def("setPlayback", &M::setPlayback)
        .def("setPlaybackOperation", &M::setPlaybackOperation)
        .def("resolveLabelFrame", &M::resolveLabelFrame)
        .def("countFrames", &M::countFrames);
}

luabind::scope FlashTextClass() {
    using namespace luabind;
    using flashlua::NonNilSelf;
    typedef IFlashText T;
    return class_<T, IFlashDisplayObject>("Text")
        .def("setText", &T::setText)
        .def("getText", &T::getText)
        .def("setWidth", &T::setWidth)
        .def("setHeight", &T::setHeight)
        .def("setPrescale", &T::setPrescale)
        .def("getWidth", &T::getWidth)
        .def("getHeight", &T::getHeight)
        .def("getPrescale", &T::getPrescale)
        .def("setSnapToPixels", &T::setSnapToPixels)
        .def("setSeparateEffects", &T::setSeparateEffects)
        .def("getSnapToPixels", &T::getSnapToPixels)
        .def("getSeparateEffects", &T::getSeparateEffects)
        .def("getRealBounds", NonNilSelf<&FlashTextRealBounds>,
             pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5) + pure_out_value(_6))
        .property("width", &T::getWidth, &T::setWidth)
        .property("height", &T::getHeight, &T::setHeight)
        .property("text", &T::getText, &T::setText)
        .property("snapToPixels", &T::getSnapToPixels, &T::setSnapToPixels)
        .property("separateEffects", &T::getSeparateEffects, &T::setSeparateEffects);
}

luabind::scope FlashRasterSpriteClass() {
    using namespace luabind;
    using flashlua::NonNilSelf;
    typedef IFlashRasterSprite R;
    return class_<R, IFlashDisplayObject>("RasterSprite")
        .def("getTextureData", NonNilSelf<&FlashRasterTextureData>)
        .def("setCustomBox", &R::setCustomBox)
        .def("setSlice9Grid", &R::setSlice9Grid);
}

luabind::scope FlashParticleEffectClass() {
    using namespace luabind;
    typedef IFlashParticleEffect P;
    return class_<P, IFlashDisplayObject>("ParticleEffect")
        .def("isEnd", &P::isEnd)
        .def("reset", &P::reset)
        .def("finish", &P::finish)
        .def("pause", &P::pause)
        .def("continue", &P::continue_);
}

luabind::scope FlashClipContainerClass() {
    using namespace luabind;
    typedef FlashClipContainer C;
    return class_<C, IFlashSprite>("FlashClipContainer")
        .def("setClipRect", &C::setClipRect)
        .def("getClipRect", &C::getClipRect,
             pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5))
        .def("setClipping", &C::setClipping)
        .def("getClipping", &C::getClipping);
}

// The members scripts use most, every frame, through plain C functions for the
// calls luabind would resolve without doubt (FlashLuaFastMembers.h).
void InstallFastFlashMembers(lua_State* L) {
    using namespace flashlua;
    typedef IFlashDisplayObject D;
    InstallFastMethod<D>(L, "getPosition", &FastMember<D, 1, &PushFloatPair<D, &D::getPosition>>);
    InstallFastMethod<D>(L, "setPosition", &FastMember<D, 3, &SetFloatPair<D, &D::setPosition>>);
    InstallFastProperty<D>(
        L, "x", &FastMember<D, 1, &PushFloat<D, &FlashPairField<&D::getPosition, 0>>>,
        &FastMember<D, 2, &SetFloat<D, &FlashSetPairField<&D::getPosition, &D::setPosition, 0>>>);
    InstallFastProperty<D>(
        L, "y", &FastMember<D, 1, &PushFloat<D, &FlashPairField<&D::getPosition, 1>>>,
        &FastMember<D, 2, &SetFloat<D, &FlashSetPairField<&D::getPosition, &D::setPosition, 1>>>);
}

}  // namespace

void BindFlashDisplayObjects(lua_State* L) {
    using namespace luabind;
    module(L, "flash")[FlashDisplayObjectClass(), FlashSpriteClass(), FlashMovieClipClass(),
                       FlashTextClass(), FlashRasterSpriteClass(), FlashParticleEffectClass(),
                       class_<IFlashCustomDrawOperation>("CustomDrawOperation"),
                       FlashClipContainerClass()];
    InstallFastFlashMembers(L);
}
