// The slider: its element, presses on the manipulator and the track, the drag, the
// release, the hover pictures, drawing, and "SetPos" and "GetPos".
#include "GUI/Slider.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Core/MessageManager.h"
#include "Core/ResourceManager.h"
#include "GUI/GeometryAttributes.h"
#include "MM/AudioManager.h"
#include "Render/Texture.h"
#include "Utils/FRect.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

// Converts a float to int32 by truncating towards zero, e.g. 99.9 gives 99 and -0.5 gives 0. NaN
// gives 0, and values past either end of int32 give that end instead of an out-of-range cast.
int32_t SliderTruncated(float value) {
    // NaN is the only value that compares unequal to itself.
    if (!(value == value)) {
        return 0;
    }
    // 2147483648.0f is 2^31. int32's maximum is not exact in float and rounds up to 2^31, so this
    // is the first float that is too large.
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    // -2^31 is exact in float and equals int32's minimum, so it falls through to the cast.
    if (value < -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// The size along the track's axis of a texture.
int32_t SliderAxisSize(Render::Texture* texture, bool vertical) {
    // The texture must not be null; ReadState calls this only after a lookup succeeded.
    return vertical ? texture->GetHeight() : texture->GetWidth();
}

}  // namespace

// Child elements are handled in document order, so their order decides the lengths. With a
// 200-pixel inactive texture, "state" then limits 10..150 gives _length 140 and _fillLength 200.
// Limits first gives 140 for both.
Slider::Slider(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _vertical(false),
      _pos(0),
      _dragStartPos(0),
      _length(0),
      _fillLength(0),
      _min(0),
      _max(0),
      _active(NULL),
      _inactive(NULL),
      _manipulator(NULL),
      _manipulatorActive(NULL),
      _manipulatorPressed(NULL),
      _manipulatorShadow(NULL),
      _manipulatorRect(0, 0, 0, 0),
      _trackClicked(false) {
    _freeze = true;
    if (elem == NULL) {
        return;
    }
    utils::ReadBoolAttribute(elem, "vertical", _vertical);
    // The order matters: "state" measures the track only while no limits are set.
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != NULL;
         child = child->next_sibling()) {
        // Skips comments, text and other non-element nodes between the children.
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "manipulatorOffset") {
            // The point is the first node inside; an empty element gives (0, 0).
            rapidxml::xml_node<char>* point = child->first_node();
            _manipulatorOffset = point ? ReadPoint(point, name) : IPoint(0, 0);
        } else if (childName == "state") {
            ReadState(child);
        } else if (childName == "limitOffsets") {
            ReadLimits(child);
        } else if (childName == "samples") {
            Xml::TryGetAttribute(child, "mouseDown", _mouseDownSample);
            Xml::TryGetAttribute(child, "mouseUp", _mouseUpSample);
        }
    }
}

Slider::~Slider() {
    _changer.reset();
    _mouseDownSample.clear();
    _mouseUpSample.clear();
    DestroyMembers();
}

void Slider::ReadState(rapidxml::xml_node<char>* state) {
    ResourceManager& resources = ResourceManager::Instance();
    // An id the registry lacks is reported by Get and leaves its picture out.
    auto read = [&](const char* attribute, Render::Texture*& texture) {
        std::string id;
        if (!Xml::TryGetAttribute(state, attribute, id)) {
            return false;
        }
        texture = resources.Get<Render::Texture>(id);
        return texture != NULL;
    };
    if (read("inactive", _inactive)) {
        if (_min == 0 && _max == 0) {
            _length = SliderAxisSize(_inactive, _vertical);
        }
        // The fill length takes whatever _length holds at this moment, so later limits do not
        // change it.
        _fillLength = _length;
    }
    read("active", _active);
    if (read("manipulator", _manipulator)) {
        // The manipulator's size is used both for its hit area and for the track's thickness.
        _manipulatorRect = IRect(0, 0, _manipulator->GetWidth(), _manipulator->GetHeight());
        // The changer starts on the plain manipulator; hover and press pictures are later swapped
        // through it.
        _changer.reset(new SmoothTextureChanger(_manipulator));
    }
    read("manipulator_active", _manipulatorActive);
    read("manipulator_pressed", _manipulatorPressed);
    read("manipulator_shadow", _manipulatorShadow);
}

void Slider::ReadLimits(rapidxml::xml_node<char>* limits) {
    ReadCoordinate(limits, "min", name, _min);
    int max = 0;
    if (ReadCoordinate(limits, "max", name, max)) {
        _max = max;
        // The track length is the distance between the limits, e.g. min 10 and max 150 give 140,
        // saturated to int.
        _length = SaturatedInt(int64_t(_max) - _min);
    }
}

// The widget position moved by the manipulator offset, each coordinate saturated to int; all track
// geometry is measured from here.
IPoint Slider::TrackOrigin() const {
    return IPoint(SaturatedInt(int64_t(position.x) + _manipulatorOffset.x),
                  SaturatedInt(int64_t(position.y) + _manipulatorOffset.y));
}

// Positions count from _min along the axis. With origin (100, 50), min 10 and pos 30, a horizontal
// slider puts the manipulator at (140, 50).
IPoint Slider::ManipulatorPoint(int32_t pos) const {
    const IPoint o = TrackOrigin();
    const int32_t along = SaturatedInt(int64_t(pos) + _min);
    return _vertical ? IPoint(o.x, SaturatedInt(int64_t(o.y) + along))
                     : IPoint(SaturatedInt(int64_t(o.x) + along), o.y);
}

IRect Slider::ManipulatorRect() const {
    return IRect(ManipulatorPoint(_pos), _manipulatorRect.width, _manipulatorRect.height);
}

IRect Slider::TrackRect() const {
    const IPoint o = TrackOrigin();
    const int32_t cross = _manipulatorRect.height;
    // The cross size is the manipulator texture's height in either orientation.
    return _vertical ? IRect(o.x, SaturatedInt(int64_t(o.y) + _min), cross, _length)
                     : IRect(SaturatedInt(int64_t(o.x) + _min), o.y, _length, cross);
}

// Truncates, unlike GetPos. Pos 2 of length 3 gives 66 here and 67 there.
int Slider::GetPercent() const {
    if (_length == 0) {
        return 0;
    }
    return SliderTruncated(static_cast<float>(_pos) / static_cast<float>(_length) * 100.0f);
}

void Slider::PostValue(const std::string& data) const {
    Core::GlobalMessageManager().putMessage(Message(name, data, GetPercent()));
}

void Slider::PlaySample(const std::string& sample) const {
    if (!sample.empty()) {
        MM::AudioManager::Instance().PlaySample(sample, false, 1.0f, 1.0f);
    }
}

bool Slider::MouseDown(const IPoint& point) {
    // A second press while one is held cancels the drag and is not taken.
    if (!_visible || _pressed) {
        _trackClicked = false;
        _pressed = false;
        return false;
    }
    // The manipulator is tested before the track, so a press on it starts a drag instead of a
    // jump.
    if (ManipulatorRect().Contains(point)) {
        _pressed = true;
        _dragStartMouse = point;
        _dragStartPos = _pos;
        if (_changer && _manipulatorPressed) {
            _changer->ChangeTo(_manipulatorPressed);
        }
    } else if (TrackRect().Contains(point)) {
        const IPoint o = TrackOrigin();
        const int64_t along = _vertical ? int64_t(point.y) - o.y : int64_t(point.x) - o.x;
        // The pressed point becomes the manipulator's leading edge. With origin x 100 and min 10,
        // a press at x 160 gives pos 50.
        _pos = SaturatedInt(along - _min);
        PostValue("");
        _trackClicked = true;
    } else {
        _trackClicked = false;
        _pressed = false;
        return false;
    }
    PlaySample(_mouseDownSample);
    return true;
}

void Slider::MouseMove(const IPoint& point) {
    if (_pressed) {
        const int64_t moved =
            _vertical ? int64_t(point.y) - _dragStartMouse.y : int64_t(point.x) - _dragStartMouse.x;
        int64_t pos = int64_t(_dragStartPos) + moved;
        // Clamped to 0.._length. The lower bound is applied last, so a negative _length gives 0.
        // With a start of 20, a move of +200 and a length of 140, the result is 140.
        if (pos >= _length) {
            pos = _length;
        }
        if (pos <= 0) {
            pos = 0;
        }
        _pos = SaturatedInt(pos);
        // Posts on every move while dragging, even when the value is unchanged.
        PostValue("");
        return;
    }
    Render::Texture* wanted = ManipulatorRect().Contains(point) ? _manipulatorActive : _manipulator;
    // Changes the picture only when the wanted one exists and differs from the current one, so
    // repeated moves do not restart the transition.
    if (_changer && wanted && wanted != _changer->GetCurrentItem().texture) {
        _changer->ChangeTo(wanted);
    }
}

void Slider::MouseUp(const IPoint& point) {
    // The release sound plays after either a drag or a track press, but only a drag ends with an
    // "up" message.
    if (_pressed || _trackClicked) {
        PlaySample(_mouseUpSample);
    }
    _trackClicked = false;
    if (!_pressed) {
        return;
    }
    _pressed = false;
    PostValue("up");
    if (_changer) {
        Render::Texture* picture =
            ManipulatorRect().Contains(point) ? _manipulatorActive : _manipulator;
        if (picture) {
            _changer->ChangeTo(picture);
        }
    }
}

// Draws the leading su by sv share of the texture, shrinking the screen rectangle and the UVs
// together. A 200-pixel width with su 0.5 shows 100 pixels of the UVs 0 to 0.5.
void Slider::DrawPart(Render::Texture* texture, const IPoint& point, float su, float sv) {
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    texture->DrawRect(FRect(x, x + static_cast<float>(texture->GetWidth()) * su, y,
                            y + static_cast<float>(texture->GetHeight()) * sv),
                      FRect(0.0f, su, 0.0f, sv));
}

void Slider::Draw() {
    if (_inactive) {
        _inactive->Draw(position);
    }
    // A value set beyond the track is kept, but drawn at its end, and the fill never
    // reaches beyond its texture.
    const int32_t shown = std::clamp<int32_t>(_pos, 0, std::max<int32_t>(_length, 0));
    if (_active && _fillLength != 0) {
        // With min 10, shown 70 and a fill length of 200, the share is 0.4, so 80 pixels are
        // filled.
        const float share =
            std::clamp(static_cast<float>(int64_t(shown) + _min) / static_cast<float>(_fillLength),
                       0.0f, 1.0f);
        if (_vertical) {
            DrawPart(_active, position, 1.0f, share);
        } else {
            DrawPart(_active, position, share, 1.0f);
        }
    }
    const IPoint manipulator = ManipulatorPoint(shown);
    if (_manipulatorShadow) {
        _manipulatorShadow->Draw(manipulator);
    }
    if (_changer) {
        _changer->Draw(manipulator);
    }
}

// Advances the manipulator's picture transition; without this call a change never completes.
void Slider::Update(float dt) {
    if (_changer) {
        _changer->Update(dt);
    }
}

void Slider::AcceptMessage(const Message& message) {
    if (!message.is("SetPos")) {
        return;
    }
    const float percent = static_cast<float>(utils::ParseInt(message.getData().c_str()));
    // A percent of _length, truncated and not clamped, and no message is posted. On a 140-pixel
    // track "50" gives 70, and "150" gives 210, which Draw shows at the end.
    _pos = SliderTruncated(static_cast<float>(_length) * percent / 100.0f);
}

Message Slider::QueryState(const Message& message) {
    if (!message.is("GetPos")) {
        // Other queries get an empty message.
        return Message();
    }
    int percent = 0;
    if (_length != 0) {
        // Adding 0.5 before truncating rounds halves up for non-negative values.
        percent =
            SliderTruncated(static_cast<float>(_pos) / static_cast<float>(_length) * 100.0f + 0.5f);
    }
    return Message(name, utils::ToString<int>(percent));
}

}  // namespace GUI
