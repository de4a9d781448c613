#include "shell/os_version.h"

#include "base/run_state.h"

uint32_t OsMaskFor(uint32_t platformId, uint32_t major, uint32_t minor) {
    if (platformId == 1) {  // VER_PLATFORM_WIN32_WINDOWS
        if (major < 4 || (major == 4 && minor == 0)) return kOsMaskWindows95;
        if (major == 4 && minor < 90) return kOsMaskWindows98;
        return kOsMaskWindowsMe;
    }
    if (platformId == 2) {  // VER_PLATFORM_WIN32_NT
        if (major < 5) return kOsMaskNt4;
        // Windows 10 and 11 answer 10.0 to a program that declares them in
        // its manifest, as the runtime does, and 6.2 to one that does not:
        // they keep the bit the newest systems have always had.
        if (major >= 10) return kOsMaskWindowsXp;
        return minor == 0 ? kOsMaskWindows2000 : kOsMaskWindowsXp;
    }
    return kOsMaskWindows95;
}
