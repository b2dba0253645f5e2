// What the stock buttons and the check box share: the textures of their looks read
// from a "state" element, the quarter turn of an "orient" element, captions and
// points read from their child elements, the change of a cross-fader to a look,
// and their sounds; and what the two push buttons (OldButton and Button) share: the
// reading of their "state" element and the making of their cross-fader.
//
// A texture or text named in an element that the resource registry lacks halts
// while the element is read and then counts as not given: the field keeps what it
// had, and no size is taken from it.
//
// Main thread only. Depends on Widget, the resource registry, textures, text
// resources, the smooth texture changer and the sound system.
#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "Render/Text.h"
#include "Utils/IPoint.h"

class SmoothTextureChanger;

namespace Render {
class Texture;
}

namespace GUI {

class Widget;

// The images of a button's four looks; not counted (the registry owns textures).
struct ButtonTextures {
    Render::Texture* normal = nullptr;
    Render::Texture* active = nullptr;
    Render::Texture* pressed = nullptr;
    Render::Texture* deactive = nullptr;
};

// Reads the texture names "normal", "active", "pressed" and "deactive" of a "state"
// element. True, with the size of the last found of normal, active and pressed (in
// that order), when one of those three was found.
bool ReadButtonTextures(rapidxml::xml_node<char>* state, ButtonTextures& textures, IPoint& size);

// A push button's "state" element: its textures (ReadButtonTextures); when they give
// a size, the button's client rect takes that size at its place and the caption is
// centred on it.
void ReadPushButtonState(rapidxml::xml_node<char>* state, Widget& button, ButtonTextures& textures,
                         IPoint& textPosition);

// A push button's cross-fader, made once its element is read: it starts on the
// normal image and, with a caption, on the caption at the text position. Without a
// pressed caption the caption serves when pressed too.
std::unique_ptr<SmoothTextureChanger> MakePushButtonChanger(Render::Texture* normal,
                                                            const Render::Text::HardPtr& text,
                                                            Render::Text::HardPtr& pressedText,
                                                            const IPoint& textPosition);

// The texture named by the attribute, when the element has it and the registry
// holds it; otherwise the texture is left as it was.
void ReadTextureAttribute(rapidxml::xml_node<char>* elem, const char* attribute,
                          Render::Texture*& texture);

// The text resource named by the element's "id"; without "id", or with an id the
// registry lacks, the caption is left as it was.
void ReadCaption(rapidxml::xml_node<char>* elem, Render::Text::HardPtr& caption);

// The quarter-turn code of the element's "angle": 90 gives 1, 180 gives 2, 270
// gives 3; other angles and a missing one leave the code.
void ReadQuarterTurn(rapidxml::xml_node<char>* orient, int& code);

// "x" and "y" of the element's first child element, read as the widget's
// coordinates (GUI::ReadPoint: 0 when absent or out of range); an element without
// a child element leaves the point.
void ReadFirstChildPoint(rapidxml::xml_node<char>* elem, const std::string& widget, IPoint& point);

// Queues a cross-fade to a look: the texture with the caption at the offset when
// the owner shows captions (withCaptions), else the texture alone.
void ChangeToLook(SmoothTextureChanger& changer, Render::Texture* texture, Render::Text* caption,
                  const IPoint& offset, bool withCaptions);

// Plays a sound resource once, unlooped, at full volume and pitch. An empty name
// plays nothing; a name that is no sound resource is refused by the sound system.
void PlayButtonSound(const std::string& name);

}  // namespace GUI
