// The game widget.
#include "FizzorsWidget.h"

#include <algorithm>

#include "Core/InputState.h"
#include "Core/ResourceManager.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "SpriteDrawing.h"
#include "Utils/Xml.h"

GUI::Widget* FizzorsWidget::Create(rapidxml::xml_node<char>* element) {
    std::string name;
    Xml::TryGetAttribute(element, "name", name);
    return new FizzorsWidget(name);
}

FizzorsWidget::FizzorsWidget(const std::string& name)
    : GUI::Widget(name), _background(nullptr), _sprite(nullptr) {
    ResourceManager& resources = ResourceManager::Instance();
    _background = resources.Get<Render::Texture>("Background");
    _sprite = resources.Get<Render::Texture>("Fizzor");
    // A missing sprite has been reported; the game then runs with points for targets.
    const int side = _sprite ? std::max(_sprite->GetWidth(), _sprite->GetHeight()) : 0;
    const IRect field(0, 0, Render::device->GetWidth(), Render::device->GetHeight());
    _game = std::make_unique<FizzorsGame>(field, side, "input.txt");
}

bool FizzorsWidget::MouseDown(const IPoint& point) {
    const InputState& input = InputState::Instance();
    _game->Press(FPoint(point), input.IsLeftButtonDown(), input.IsRightButtonDown());
    return false;
}

void FizzorsWidget::Update(float dt) {
    _game->Update(dt);
}

void FizzorsWidget::Draw() {
    if (_background) {
        _background->Draw(FPoint(0.0f, 0.0f), 0);
    }
    if (!_game->GameOver() && _sprite) {
        for (const auto& blast : _game->Blasts()) {
            if (!blast->IsExploded()) {
                DrawSprite(*_sprite, blast->GetPosition(), blast->GetScale(), blast->GetColor());
            }
        }
        for (const auto& target : _game->Targets()) {
            if (!target->IsHit()) {
                DrawSprite(*_sprite, target->GetPosition(), target->GetScale(), target->GetColor());
            }
        }
    }
    if (_game->GameOver()) {
        // The end-of-game panel darkens the whole field.
        Render::device->EnableTexturing(false);
        Render::PushColor(Color(0, 0, 0, 100));
        Render::DrawQuadUV(0, 0, Render::device->GetWidth(), Render::device->GetHeight(), 0.0f,
                           1.0f, 0.0f, 1.0f);
        Render::PopColor();
        Render::device->EnableTexturing(true);
    }
}
