/*
 * An example extension library for Kestrel setup packages, written against
 * sdk/kestrel_extension.h. What it does is set by the package's data block for
 * the library (manifest key `plugin-data`), one instruction per line:
 *
 *   log <file>                    append one line per hook call to <file>
 *   veto-start                    refuse to start the installation (hook 3)
 *   reject-folder <text> <code>   reject an installation folder that contains
 *                                 <text>, answering <code> (hook 9)
 *   redirect <relative path> <folder>
 *                                 install that file into <folder> (hook 5)
 *   rewrite <old> <new>           an INI value, a registry text or a file edit
 *                                 that reads exactly <old> is written as <new>
 *                                 (hooks 6, 7, 8)
 *
 * Arguments are single words (no spaces). The library uses only the Win32 API,
 * so it needs no runtime library beside the system's.
 */
#include <windows.h>

#include "kestrel_extension.h"

enum { kMaxData = 4096, kMaxWords = 64 };

static HINSTANCE g_self;
static char g_data[kMaxData];
static const char* g_words[kMaxWords];
static int g_wordCount;

/* Splits a copy of the data block into words; lines only separate them. */
static void ReadInstructions(const KestrelInstallContext* context) {
    UINT_PTR size = context->pluginDataSize;
    char* p = g_data;
    g_wordCount = 0;
    if (!context->pluginData) return;
    if (size > kMaxData - 1) size = kMaxData - 1;
    CopyMemory(g_data, context->pluginData, size);
    g_data[size] = 0;
    while (*p && g_wordCount < kMaxWords) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') *p++ = 0;
        if (!*p) break;
        g_words[g_wordCount++] = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
    }
}

/* The word after instruction `name` (skip = 0) or the one after that. */
static const char* Argument(const char* name, int skip) {
    int i;
    for (i = 0; i + 1 + skip < g_wordCount; ++i)
        if (lstrcmpA(g_words[i], name) == 0) return g_words[i + 1 + skip];
    return NULL;
}

static int HasInstruction(const char* name) {
    int i;
    for (i = 0; i < g_wordCount; ++i)
        if (lstrcmpA(g_words[i], name) == 0) return 1;
    return 0;
}

static void Log(const KestrelInstallContext* context, const char* line) {
    const char* path = Argument("log", 0);
    char text[1200];
    DWORD written;
    HANDLE file;
    int n;
    if (!path) return;
    /* The context as every hook sees it, after what the hook has to say. */
    n = wsprintfA(text, "%s|variant=%d/%d|silent=%d|error=%d|folder=%s|window=%d|self=%d\r\n", line,
                  (int)context->currentVariant, (int)context->variantCount, (int)context->silent,
                  (int)context->errorState, context->installFolder ? context->installFolder : "",
                  context->mainWindow != NULL,
                  context->module == GetModuleHandleA(NULL) && context->packagePath &&
                      context->packagePath[0] != 0);
    file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) return;
    WriteFile(file, text, (DWORD)n, &written, NULL);
    CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

int KESTREL_HOOK ExtensionLoaded(KestrelInstallContext* context, void* argument) {
    char line[64 + MAX_PATH];
    char self[MAX_PATH];
    (void)argument;
    ReadInstructions(context);
    if (!GetModuleFileNameA(g_self, self, sizeof self)) self[0] = 0;
    wsprintfA(line, "1 loaded data=%d library=%s", (int)context->pluginDataSize, self);
    Log(context, line);
    return 1;
}

int KESTREL_HOOK ExtensionUnloading(KestrelInstallContext* context, void* argument) {
    (void)argument;
    Log(context, "2 unloading");
    return 1;
}

int KESTREL_HOOK InstallStarting(KestrelInstallContext* context, void* argument) {
    (void)argument;
    if (HasInstruction("veto-start")) {
        Log(context, "3 start vetoed");
        return 0;
    }
    Log(context, "3 start");
    return 1;
}

int KESTREL_HOOK InstallEnded(KestrelInstallContext* context, void* argument) {
    char line[64];
    wsprintfA(line, "4 end %d", (int)(INT_PTR)argument);
    Log(context, line);
    return 1;
}

int KESTREL_HOOK ChooseDestination(KestrelInstallContext* context, KestrelDestination* file) {
    const char* name = Argument("redirect", 0);
    const char* folder = Argument("redirect", 1);
    char line[400];
    if (name && folder && lstrcmpiA(file->relativePath, name) == 0 &&
        lstrlenA(folder) + 1 + lstrlenA(name) < (int)file->capacity) {
        wsprintfA(file->buffer, "%s\\%s", folder, name);
        wsprintfA(line, "5 %s redirected", file->relativePath);
        Log(context, line);
        return 1;
    }
    wsprintfA(line, "5 %s", file->relativePath);
    Log(context, line);
    return 0;
}

static int SameBytes(const char* a, const char* b, DWORD n) {
    DWORD i;
    for (i = 0; i < n; ++i)
        if (a[i] != b[i]) return 0;
    return 1;
}

/* True when `text` occurs in `folder`, letters compared without case. */
static int Contains(const char* folder, const char* text) {
    char a[MAX_PATH], b[MAX_PATH];
    const char* p;
    DWORD n;
    lstrcpynA(a, folder, sizeof a);
    lstrcpynA(b, text, sizeof b);
    CharLowerA(a);
    CharLowerA(b);
    n = (DWORD)lstrlenA(b);
    for (p = a; (DWORD)lstrlenA(p) >= n; ++p)
        if (SameBytes(p, b, n)) return 1;
    return 0;
}

static int Number(const char* text) {
    int sign = 1, value = 0;
    if (*text == '-') sign = -1, ++text;
    while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return sign * value;
}

/* Rewrites `text` (of `length` bytes, in a buffer of twice that plus one)
 * when it reads exactly the instruction's old text; answers the new length. */
static DWORD Rewrite(char* text, DWORD length) {
    const char* from = Argument("rewrite", 0);
    const char* to = Argument("rewrite", 1);
    DWORD n;
    if (!from || !to || (DWORD)lstrlenA(from) != length) return length;
    if (!SameBytes(text, from, length)) return length;
    n = (DWORD)lstrlenA(to);
    if (n > 2 * length) n = 2 * length;
    CopyMemory(text, to, n);
    text[n] = 0;
    return n;
}

int KESTREL_HOOK IniValue(KestrelInstallContext* context, KestrelIniValue* value) {
    char line[400];
    wsprintfA(line, "6 [%s] %s=%s", value->section, value->key, value->value);
    Log(context, line);
    Rewrite(value->value, (DWORD)lstrlenA(value->value));
    return 0;
}

int KESTREL_HOOK RegistryValue(KestrelInstallContext* context, KestrelRegistryValue* value) {
    char line[400];
    wsprintfA(line, "7 %s type=%d size=%d", value->valueName, (int)value->type, (int)value->size);
    Log(context, line);
    if (value->type == REG_SZ) value->size = Rewrite((char*)value->data, value->size);
    return 0;
}

int KESTREL_HOOK FileEdit(KestrelInstallContext* context, KestrelFileEdit* edit) {
    char line[64];
    wsprintfA(line, "8 position=%d length=%d", (int)edit->position, (int)edit->length);
    Log(context, line);
    edit->length = Rewrite(edit->text, edit->length);
    return 0;
}

int KESTREL_HOOK CheckFolder(KestrelInstallContext* context, void* argument) {
    const char* text = Argument("reject-folder", 0);
    const char* code = Argument("reject-folder", 1);
    char line[400];
    int answer = 0;
    (void)argument;
    if (text && code && Contains(context->installFolder, text)) answer = Number(code);
    wsprintfA(line, "9 check %d", answer);
    Log(context, line);
    return answer;
}
