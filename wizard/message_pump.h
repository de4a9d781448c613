// The wizard's message pump: it empties the window message queue (or waits for
// one message first), and keeps Cancel live during long reads.
#pragma once

void PumpMessages(bool wait);
// Handles messages until the quit message, which the main window posts when
// it is destroyed.
void PumpMessagesUntilQuit();

// Looking at the queue costs a round trip to the window system. Done every 4096
// bytes read, or between every two small files, that cost dominates the whole
// installation; so those frequent callers ask first whether a look is due:
// true when kQueueLookInterval has passed since the last one. Twenty looks a
// second keep a progress display smooth and a close request answered at
// once; more only slow down installations of many small files.
const unsigned long kQueueLookInterval = 50;  // milliseconds
bool QueueLookDue(unsigned long interval = kQueueLookInterval);

// The "has the user cancelled?" call of the user interface
// (base/user_interface.h), called every 4096 bytes read: handles the pending
// messages when a look is due (Cancel confirmed there only records the
// request) and says whether a cancel has been requested.
bool CancelledWhileInstalling();
// The "stay responsive" call: looks at the queue, which marks what waits there
// as seen, and takes nothing off it.
void LookAtQueue();
