// GUI::Slideshow: the stock widget "Slideshow". Slides, each a picture and a text,
// shown one at a time at the widget's position; a change to the next slide is a
// cross-fade of "changeTime" seconds that starts after "timeout" seconds, on
// "Show" with "Next", or towards a slide chosen by number ("Show" with the index).
// A non-looping show ends on its last slide and posts "Finished" once; a press on
// any other slide posts "Pressed". Presses are counted without a hit test and are
// never taken.
//
// A slide's timeout counts from the start of its own fade-in. An index outside the
// slides (a "Show" number out of range) is never read: such a slide draws nothing.
//
// Main thread only. Depends on Widget, textures, the text resource, the resource
// registry, the colour stack, the model-view stack and the message manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"
#include "Render/Text.h"
#include "Utils/IPoint.h"

namespace Render {
class Texture;
}

namespace GUI {

class Slideshow : public Widget {
public:
    class Slide {
    public:
        // Empty ids leave the slide without picture or without text; an id the
        // registry does not hold is reported there and counts as absent.
        Slide(const std::string& textureId, const std::string& textId, bool mirror);

        // Alpha a >= 0: the whole slide faded by a. Alpha a < 0: the picture in the
        // current colour and the text faded by -a (the outgoing slide of a change).
        void Draw(const IPoint& p, float alpha) const;

        Render::Texture* GetTexture() const { return _texture; }
        Render::Text* GetText() const { return _text.get(); }
        int GetTextureWidth() const { return _textureWidth; }

    private:
        void DrawPicture(const IPoint& p) const;

        // Not counted: the resource registry owns textures.
        Render::Texture* _texture;
        Render::Text::HardPtr _text;
        bool _mirror;
        int32_t _textureWidth;
    };

    // Reads the base element, "loop", "timeout", "changeTime", "mirror" and the
    // "slide" children ("textureId", "textId").
    Slideshow(const std::string& name, rapidxml::xml_node<char>* elem);
    ~Slideshow() override;

    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    // Posts "Finished" unless it has been posted since the last numbered "Show".
    void Finish();

    const std::vector<Slide>& GetSlides() const { return _slides; }
    int GetCurrent() const { return _current; }
    int GetNext() const { return _next; }
    bool IsChanging() const { return _changing; }
    bool IsFinished() const { return _finished; }
    float GetTime() const { return _time; }
    float GetTimeout() const { return _timeout; }
    float GetChangeTime() const { return _changeTime; }
    bool IsLooping() const { return _loop; }

private:
    bool HasSlide(int index) const {
        return index >= 0 && index < static_cast<int>(_slides.size());
    }
    // The index after the current one, wrapping to the first slide.
    int FollowingSlide() const;
    // The share of the change done, 0 to 1; a change time of 0 or less is done.
    float ChangeProgress() const;

    std::vector<Slide> _slides;
    // Seconds; 0 or less: slides never change on their own.
    float _timeout;
    // Seconds since the current change started (or since the show started).
    float _time;
    float _changeTime;
    bool _loop;
    bool _changing;
    bool _finished;
    bool _mirror;
    int32_t _current;
    int32_t _next;
};

}  // namespace GUI
