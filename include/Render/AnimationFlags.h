// The playback bits that frame and streaming animations keep in their flags.
#pragma once

namespace Render {
namespace AnimationFlags {

// Frames play from the last to the first.
constexpr int Backward = 1;
// At the end of the range the direction turns.
constexpr int PingPong = 2;
// The range repeats.
constexpr int Loop = 4;

}  // namespace AnimationFlags
}  // namespace Render
