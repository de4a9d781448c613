// Files the installer makes outside its destinations: new temp files with
// unique names, and copies of files that lie beside the setup package.
#pragma once

typedef void* HANDLE;

// Creates "<temp folder><pattern with %d = 1..998>" under the first name that
// does not exist yet; returns the open handle (write access, no sharing) and
// leaves the path in `buffer` (260 bytes). INVALID_HANDLE_VALUE on failure.
HANDLE CreateTempFile(char* buffer, const char* pattern);

// Copies `name`, taken from the folder of `packagePath`, over `destination`
// and makes the copy writable. On failure records error 1000 with the system's
// error code and `name`, and returns false.
bool CopyFromSetupFolder(const char* destination, const char* packagePath, const char* name);
