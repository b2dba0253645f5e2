// Waiting for the quit message among other descriptors: a thread that blocks in
// poll (the error dialog on its X connection) adds this descriptor, which is
// readable once the quit message has been posted, by a thread or a signal handler.
// Private to the platform layer.
//
// A waiter checks IsQuitMessagePosted before it blocks. When the descriptor wakes
// it and no quit message is posted (the message loop took it meanwhile), it drains
// the descriptor and checks again, so that a stale wake-up does not wake it
// forever and a post that came while it drained is still seen.
#pragma once

namespace Platform {

// True while a quit message is posted and not yet taken; leaves it posted.
bool IsQuitMessagePosted();
// The descriptor to poll for reading; -1 when no pipe could be made.
int QuitMessageWakeupFd();
// Reads every byte waiting in the descriptor.
void DrainQuitMessageWakeup();

}  // namespace Platform
