// GUI::RoundButton: the stock widget "RoundButton", an animated round button. A ball
// image (with an optional second ball image revealed by a blend factor, and particle
// effects at its centre) on an optional board, with a caption image, a caption shadow
// and a ball shadow. The pointer is over the button only inside the ball's circle.
// Hovering makes the caption glow and swell; a press sinks ball, caption and shadows
// by the press offset with an eased motion and cross-fades the ball shadow to its
// pressed image; a release over the button springs it back and sends "press".
//
// The base's XML is not read: the element gives its own "position". Textures the
// registry lacks are reported and left out (their quads are not drawn); without a
// "core" ball the button has no circle and is never over or hit.
// Main thread only. Depends on Widget, textures, the resource registry, the pointer
// state (right button, pointer position), the message queue, sound samples, the effects
// container and the render device's matrix stack and blend mode.
#pragma once

#include <cstdint>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"
#include "Particles/EffectsContainer.h"
#include "Particles/ParticleEffect.h"
#include "Utils/FPoint.h"

namespace GUI {

// An image ready to draw as one quad: the texture's drawn size and the texture
// coordinates of the whole image (a texture stored larger than its image draws only
// the image).
struct TextureQuad {
    float width = 0.0f;
    float height = 0.0f;
    float uStart = 0.0f;
    float uEnd = 0.0f;
    float vStart = 0.0f;
    float vEnd = 0.0f;
};

class RoundButton : public Widget {
public:
    // Builds the base from the name alone, then reads "position", "textOffset",
    // "pressOffset", "visible", "active", "ball", every "shadow" and "board".
    RoundButton(const std::string& name, rapidxml::xml_node<char>* elem);
    ~RoundButton() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    // "Active" (integer parameter > 0) and "BlendFactor" (integer parameter / 255).
    void AcceptMessage(const Message& message) override;

    // The quad of the whole texture; an empty quad for a null texture.
    static void MakeQuad(TextureQuad& quad, Render::Texture* texture);
    // The quad at (x, y) of the model-view space, its size truncated to whole pixels,
    // with the texture bound beforehand.
    static void DrawQuad(const TextureQuad& quad, float x, float y);
    // The three-part press easing: quadratic in, linear, quadratic out.
    static float Ease(float v);

    int GetRadius() const { return _radius; }
    const IPoint& GetCentre() const { return _centre; }
    bool IsActive() const { return _active; }
    float GetPressProgress() const { return _pressProgress; }
    const FPoint& GetPressShift() const { return _pressShift; }
    uint8_t GetPressAlpha() const { return _pressAlpha; }
    float GetHover() const { return _hover; }
    float GetPhase() const { return _phase; }
    float GetAngle() const { return _angle; }
    bool IsRotated() const { return _rotate; }
    bool IsReleasing() const { return _releasing; }
    float GetBlendFactor() const { return _blendFactor; }
    // The caption's scale at this moment.
    float GetCaptionScale() const;
    const ParticleEffectPtr& GetMagicEffect() const { return _magicEffect; }
    const ParticleEffectPtr& GetActiveMagicEffect() const { return _activeMagicEffect; }
    const EffectsContainer& GetEffects() const { return _effects; }

private:
    void ReadBall(rapidxml::xml_node<char>* ball);
    void ReadShadow(rapidxml::xml_node<char>* shadow, bool& normalRead, bool& pressedRead);
    void ReadBoard(rapidxml::xml_node<char>* board);
    // A new effect of the container at the ball's centre, or null for an unknown name.
    ParticleEffectPtr StartEffect(const std::string& presetName);
    bool IsInBall(const IPoint& point) const;
    // Binds the texture and draws its quad; nothing without a texture.
    static void DrawTextureQuad(Render::Texture* texture, const TextureQuad& quad, float x,
                                float y);
    // A message from this button, without a target layer.
    void PostEvent(const char* data) const;

    IPoint _textOffset;
    IPoint _pressOffset;
    // Not counted: the resource registry owns textures.
    Render::Texture* _coreTexture;
    TextureQuad _coreQuad;
    Render::Texture* _shadowNormalTexture;
    Render::Texture* _shadowPressedTexture;
    Render::Texture* _textTexture;
    Render::Texture* _shadowTextTexture;
    Render::Texture* _boardTexture;
    IPoint _boardPosition;
    TextureQuad _shadowNormalQuad;
    TextureQuad _shadowPressedQuad;
    TextureQuad _textQuad;
    TextureQuad _shadowTextQuad;
    TextureQuad _boardQuad;
    // Half the ball's width, truncated.
    int _radius;
    // Fixed at construction: position + (radius, radius).
    IPoint _centre;
    bool _active;
    // 0 to 1 while pressed; runs on to 2 during the spring-back.
    float _pressProgress;
    // The press offset times the eased progress.
    FPoint _pressShift;
    uint8_t _pressAlpha;
    // Degrees.
    float _angle;
    bool _rotate;
    bool _releasing;
    // Radians: the caption's wobble and glow.
    float _phase;
    EffectsContainer _effects;
    ParticleEffectPtr _magicEffect;
    ParticleEffectPtr _activeMagicEffect;
    // 0 to 1.
    float _hover;
    Render::Texture* _core2Texture;
    TextureQuad _core2Quad;
    // The shown share of the second ball image.
    float _blendFactor;
};

}  // namespace GUI
