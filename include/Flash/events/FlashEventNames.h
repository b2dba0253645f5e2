// The names of the display list's events. Constants with no construction of their
// own, so they exist before any engine object is built and outlive them all.
// "touchLeaveStage", "touchEnterStage" and "gesturePinch" are defined and never
// sent. Depends on nothing.
#pragma once

namespace FlashEventNames {

// The stage layout changed the stage size (broadcast to the whole display list).
constexpr char Resize[] = "resize";
// A child joined or left the stage directly.
constexpr char AddedToStage[] = "addedToStage";
constexpr char RemovedFromStage[] = "removedFromStage";
// An object joined or left a container.
constexpr char Added[] = "added";
constexpr char Removed[] = "removed";
// Movie-clip playback.
constexpr char PlaybackFrame[] = "playbackFrame";
constexpr char PlaybackEnd[] = "playbackEnd";
constexpr char PlaybackRestarted[] = "playbackRestarted";
// Touch and mouse routing.
constexpr char TouchBegin[] = "touchBegin";
constexpr char TouchEnd[] = "touchEnd";
constexpr char TouchMove[] = "touchMove";
constexpr char TouchLeave[] = "touchLeave";
constexpr char TouchEnter[] = "touchEnter";
constexpr char TouchPassiveMove[] = "touchPassiveMove";
constexpr char TouchCancel[] = "touchCancel";
constexpr char TouchLeaveStage[] = "touchLeaveStage";
constexpr char TouchEnterStage[] = "touchEnterStage";
constexpr char Rollover[] = "rollover";
constexpr char Rollout[] = "rollout";
constexpr char GesturePinch[] = "gesturePinch";
// A scrolling container's offset changed.
constexpr char Scroll[] = "scroll";
// A stage widget's layer started or ended (broadcast to its display list).
constexpr char Initialize[] = "initialize";
constexpr char Deinitialize[] = "deinitialize";

}  // namespace FlashEventNames
