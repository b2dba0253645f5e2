// The video widget: its element, its messages, drawing the player's texture and the
// announcement of the end.
#include "GUI/VideoWidget.h"

#include <cstring>
#include <exception>
#include <vector>

#include "Core/Log.h"
#include "Core/MessageManager.h"
#include "GUI/GeometryAttributes.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/Texture.h"
#include "Utils/FRect.h"
#include "Utils/Str.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"
#include "Video/MMPlayer.h"

namespace GUI {

// The base is built without the element, so only the "file" and "rectangle" children and the
// "loop" and "vsync" attributes shape the widget.
VideoWidget::VideoWidget(const std::string& name, rapidxml::xml_node<char>* elem) : Widget(name) {
    _freeze = true;
    // Because the widget is static, Widget::MouseDown never lets it take a press; because it is
    // frozen, it is never dragged.
    _static = true;
    if (elem != nullptr) {
        for (rapidxml::xml_node<char>* child = elem->first_node(); child != nullptr;
             child = child->next_sibling()) {
            if (std::strcmp(child->name(), "file") == 0) {
                _fileName = Xml::GetStringAttributeOr(child, "path", "");
            } else if (std::strcmp(child->name(), "rectangle") == 0) {
                setClientRect(ReadRect(child, name));
            }
        }
        _loop = Xml::GetBoolAttributeOr(elem, "loop", false);
        _vsync = Xml::GetBoolAttributeOr(elem, "vsync", false);
    }
    if (!_fileName.empty()) {
        // With no file, no player exists until a "SetFileName" message names one.
        MakePlayer();
    }
}

VideoWidget::~VideoWidget() {
    // The player is released before the base clears the widget's name and children.
    _player.reset();
    DestroyMembers();
}

void VideoWidget::MakePlayer() {
    // The old player closes first: it gives vertical sync back before the new one
    // looks whether to switch it on.
    _player.reset();
    // Cleared so that the new player's end is announced again.
    _finishAnnounced = false;
    try {
        _player.reset(new MMPlayer(_fileName, _loop, _vsync, false));
    } catch (const std::exception& e) {
        // On failure the player stays null, so Draw and Update do nothing.
        WriteError("VideoWidget " + name + ": cannot play " + _fileName + ": " + e.what());
    }
}

void VideoWidget::Draw() {
    if (!_player) {
        return;
    }
    Render::Texture* texture = _player->GetTexture();
    if (texture == nullptr) {
        return;
    }
    const BlendMode blend = Render::device->GetBlendMode();
    // A fully opaque colour lets the frame be drawn without blending; the former blend mode is
    // restored afterwards.
    const bool opaque = Render::device->GetCurrentColor().alpha == 255;
    if (opaque) {
        Render::device->SetBlendMode(BlendMode::Disable);
    }
    const float x = static_cast<float>(clientRect.x);
    const float y = static_cast<float>(clientRect.y);
    // The whole frame, with texture coordinates 0 to 1, is stretched over the client rectangle.
    texture->DrawRect(FRect(x, x + clientRect.width, y, y + clientRect.height),
                      FRect(0.0f, 1.0f, 0.0f, 1.0f));
    if (opaque) {
        Render::device->SetBlendMode(blend);
    }
}

void VideoWidget::Update(float dt) {
    if (!_player) {
        return;
    }
    _player->Update(dt);
    // Announced once until MakePlayer runs again, even while the player stays finished.
    if (!_finishAnnounced && _player->IsFinished()) {
        _finishAnnounced = true;
        Core::GlobalMessageManager().putMessage(Message("VideoWidgetStopped", name));
    }
}

void VideoWidget::SetPosition(const std::string& data) {
    // "x;y" moves the widget and keeps its size; "x;y;w;h" sets the whole rectangle; any other
    // count of fields is ignored. For example, "10;20" places the origin at (10, 20).
    const std::vector<std::string> parts = Str::Split(data, ';');
    if (parts.size() == 2) {
        // Script text: held within the range of layer files, as the Lua setters hold.
        const IPoint origin =
            HeldPoint(IPoint(utils::ParseInt(parts[0].c_str()), utils::ParseInt(parts[1].c_str())));
        position = origin;
        clientRect.x = origin.x;
        clientRect.y = origin.y;
    } else if (parts.size() == 4) {
        setClientRect(
            HeldRect(IRect(utils::ParseInt(parts[0].c_str()), utils::ParseInt(parts[1].c_str()),
                           utils::ParseInt(parts[2].c_str()), utils::ParseInt(parts[3].c_str()))));
    }
}

void VideoWidget::AcceptMessage(const Message& message) {
    if (message.is("Pause")) {
        if (_player) {
            _player->SetPaused(true);
        }
    } else if (message.is("Continue")) {
        if (_player) {
            _player->SetPaused(false);
        }
    } else if (message.is("Play")) {
        if (_player) {
            // Play always starts from the beginning, unpaused.
            _player->Rewind();
            _player->SetPaused(false);
        }
    } else if (message.is("SetPosition")) {
        SetPosition(message.getData());
    } else if (message.is("SetFileName")) {
        _fileName = message.getData();
        // An empty name keeps the current player.
        if (!_fileName.empty()) {
            MakePlayer();
        }
    } else if (message.is("Clear")) {
        // After Clear, Draw and Update do nothing and Play is ignored until a new file is set.
        _player.reset();
    }
}

}  // namespace GUI
