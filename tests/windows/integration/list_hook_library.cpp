// A stand-in extension library for the change-list hooks. It declares the
// argument blocks as a library author would from their description (32-bit
// fields, each in a pointer-sized slot on x86_64) and rewrites what the
// texts ask for:
//   hook 6: a value "rewrite me" becomes "rewritten";
//   hook 7: a value named "AsNumber" is stored as the number 7;
//   hook 8: a text "cancel" is not written, a text "move" goes to position 0.
#include <string.h>
#include <windows.h>

struct IniBlock {
    const char* file;
    const char* section;
    const char* key;
    char* value;
};

struct RegistryBlock {
    HKEY root;
    const char* key;
    const char* name;
    DWORD type;
    BYTE* data;
    DWORD size;
};

struct FileEditBlock {
    const char* file;
    DWORD position;
    char* text;
    DWORD length;
};

extern "C" int WINAPI IniHook(void*, IniBlock* block) {
    if (strcmp(block->value, "rewrite me") == 0) strcpy(block->value, "rewritten");
    return 0;
}

extern "C" int WINAPI RegistryHook(void*, RegistryBlock* block) {
    if (strcmp(block->name, "AsNumber") != 0) return 0;
    const DWORD seven = 7;
    memcpy(block->data, &seven, sizeof seven);
    block->type = REG_DWORD;
    block->size = sizeof seven;
    return 0;
}

extern "C" int WINAPI FileEditHook(void*, FileEditBlock* block) {
    if (strncmp(block->text, "cancel", 6) == 0) block->length = 0;
    if (strncmp(block->text, "move", 4) == 0) block->position = 0;
    return 0;
}
