// The message pump of long operations: it empties the window message queue (or
// waits for one message first) so that Cancel stays live during long reads.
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
// With no window on screen (the unattended road) nothing waits to be
// repainted and there is no Cancel button: the queue only ever carries a
// request to close, which a look once a second still answers in good time. At
// the wizard's rate the looks would cost about one round trip in fifty per
// small file installed.
const unsigned long kWindowlessQueueLookInterval = 1000;  // milliseconds
bool QueueLookDue(unsigned long interval = kQueueLookInterval);

// The pump of the archive reader, called every 4096 bytes read.
void PumpMessagesDuringRead();
// The same for an installation without any window of its own.
void PumpMessagesWithoutWindow();
