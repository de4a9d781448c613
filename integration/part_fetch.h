// Fetching one file from the download location into a local file: through
// the system's Internet library (wininet.dll, loaded at the first network
// fetch and kept for the run), or, for a "file://" address, by copying a
// local or network file.
#pragma once
#include <stdint.h>

// What a fetch reports on the way: the percentage reached, and whether the
// installation has been stopped in the meantime (the fetch then gives up).
// Window messages are processed after every block read.
struct FetchProgress {
    void (*report)(unsigned percent);
    bool (*stopped)();
};

// Fetches `address` into `localPath`, replacing any file there, reporting
// progress from startPercent to endPercent by the bytes received against
// `size`. True when the whole transfer succeeded; a location that sends fewer
// bytes than `size` still succeeds here, so the caller must check the size.
// `agent` names the installer to the server.
bool DownloadFile(const char* localPath, const char* address, uint32_t size, unsigned startPercent,
                  unsigned endPercent, const char* agent, const FetchProgress& progress);

// Closes the Internet handle and unloads the library, when they are held.
void CloseInternet();
