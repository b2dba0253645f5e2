// The slideshow: its slides, the change timing, the messages and the cross-fade.
#include "GUI/Slideshow.h"

#include <algorithm>

#include "Core/MessageManager.h"
#include "Core/ResourceManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/FPoint.h"
#include "Utils/Vector3.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

Slideshow::Slide::Slide(const std::string& textureId, const std::string& textId, bool mirror)
    : _texture(NULL), _mirror(mirror), _textureWidth(0) {
    ResourceManager& resources = ResourceManager::Instance();
    if (!textureId.empty()) {
        // An unknown id is reported by the registry and leaves no picture.
        _texture = resources.Get<Render::Texture>(textureId);
        if (_texture) {
            _textureWidth = _texture->GetWidth();
        }
    }
    if (!textId.empty()) {
        _text = resources.Get<Render::Text>(textId);
    }
}

void Slideshow::Slide::DrawPicture(const IPoint& p) const {
    if (!_texture) {
        return;
    }
    if (!_mirror) {
        _texture->Draw(p);
        return;
    }
    // Flipped about the picture's own middle: drawn at -x in a frame scaled by -1
    // and moved left by the picture's width, it covers the unmirrored rectangle.
    Render::MatrixScope scope(MatrixMode::ModelView);
    Render::device->Scale(-1.0f, 1.0f, 1.0f);
    Render::device->Translate(math::Vector3(static_cast<float>(-_textureWidth), 0.0f, 0.0f));
    // At -x, negated as a float: -x of int may not be an int.
    const float x = -static_cast<float>(p.x);
    const float y = static_cast<float>(p.y);
    _texture->DrawRect(FRect(x, x + static_cast<float>(_texture->GetWidth()), y,
                             y + static_cast<float>(_texture->GetHeight())),
                       FRect(0.0f, 1.0f, 0.0f, 1.0f));
}

// The sign of alpha picks the part that fades. If it is negative, the picture is drawn before the
// multiplier is pushed, so only the text fades, by -alpha. If it is positive, both the picture and
// the text are multiplied. The single PopColor undoes the multiplier pushed in either branch.
void Slideshow::Slide::Draw(const IPoint& p, float alpha) const {
    if (alpha < 0.0f) {
        DrawPicture(p);
        Render::PushAlphaMultiplier(-alpha);
    } else {
        Render::PushAlphaMultiplier(alpha);
        DrawPicture(p);
    }
    if (_text) {
        _text->Draw(FPoint(static_cast<float>(p.x), static_cast<float>(p.y)));
    }
    Render::PopColor();
}

// _current of -1 with _changing set is the empty state, and it is kept when no slide is read. Draw
// shows nothing for index -1, and Update returns at once.
Slideshow::Slideshow(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _timeout(0.0f),
      _time(0.0f),
      _changeTime(1.0f),
      _loop(false),
      _changing(true),
      _finished(false),
      _mirror(false),
      _current(-1),
      _next(-1) {
    if (elem == NULL) {
        return;
    }
    std::string text;
    if (Xml::TryGetAttribute(elem, "loop", text)) {
        _loop = utils::ParseBool(text.c_str());
    }
    // A timeout of 0 (the default) or less never advances by itself, because Update only counts it
    // when it is above 0.
    if (Xml::TryGetAttribute(elem, "timeout", text)) {
        _timeout = utils::ParseFloat(text.c_str());
    }
    Xml::TryGetAttributeFloat(elem, "changeTime", _changeTime);
    utils::ReadBoolAttribute(elem, "mirror", _mirror);
    for (rapidxml::xml_node<char>* slide = elem->first_node("slide"); slide != NULL;
         slide = slide->next_sibling("slide")) {
        std::string textureId;
        std::string textId;
        Xml::TryGetAttribute(slide, "textureId", textureId);
        Xml::TryGetAttribute(slide, "textId", textId);
        _slides.emplace_back(textureId, textId, _mirror);
    }
    // With at least one slide, the show opens on slide 0 at once, without a fade.
    if (!_slides.empty()) {
        _current = 0;
        _changing = false;
    }
}

Slideshow::~Slideshow() {
    _slides.clear();
    DestroyMembers();
}

// Wraps to 0 past the last slide. With 3 slides, 2 gives 0. From the empty state, -1 gives 0.
int Slideshow::FollowingSlide() const {
    const int following = _current + 1;
    return following >= static_cast<int>(_slides.size()) ? 0 : following;
}

// Rises from 0 to 1 over the change and stays at 1. With _changeTime 2, a _time of 0.5 gives 0.25,
// and a _time of 3 gives 1.
float Slideshow::ChangeProgress() const {
    // A change time of 0 (or less) makes the change instant rather than 0 / 0.
    if (!(_changeTime > 0.0f)) {
        return 1.0f;
    }
    return std::min(_time, _changeTime) / _changeTime;
}

// The message is sent at most once, until a "Show" with an index clears _finished.
void Slideshow::Finish() {
    if (_finished) {
        return;
    }
    Core::GlobalMessageManager().putMessage(Message(name, "Finished"));
    _finished = true;
}

// Only a press on the last slide of a show that does not loop finishes it. Every other press is
// reported as "Pressed".
bool Slideshow::MouseDown(const IPoint&) {
    // Every press that reaches the show counts; none is taken.
    if (_loop || _current + 1 != static_cast<int>(_slides.size())) {
        Core::GlobalMessageManager().putMessage(Message(name, "Pressed"));
    } else {
        Finish();
    }
    return false;
}

void Slideshow::AcceptMessage(const Message& message) {
    if (!message.is("Show")) {
        return;
    }
    // "Next" is ignored during a change. On the last slide without loop it finishes the show
    // instead of changing.
    if (message.getData() == "Next") {
        if (_changing) {
            return;
        }
        if (!_loop && _current == static_cast<int>(_slides.size()) - 1) {
            Finish();
            return;
        }
        _changing = true;
        _next = FollowingSlide();
        _time = 0.0f;
        return;
    }
    // Any other data is read as a slide index. The change starts even in the middle of a running
    // change, and it lets Finish report again.
    _next = utils::ParseInt(message.getData().c_str());
    _changing = true;
    _finished = false;
    _time = 0.0f;
}

void Slideshow::Update(float dt) {
    if (_slides.empty()) {
        return;
    }
    _time += dt;
    const int count = static_cast<int>(_slides.size());
    if (!_changing) {
        // Finish is reached again on every later frame, but its flag keeps it to one message.
        if (_timeout > 0.0f && _time >= _timeout) {
            if (_loop || _current < count - 1) {
                _time = 0.0f;
                _changing = true;
                _next = FollowingSlide();
            } else {
                Finish();
            }
        }
        return;
    }
    if (_time >= _changeTime) {
        _changing = false;
        // The time runs on: the new slide's timeout counts from its fade-in.
        _current = _next < count ? _next : 0;
    }
}

void Slideshow::Draw() {
    const float f = ChangeProgress();
    // A "Show" with the index of the current slide changes nothing on screen: the slide is drawn
    // at full opacity.
    const bool fading = _changing && _next != _current;
    if (HasSlide(_current)) {
        // The outgoing slide gets f - 1. At f = 0.25 that is -0.75: its picture stays whole under
        // the incoming one, and its text is drawn at 0.75 opacity.
        _slides[static_cast<size_t>(_current)].Draw(position, fading ? f - 1.0f : 1.0f);
    }
    if (fading && HasSlide(_next)) {
        // The incoming slide is drawn over the outgoing one at opacity f.
        _slides[static_cast<size_t>(_next)].Draw(position, f);
    }
}

}  // namespace GUI
