// A minimal extension library for the tests: hook 5 sends every file whose
// relative path starts with "hooked" to "C:\Hooked\" and records the context
// it was given; every other file is left to the installer. Hook 9 takes its
// context for a folder buffer and writes a folder there, as a library may.
#include <string.h>
#include <windows.h>

struct DestinationBlock {
    char* buffer;
    unsigned capacity;
    const char* relativePath;
};

extern "C" int WINAPI DestinationHook(void* context, DestinationBlock* block) {
    if (strncmp(block->relativePath, "hooked", 6) != 0) return 0;
    const char prefix[] = "C:\\Hooked\\";
    if (strlen(prefix) + strlen(block->relativePath) >= block->capacity) return 0;
    strcpy(block->buffer, prefix);
    strcat(block->buffer, block->relativePath);
    // The context is the caller's: leave a mark there so the test sees it arrived.
    if (context) *static_cast<int*>(context) += 1;
    return 1;
}

extern "C" int WINAPI FolderCheckHook(void* context, void*) {
    if (context) strcpy(static_cast<char*>(context), "C:\\Hooked\\\\");
    return 0;
}
