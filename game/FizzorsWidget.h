// The game as a widget: a layer holds it through the element "FizzorsWidget". It
// feeds the game's rules with presses and time steps and draws the field, the
// blasts, the targets and the score. Depends on the widget base, the game's rules,
// the resource registry (textures "Background" and "Fizzor"), the effect
// "Background", the text styles "BauhausCTT-Regular", the render device and the
// input state.
#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "FizzorsGame.h"
#include "GUI/Widget.h"
#include "Particles/EffectsContainer.h"

namespace Render {
class Texture;
}

class FizzorsWidget : public GUI::Widget {
public:
    // The creator filed under "FizzorsWidget": a widget named after the element.
    static GUI::Widget* Create(rapidxml::xml_node<char>* element);

    explicit FizzorsWidget(const std::string& name);

    // Decides by the input state's buttons; never takes the press.
    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;

    FizzorsGame& Game() { return *_game; }

private:
    // Hits so far and the score, in the style "BauhausCTT-Regular".
    void DrawHud();
    // The darkened field with the total score and how to restart.
    void DrawGameOver();

    // Held by the resource registry.
    Render::Texture* _background;
    Render::Texture* _sprite;
    std::unique_ptr<FizzorsGame> _game;
    // The widget's own effect, "Background".
    EffectsContainer _effects;
};
