// The first code a Kestrel program runs, in place of the C runtime's start-up
// (the programs link with -nostartfiles). That start-up cost about ten
// kilobytes in a program downloaded with every product, for services these
// programs never use: argument vectors, static constructors (there are none),
// thread-local data, atexit lists, stdio. msvcrt.dll prepares itself when it
// is loaded, so its string and memory functions need nothing from here.
// What WinMain receives is what the C runtime passed: the module, the command
// line after the program's own name, and the show command of the start-up
// information.
#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// The command line as WinMain sees it: the program's name (quoted or not)
// and the blanks after it skipped. The characters compare as signed, as they
// did in the C runtime, so that every command line splits where it split before.
static LPSTR ArgumentsOfCommandLine() {
    char* text = GetCommandLineA();
    bool quoted = false;
    while (*text > ' ' || (*text && quoted)) {
        if (*text == '"') quoted = !quoted;
        ++text;
    }
    while (*text && *text <= ' ') ++text;
    return text;
}

// i686: Windows may enter with the stack aligned to 4 bytes only.
#if defined(__i386__)
#define KESTREL_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define KESTREL_ALIGN_STACK
#endif

// The name the linker looks for as the entry of a Windows program.
extern "C" KESTREL_ALIGN_STACK void WinMainCRTStartup() {
    // The C runtime put the x87 unit in its full precision; extension
    // libraries run in this process and keep seeing the same arithmetic.
    __asm__ __volatile__("fninit");
    STARTUPINFOA start;
    start.dwFlags = 0;
    GetStartupInfoA(&start);
    const int show = (start.dwFlags & STARTF_USESHOWWINDOW) ? start.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(static_cast<UINT>(WinMain(reinterpret_cast<HINSTANCE>(&__ImageBase), nullptr,
                                          ArgumentsOfCommandLine(), show)));
}
