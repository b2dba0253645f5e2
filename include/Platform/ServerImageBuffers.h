// Readies the X server for the whole-window image that a software GL sends it with
// every frame.
//
// Mesa's software rasterizer presents a frame as one image request of the window's
// size, sent over the connection. The X server reads each such request into an
// input buffer grown for it and shrinks the buffer again after it; with the C
// library's default allocation thresholds the grown part comes from fresh pages
// that are handed back after every request, so every frame costs the server one
// page fault per 4 KiB of image (about 770 for 1024 x 768, tens of milliseconds
// on a virtual machine, all of it inside the program's swap). The thresholds rise
// for good the first time the server frees a buffer that large, which other
// clients' traffic happens to cause sooner or later (the first input from a tool
// such as xdotool). PrepareServerForFrameImages causes it at once.
// Depends on Xlib and xcb.
#pragma once

namespace Platform {

// Opens two short-lived connections to the display of `nativeDisplay` (an Xlib
// Display*), sends a no-operation request of the screen's size on each and closes
// them: the server then frees one of the two grown buffers. Nothing else in the
// server changes. Done once per display name and process; returns false when
// the display cannot be reached.
bool PrepareServerForFrameImages(void* nativeDisplay);

}  // namespace Platform
