// GUI::SmoothButton: the stock widget "Button", the engine's ordinary push button.
// It shows a normal, active (pointer over), pressed or deactive image with an
// optional caption and cross-fades between them. A press sends "down" with a click
// sound; a release over the pressed button sends "press" to the button's layer, at
// most once per lock-out time (global to all smooth buttons, 1 s at start). Scripts
// switch it with "Enable", "Disable" and "Active" and ask "GetIsActive".
//
// The hit area is the current image's own area (its opaque texels when it has an
// opacity mask), not the client rect; with no current image the normal image is
// tested, and a button without a normal image is never hit. The button never drags.
// Main thread only. Depends on Widget, the smooth texture changer, textures, text
// resources, the resource registry, the pointer state, messages and sounds.
#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/ButtonParts.h"
#include "GUI/Widget.h"
#include "Render/Text.h"
#include "SmoothTextureChanger.h"

namespace GUI {

// Seconds after a "press" before a smooth button may send "press" again; shared by
// all smooth buttons.
void SetSmoothButtonEnableTime(float seconds);
float GetSmoothButtonEnableTime();

class SmoothButton : public Widget {
public:
    // Reads the base element, then in document order "text", "textPressed",
    // "textPosition", "state", "rectangle", "orient" and "noUseSound".
    SmoothButton(const std::string& name, rapidxml::xml_node<char>* elem);
    ~SmoothButton() override;

    bool HitTest(const IPoint& point) override;
    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;
    Message QueryState(const Message& message) override;

    bool IsEnabled() const { return _enabled; }
    bool UsesSound() const { return _useSound; }
    float GetLockTimer() const { return _lockTimer; }
    int GetOrientation() const { return _orient; }
    const IPoint& GetTextPosition() const { return _textPosition; }
    const ButtonTextures& GetTextures() const { return _textures; }
    Render::Text* GetText() const { return _text.get(); }
    Render::Text* GetPressedText() const { return _pressedText.get(); }
    const SmoothTextureChanger& GetChanger() const { return *_changer; }

private:
    void ReadChildren(rapidxml::xml_node<char>* elem);
    void ChangeTo(Render::Texture* texture, Render::Text* caption);
    // Whether the point lies on an opaque part of the image the hit test uses.
    bool HitsImage(const IPoint& point) const;

    // "press" is sent only while this is not negative.
    float _lockTimer;
    IPoint _textPosition;
    Render::Text::HardPtr _pressedText;
    int _orient;
    ButtonTextures _textures;
    std::unique_ptr<SmoothTextureChanger> _changer;
    Render::Text::HardPtr _text;
    bool _enabled;
    bool _useSound;
};

}  // namespace GUI
