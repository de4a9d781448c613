// File operations that Windows carries out at its next start.
#pragma once

// At the next start of Windows, `source` replaces `destination`, or is deleted
// when `destination` is null.
bool ScheduleAtRestart(const char* destination, const char* source);
