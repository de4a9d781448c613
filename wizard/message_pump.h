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
bool QueueLookDue();

// The pump of the archive reader, called every 4096 bytes read.
void PumpMessagesDuringRead();
