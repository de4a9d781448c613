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
// true when a few milliseconds have passed since the last one, which keeps
// Cancel and repainting just as live.
bool QueueLookDue();

// The pump of the archive reader, called every 4096 bytes read.
void PumpMessagesDuringRead();
