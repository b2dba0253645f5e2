// GUI::VideoWidget: the widget type "VideoWidget", which shows one video stretched
// over its client rect. The element gives the file ("file" child, attribute
// "path"), the rectangle ("rectangle" child: "x", "y", "width", "height"), and the
// attributes "loop" and "vsync"; children are read in order, a later one of a name
// overriding an earlier one. None of the base widget's XML is read; the widget is
// frozen and static (no dragging, no presses).
//
// Messages, by publisher: "Pause", "Continue", "Play" (from the beginning),
// "SetPosition" ("x;y" moves, "x;y;w;h" also sizes; each number held within the
// range of layer files, HeldCoordinate), "SetFileName" (a new player for a
// non-empty path) and "Clear" (no player). When the video has finished the widget
// puts "VideoWidgetStopped" with its name into the message queue, once per player.
// A video that cannot be opened is logged as an error and leaves the widget without
// a player.
//
// Main thread only. Depends on Widget, the video player, the render device, the
// message manager, the log and the XML reader.
#pragma once

#include <memory>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"

class MMPlayer;

namespace GUI {

class VideoWidget : public Widget {
public:
    VideoWidget(const std::string& name, rapidxml::xml_node<char>* elem);
    ~VideoWidget() override;

    // The video over the client rect; blending is off while the current colour is
    // opaque.
    void Draw() override;
    // The player's update, then the finish announcement.
    void Update(float dt) override;
    void AcceptMessage(const Message& message) override;

    MMPlayer* GetPlayer() const { return _player.get(); }
    const std::string& GetFileName() const { return _fileName; }
    bool IsLooping() const { return _loop; }
    bool AsksForVSync() const { return _vsync; }

private:
    // Replaces the player by a new one for the file name (none when it fails).
    void MakePlayer();
    void SetPosition(const std::string& data);

    std::unique_ptr<MMPlayer> _player;
    std::string _fileName;
    bool _loop = false;
    bool _vsync = false;
    bool _finishAnnounced = false;
};

}  // namespace GUI
