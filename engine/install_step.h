// The file loop's step: one file entry per call, and its answers to a damaged
// member.
#pragma once

// Handles the next file entry. Returns 1 when it should be called again, 0 when
// the installation has ended (errorState says whether it failed).
int InstallStep();

// A size or sum mismatch of the current file: true to install it anyway (/R,
// or the user says so); false with error 21.
bool AskContinueOnDataError();
// The error code for a failed DecompressEntry (result `code`), with `name` as
// its detail; a write that failed for lack of space is error 20.
int MapDecompressResult(int code, const char* name, bool diskFull);
