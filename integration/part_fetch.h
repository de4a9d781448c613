// Fetching one file from the download location into a local file: through
// the system's Internet library (wininet.dll, loaded at the first network
// fetch and kept for the run), or, for a "file://" address, by copying a
// local or network file block by block, with the same progress, Cancel and
// digest as a network fetch.
#pragma once
#include <stdint.h>

#include "system/file_digest.h"

// What a fetch reports on the way: the percentage reached, and whether the
// user has asked to stop (the fetch then gives up), asked after every block
// read; a block grows while the link delivers it at once and shrinks again
// when it does not, so that a fast link costs few calls and a slow one still
// answers Cancel at once.
struct FetchProgress {
    void (*report)(unsigned percent);
    bool (*stopped)();
};

// Fetches `address` into `localPath`, replacing any file there, reporting
// progress from startPercent to endPercent by the bytes received against
// `size`. True when the whole transfer succeeded; a location that sends fewer
// bytes than `size` still succeeds here, so the caller must check the size.
// `agent` names the installer to the server. When `digest` is not null it
// receives the SHA-256 of the bytes written to `localPath`, taken as they
// are written, so that checking a large part costs no second reading.
bool DownloadFile(const char* localPath, const char* address, uint32_t size, unsigned startPercent,
                  unsigned endPercent, const char* agent, const FetchProgress& progress,
                  uint8_t* digest);

// Closes the Internet handle and unloads the library, when they are held.
void CloseInternet();
