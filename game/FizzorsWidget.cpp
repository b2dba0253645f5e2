// The game widget.
#include "FizzorsWidget.h"

#include <algorithm>

#include "Core/InputState.h"
#include "Core/ResourceManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "SpriteDrawing.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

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
    // A missing preset has been reported; the field then runs without it.
    if (ParticleEffectPtr background = _effects.AddEffect("Background")) {
        background->SetPosition(FPoint(Render::device->GetWidth() * 0.5f, 0.0f));
    }
}

bool FizzorsWidget::MouseDown(const IPoint& point) {
    const InputState& input = InputState::Instance();
    _game->Press(FPoint(point), input.IsLeftButtonDown(), input.IsRightButtonDown());
    return false;
}

void FizzorsWidget::Update(float dt) {
    _game->Update(dt);
    _effects.Update(dt);
}

void FizzorsWidget::Draw() {
    if (_background) {
        // The background is opaque and covers the field: nothing beneath it shows,
        // so it is drawn without blending, which the rasterizer does at a fraction
        // of the cost.
        const BlendMode blend = Render::device->GetBlendMode();
        Render::device->SetBlendMode(BlendMode::Disable);
        _background->Draw(FPoint(0.0f, 0.0f), 0);
        Render::device->SetBlendMode(blend);
    }
    _effects.Draw();
    if (!_game->GameOver()) {
        // Targets lie above blasts.
        for (const auto& blast : _game->Blasts()) {
            blast->DrawEffects();
            if (!blast->IsExploded() && _sprite) {
                DrawSprite(*_sprite, blast->GetPosition(), blast->GetScale(), blast->GetColor());
            }
        }
        for (const auto& target : _game->Targets()) {
            target->DrawEffects();
            if (!target->IsHit()) {
                if (_sprite) {
                    DrawSprite(*_sprite, target->GetPosition(), target->GetScale(),
                               target->GetColor());
                }
            } else {
                // The points earned stand above and to the right of the target.
                Render::BindFont("BauhausCTT-Regular");
                Render::PrintStringF(target->GetPosition().x, target->GetPosition().y,
                                     "+" + utils::ToString<int64_t>(target->GetPoints()), 1.0f, 0,
                                     4);
            }
        }
    }
    DrawHud();
    if (_game->GameOver()) {
        DrawGameOver();
    }
}

void FizzorsWidget::DrawHud() {
    Render::BindFont("BauhausCTT-Regular");
    const int h = static_cast<int>(Render::GetFontHeight());
    const int top = Render::device->GetHeight() - 20;
    Render::PrintString(20, top - h,
                        "Fizzors: " + utils::ToString<unsigned>(_game->HitCount()) + "/" +
                            utils::ToString<int>(_game->CountPoints()),
                        1.0f, 0, 4);
    Render::PrintString(20, top - 2 * h, "Score: " + utils::ToString<int64_t>(_game->Score()), 1.0f,
                        0, 4);
}

void FizzorsWidget::DrawGameOver() {
    const int w = Render::device->GetWidth();
    const int hScreen = Render::device->GetHeight();
    // The panel darkens the whole field, the head-up display with it.
    Render::device->EnableTexturing(false);
    Render::PushColor(Color(0, 0, 0, 100));
    Render::DrawQuadUV(0, 0, w, hScreen, 0.0f, 1.0f, 0.0f, 1.0f);
    Render::PopColor();
    Render::device->EnableTexturing(true);

    Render::BindFont("BauhausCTT-Regular");
    const int h = static_cast<int>(Render::GetFontHeight());
    Render::PrintString(w / 2, hScreen / 2,
                        "Total Score: " + utils::ToString<int64_t>(_game->Score()), 1.0f, 2, 4);
    Render::PrintString(w / 2, hScreen / 2 - h, "Press right mouse button for restart ", 0.7f, 2,
                        4);
}
