// GUI::Slider: the stock widget "Slider", a horizontal or vertical track with a
// draggable manipulator. The track is a background texture with a fill texture drawn
// up to the manipulator, whose picture cross-fades between normal, hover and pressed.
// Dragging the manipulator or clicking the track moves it and posts the value in
// percent as the integer parameter of a message from the slider; the release after
// a drag posts "up". "SetPos" sets the value (percent, unclamped, nothing posted) and
// "GetPos" answers it rounded to the nearest percent. Optional sounds play on press
// and release.
//
// Positions along the track run from 0 to the track length. A slider of length 0
// has no value to speak of: it stays at 0 and answers and posts 0. A value set out of
// range is kept, but drawn held to the track.
// Main thread only. Depends on Widget, textures, the resource registry, the smooth
// texture changer, the message queue and sound samples.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"
#include "SmoothTextureChanger.h"

namespace GUI {

class Slider : public Widget {
public:
    // Reads the base element, then "vertical" and the children "manipulatorOffset",
    // "state", "limitOffsets" and "samples" in document order.
    Slider(const std::string& name, rapidxml::xml_node<char>* elem);
    ~Slider() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    // "SetPos": the data in percent of the track length.
    void AcceptMessage(const Message& message) override;
    // "GetPos": the value in whole percent as the answer's data.
    Message QueryState(const Message& message) override;

    // The texture's lower-left part: the fractions su of its width and sv of its
    // height, drawn at the point.
    static void DrawPart(Render::Texture* texture, const IPoint& point, float su, float sv);

    // The value in percent, truncated, as posted.
    int GetPercent() const;
    int32_t GetPos() const { return _pos; }
    int32_t GetLength() const { return _length; }
    int32_t GetFillLength() const { return _fillLength; }
    int32_t GetMin() const { return _min; }
    int32_t GetMax() const { return _max; }
    bool IsVertical() const { return _vertical; }
    bool IsTrackClicked() const { return _trackClicked; }
    const IPoint& GetManipulatorOffset() const { return _manipulatorOffset; }
    const IRect& GetManipulatorSize() const { return _manipulatorRect; }
    const SmoothTextureChanger* GetChanger() const { return _changer.get(); }
    // Where the track starts: position + manipulator offset.
    IPoint TrackOrigin() const;
    IRect ManipulatorRect() const;
    IRect TrackRect() const;

private:
    void ReadState(rapidxml::xml_node<char>* state);
    void ReadLimits(rapidxml::xml_node<char>* limits);
    // The manipulator's corner for a distance along the track.
    IPoint ManipulatorPoint(int32_t pos) const;
    void PostValue(const std::string& data) const;
    void PlaySample(const std::string& sample) const;

    bool _vertical;
    // The manipulator's distance from the start of the track.
    int32_t _pos;
    int32_t _dragStartPos;
    // The value range of _pos is 0 to _length.
    int32_t _length;
    // What the fill texture is measured against.
    int32_t _fillLength;
    // Where the track starts and ends along the axis, from the track origin.
    int32_t _min;
    int32_t _max;
    // The track origin relative to position.
    IPoint _manipulatorOffset;
    // Not counted: the resource registry owns textures.
    Render::Texture* _active;
    Render::Texture* _inactive;
    Render::Texture* _manipulator;
    Render::Texture* _manipulatorActive;
    Render::Texture* _manipulatorPressed;
    Render::Texture* _manipulatorShadow;
    // Made with the manipulator texture; none without one.
    std::unique_ptr<SmoothTextureChanger> _changer;
    // (0, 0, manipulator width, manipulator height).
    IRect _manipulatorRect;
    std::string _mouseDownSample;
    std::string _mouseUpSample;
    // The last press was on the track, not on the manipulator.
    bool _trackClicked;
};

}  // namespace GUI
