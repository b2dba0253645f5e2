// The round button: its element, the circle test, press and release with their
// messages and sounds, the eased press and hover motion, and the sixteen drawing
// steps from the board to the ball shadows.
#include "GUI/RoundButton.h"

#include <algorithm>
#include <cmath>

#include "Core/MessageManager.h"
#include "Core/ResourceManager.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/PointerState.h"
#include "MM/AudioManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Float.h"
#include "Utils/Math.h"
#include "Utils/Vector3.h"
#include "Utils/Xml.h"

namespace GUI {

namespace {

// Press motion per second, and the hover's rise and fall per second.
constexpr float kRoundButtonPressSpeed = 5.0f;
constexpr float kRoundButtonHoverRise = 5.0f;
constexpr float kRoundButtonHoverFall = 2.5f;
// The caption's wobble advances this many radians per second.
constexpr float kRoundButtonPhaseSpeed = 4.0f;
// The easing's quadratic parts: the float nearest 1 / 0.42; its linear part: the
// float nearest 1 / 1.4. The three parts meet at 0.3 and 0.7.
constexpr float kRoundButtonEaseCurve = 2.3809521f;
constexpr float kRoundButtonEaseSlope = 0.71428567f;

const char* const kRoundButtonOnMouseSample = "RoundButtonOnMouse";
const char* const kRoundButtonClickSample = "RoundButtonClick";

void PlayRoundButtonSample(const char* sample) {
    MM::AudioManager::Instance().PlaySample(sample, false, 1.0f, 1.0f);
}

// The registered texture of that id, or null after the registry's report.
Render::Texture* RoundButtonTexture(const std::string& id) {
    return ResourceManager::Instance().Get<Render::Texture>(id);
}

// A child element the button needs; its absence is reported.
rapidxml::xml_node<char>* RequiredRoundButtonChild(rapidxml::xml_node<char>* elem,
                                                   const char* childName,
                                                   const std::string& widgetName) {
    rapidxml::xml_node<char>* child = elem->first_node(childName);
    if (child == NULL) {
        Halt("RoundButton '" + widgetName + "' has no '" + childName + "' element");
    }
    return child;
}

// The texture of a required attribute (a missing one is reported by the read).
Render::Texture* RequiredRoundButtonTexture(rapidxml::xml_node<char>* elem, const char* attribute) {
    const std::string id = Xml::GetStringAttribute(elem, attribute);
    return Xml::HasAttribute(elem, attribute) ? RoundButtonTexture(id) : NULL;
}

}  // namespace

RoundButton::RoundButton(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name),
      _coreTexture(NULL),
      _shadowNormalTexture(NULL),
      _shadowPressedTexture(NULL),
      _textTexture(NULL),
      _shadowTextTexture(NULL),
      _boardTexture(NULL),
      _radius(0),
      _active(true),
      _pressProgress(0.0f),
      _pressAlpha(0),
      _angle(0.0f),
      _rotate(false),
      _releasing(false),
      _phase(math::RandomFloat(0.0f, 3.14f)),
      _hover(0.0f),
      _core2Texture(NULL),
      _blendFactor(0.0f) {
    _freeze = true;
    if (elem == NULL) {
        return;
    }
    // The position first, whatever the document order: the ball's client rect and
    // centre are measured from it.
    if (rapidxml::xml_node<char>* place = RequiredRoundButtonChild(elem, "position", name)) {
        setPosition(ReadPoint(place, name));
        setInitPosition();
    }
    _centre = position;
    if (rapidxml::xml_node<char>* offset = RequiredRoundButtonChild(elem, "textOffset", name)) {
        _textOffset = ReadPoint(offset, name);
    }
    if (rapidxml::xml_node<char>* offset = RequiredRoundButtonChild(elem, "pressOffset", name)) {
        _pressOffset = ReadPoint(offset, name);
    }
    utils::ReadBoolAttribute(elem, "visible", _visible);
    utils::ReadBoolAttribute(elem, "active", _active);
    if (rapidxml::xml_node<char>* ball = RequiredRoundButtonChild(elem, "ball", name)) {
        ReadBall(ball);
    }

    bool normalRead = false;
    bool pressedRead = false;
    for (rapidxml::xml_node<char>* shadow = elem->first_node("shadow"); shadow != NULL;
         shadow = shadow->next_sibling("shadow")) {
        ReadShadow(shadow, normalRead, pressedRead);
    }
    if (!normalRead || !pressedRead) {
        Halt("RoundButton '" + name + "' needs a 'shadow' element with 'normal' and one with " +
             "'pressed'");
    }
    if (rapidxml::xml_node<char>* board = elem->first_node("board")) {
        ReadBoard(board);
    }
}

RoundButton::~RoundButton() {
    _magicEffect.reset();
    _activeMagicEffect.reset();
    _effects.KillAll();
    _effects = EffectsContainer();
    DestroyMembers();
}

void RoundButton::ReadBall(rapidxml::xml_node<char>* ball) {
    _coreTexture = RequiredRoundButtonTexture(ball, "core");
    MakeQuad(_coreQuad, _coreTexture);
    if (_coreTexture) {
        setClientRect(
            IRect(position, static_cast<int>(_coreQuad.width), static_cast<int>(_coreQuad.height)));
        _radius = static_cast<int>(_coreQuad.width / 2.0f);
        _centre = position + IPoint(_radius, _radius);
    }
    std::string id;
    if (Xml::TryGetAttribute(ball, "core2", id)) {
        _core2Texture = RoundButtonTexture(id);
        MakeQuad(_core2Quad, _core2Texture);
    }
    _textTexture = RequiredRoundButtonTexture(ball, "text");
    MakeQuad(_textQuad, _textTexture);
    _shadowTextTexture = RequiredRoundButtonTexture(ball, "shadowText");
    MakeQuad(_shadowTextQuad, _shadowTextTexture);

    std::string text;
    if (Xml::TryGetAttribute(ball, "angle", text)) {
        _angle = Float::Parse(text.c_str());
        _rotate = _angle > 1.0f;
    }
    if (Xml::TryGetAttribute(ball, "magic", text)) {
        _magicEffect = StartEffect(text);
    }
    if (Xml::TryGetAttribute(ball, "activeMagic", text)) {
        _activeMagicEffect = StartEffect(text);
    }
}

void RoundButton::ReadShadow(rapidxml::xml_node<char>* shadow, bool& normalRead,
                             bool& pressedRead) {
    std::string id;
    if (Xml::TryGetAttribute(shadow, "normal", id)) {
        _shadowNormalTexture = RoundButtonTexture(id);
        MakeQuad(_shadowNormalQuad, _shadowNormalTexture);
        normalRead = true;
        return;
    }
    _shadowPressedTexture = RequiredRoundButtonTexture(shadow, "pressed");
    MakeQuad(_shadowPressedQuad, _shadowPressedTexture);
    pressedRead = pressedRead || Xml::HasAttribute(shadow, "pressed");
}

void RoundButton::ReadBoard(rapidxml::xml_node<char>* board) {
    std::string id;
    if (!Xml::TryGetAttribute(board, "tex", id)) {
        return;
    }
    _boardTexture = RoundButtonTexture(id);
    MakeQuad(_boardQuad, _boardTexture);
    _boardPosition = ReadPoint(board, name);
}

ParticleEffectPtr RoundButton::StartEffect(const std::string& presetName) {
    ParticleEffectPtr effect = _effects.AddEffect(presetName);
    if (effect) {
        effect->SetPosition(FPoint(0.0f, 0.0f));
        effect->Reset();
    }
    return effect;
}

void RoundButton::MakeQuad(TextureQuad& quad, Render::Texture* texture) {
    quad = TextureQuad();
    if (texture == NULL) {
        return;
    }
    quad.width = static_cast<float>(texture->GetWidth());
    quad.height = static_cast<float>(texture->GetHeight());
    FPoint start(0.0f, 0.0f);
    FPoint end(1.0f, 1.0f);
    texture->ScaleUvPoint(start);
    texture->ScaleUvPoint(end);
    quad.uStart = start.x;
    quad.vStart = start.y;
    quad.uEnd = end.x;
    quad.vEnd = end.y;
}

void RoundButton::DrawQuad(const TextureQuad& quad, float x, float y) {
    Render::device->PushMatrix();
    Render::device->Translate(math::Vector3(x, y, 0.0f));
    Render::DrawRectPart(IRect(0, 0, static_cast<int>(quad.width), static_cast<int>(quad.height)),
                         quad.uStart, quad.uEnd, quad.vStart, quad.vEnd);
    Render::device->PopMatrix();
}

void RoundButton::DrawTextureQuad(Render::Texture* texture, const TextureQuad& quad, float x,
                                  float y) {
    if (texture == NULL) {
        return;
    }
    texture->Bind(0, 0);
    DrawQuad(quad, x, y);
}

float RoundButton::Ease(float v) {
    if (v < 0.3f) {
        return v * v * kRoundButtonEaseCurve;
    }
    if (v <= 0.7f) {
        return (2.0f * v - 0.3f) * kRoundButtonEaseSlope;
    }
    const float rest = 1.0f - v;
    return 1.0f - rest * rest * kRoundButtonEaseCurve;
}

float RoundButton::GetCaptionScale() const {
    return 1.0f + 0.02f * std::sin(_phase) + 0.1f * _hover;
}

bool RoundButton::IsInBall(const IPoint& point) const {
    if (_coreTexture == NULL) {
        return false;
    }
    const float r = static_cast<float>(_radius);
    const float dx = static_cast<float>(static_cast<int64_t>(point.x) - _centre.x);
    if (std::fabs(dx) > r) {
        return false;
    }
    const float h = std::sqrt(r * r - dx * dx);
    const float y = static_cast<float>(point.y);
    const float cy = static_cast<float>(_centre.y);
    return cy - h <= y && y <= cy + h;
}

void RoundButton::PostEvent(const char* data) const {
    Core::GlobalMessageManager().putMessage(Message(name, data));
}

void RoundButton::MouseMove(const IPoint& point) {
    const bool over = !_static && _active && IsInBall(point);
    if (over && !_mouseOver && !_pressed) {
        PlayRoundButtonSample(kRoundButtonOnMouseSample);
    }
    _mouseOver = over;
}

bool RoundButton::MouseDown(const IPoint& point) {
    if (IsRightButtonHeld() || _static) {
        return false;
    }
    if (_active && _mouseOver && !_pressed) {
        PlayRoundButtonSample(kRoundButtonClickSample);
        PostEvent("down");
    }
    // The base counts a press in the ball's square as over; this button is over only
    // inside its circle, and never while inactive.
    const bool over = _mouseOver;
    const bool taken = Widget::MouseDown(point);
    _mouseOver = over;
    return taken;
}

void RoundButton::MouseUp(const IPoint& point) {
    if (_mouseOver && _active && _pressed) {
        PostEvent("press");
        _releasing = true;
    }
    Widget::MouseUp(point);
}

void RoundButton::Update(float dt) {
    _effects.Update(dt);

    const float step = kRoundButtonPressSpeed * dt;
    float v = 0.0f;
    if (_releasing) {
        _pressProgress += step;
        if (_pressProgress < 1.0f) {
            v = _pressProgress;
        } else if (_pressProgress < 2.0f) {
            v = 2.0f - _pressProgress;
        } else {
            _releasing = false;
            _pressProgress = 0.0f;
            v = 0.0f;
        }
    } else if (_pressed && _mouseOver) {
        _pressProgress = std::min(_pressProgress + step, 1.0f);
        v = _pressProgress;
    } else {
        _pressProgress = std::max(_pressProgress - step, 0.0f);
        v = _pressProgress;
    }

    const float c = std::clamp(Ease(v), 0.0f, 1.0f);
    _pressShift =
        FPoint(static_cast<float>(_pressOffset.x) * c, static_cast<float>(_pressOffset.y) * c);
    _pressAlpha = static_cast<uint8_t>(c * 255.0f);

    _phase += kRoundButtonPhaseSpeed * dt;
    if (_mouseOver) {
        _hover = std::min(_hover + kRoundButtonHoverRise * dt, 1.0f);
    } else {
        _hover = std::max(_hover - kRoundButtonHoverFall * dt, 0.0f);
    }
}

void RoundButton::Draw() {
    Render::RenderDeviceInterface& device = *Render::device;
    const FPoint shift = _pressShift;
    const float r = static_cast<float>(_radius);
    // The places of the caption and the board, held at the limits of int.
    const IPoint text = SaturatedSum(position, _textOffset);
    const IPoint board = SaturatedSum(position, _boardPosition);
    const float tx = static_cast<float>(text.x) + shift.x;
    const float ty = static_cast<float>(text.y) + shift.y;
    const float pressed = static_cast<float>(_pressAlpha) / 255.0f;
    const math::Vector3 ballCentre(static_cast<float>(_centre.x) + shift.x,
                                   static_cast<float>(_centre.y) + shift.y, 0.0f);

    if (_boardTexture) {
        DrawTextureQuad(_boardTexture, _boardQuad, static_cast<float>(board.x),
                        static_cast<float>(board.y));
    }

    // The ball, its second image and its effects, turned about its centre.
    device.SetMatrixMode(MatrixMode::ModelView);
    device.PushMatrix();
    device.Translate(ballCentre);
    if (_rotate) {
        device.Rotate(math::Vector3(0.0f, 0.0f, 1.0f), _angle);
    }
    DrawTextureQuad(_coreTexture, _coreQuad, -r, -r);
    if (_core2Texture) {
        // Held to the whole image: a larger factor would stretch the ball beyond it.
        const float shown = std::clamp(_blendFactor, 0.0f, 1.0f);
        TextureQuad revealed = _core2Quad;
        revealed.height *= shown;
        revealed.vEnd *= shown;
        DrawTextureQuad(_core2Texture, revealed, -r, -r);
    }
    if (_activeMagicEffect) {
        _activeMagicEffect->SetAlpha(_hover);
    }
    // With each effect's own alpha, so that the active effect shows as far as the
    // pointer hovers; the others keep alpha 1 and draw at full opacity.
    _effects.DrawFaded();
    device.PopMatrix();

    // The caption shadow under the caption, unscaled.
    Render::PushAlphaMultiplier(pressed);
    DrawTextureQuad(_shadowTextTexture, _shadowTextQuad, tx, ty);
    Render::PopColor();

    // The caption swelling with the wobble and the hover, its glow and its shadow.
    device.PushMatrix();
    const math::Vector3 captionCentre(tx + _textQuad.width / 2.0f, ty + _textQuad.height / 2.0f,
                                      0.0f);
    const float s = GetCaptionScale();
    device.Translate(captionCentre);
    device.Scale(s, s, s);
    device.Translate(math::Vector3(-captionCentre.x, -captionCentre.y, 0.0f));
    DrawTextureQuad(_textTexture, _textQuad, tx, ty);
    if (_hover > 0.0f && _textTexture) {
        device.SetBlendMode(BlendMode::Add);
        Render::PushAlphaMultiplier(
            std::clamp(0.3f * std::sin(_phase) + 0.7f * _hover, 0.0f, 1.0f));
        // The caption's texture is still bound.
        DrawQuad(_textQuad, tx, ty);
        Render::PopColor();
        device.SetBlendMode(BlendMode::Normal);
    }
    Render::PushAlphaMultiplier(pressed);
    DrawTextureQuad(_shadowTextTexture, _shadowTextQuad, tx, ty);
    Render::PopColor();
    device.PopMatrix();

    // The ball shadow last, cross-faded from released to pressed.
    device.PushMatrix();
    device.Translate(ballCentre);
    if (_rotate) {
        device.Rotate(math::Vector3(0.0f, 0.0f, 1.0f), _angle);
    }
    Render::PushAlphaMultiplier(1.0f - pressed);
    DrawTextureQuad(_shadowNormalTexture, _shadowNormalQuad, -r, -r);
    Render::PopColor();
    Render::PushAlphaMultiplier(pressed);
    DrawTextureQuad(_shadowPressedTexture, _shadowPressedQuad, -r, -r);
    Render::PopColor();
    device.PopMatrix();
}

void RoundButton::AcceptMessage(const Message& message) {
    if (message.is("Active")) {
        const bool active = message.getIntegerParam() > 0;
        const bool becomesActive = active && !_active;
        _active = active;
        if (!active) {
            // An inactive button is never over, also before the pointer moves again.
            _mouseOver = false;
        }
        if (becomesActive) {
            // The pointer's screen position, as it is.
            MouseMove(PointerPosition());
        }
    } else if (message.is("BlendFactor")) {
        _blendFactor = static_cast<float>(message.getIntegerParam()) / 255.0f;
    }
}

}  // namespace GUI
