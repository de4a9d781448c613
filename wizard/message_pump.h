// The message pump of long operations: it empties the window message queue (or
// waits for one message first) so that Cancel stays live during long reads.
#pragma once

void PumpMessages(bool wait);
