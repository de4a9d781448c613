// Drives a setup program's wizard to the end as a user would, for the
// benchmark: starts it with /V (the wizard even for an unattended package),
// presses Next on every page, answers every question with Yes (or OK), waits
// on the Progress page and leaves from the End page. Prints the seconds from
// the press that starts the installation to the End page, and exits with the
// setup program's exit code (1 when it cannot be driven).
#include <windows.h>

#include <stdio.h>

#include "package/record_layout.h"
#include "wizard/window_ids.h"

namespace {

const int kProgressBarControl = 1009;
const int kAgreeControl = 1002;
const DWORD kPollMs = 5;
const DWORD kGiveUpMs = 600000;

struct Search {
    DWORD process;
    const char* className;
    bool messageBox;
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM data) {
    Search& s = *reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    if (owner != s.process || lstrcmpA(name, s.className) != 0 || !IsWindowVisible(window))
        return TRUE;
    if (s.messageBox != (GetDlgItem(window, 0xFFFF) != nullptr)) return TRUE;
    s.found = window;
    return FALSE;
}

HWND TopLevel(DWORD process, const char* className, bool messageBox) {
    Search s = {process, className, messageBox, nullptr};
    EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The frame's child with `id`: a child of the main window (windowed frame)
// or of the dialog the main window owns (full screen).
HWND FrameChild(DWORD process, HWND main, int id) {
    HWND frame = FindWindowExA(main, nullptr, "#32770", nullptr);
    if (frame && GetDlgItem(frame, id)) return GetDlgItem(frame, id);
    HWND owned = TopLevel(process, "#32770", false);
    return owned ? GetDlgItem(owned, id) : nullptr;
}

bool Enabled(HWND w) { return w && IsWindowEnabled(w); }

// The licence page's "agree" choice, not yet chosen. Other pages use the same
// id for a text, so the control's class tells them apart.
HWND UnchosenAgreement(HWND page) {
    HWND agree = GetDlgItem(page, kAgreeControl);
    char name[16] = "";
    if (!agree || !GetClassNameA(agree, name, sizeof name) || lstrcmpiA(name, "Button") != 0)
        return nullptr;
    return SendMessageA(agree, BM_GETCHECK, 0, 0) == BST_CHECKED ? nullptr : agree;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: kestrel_wizard_driver SETUP.exe\n");
        return 1;
    }
    char command[MAX_PATH + 16];
    wsprintfA(command, "\"%s\" /V", argv[1]);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION p = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &p)) {
        fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    LARGE_INTEGER frequency, installStart = {}, installEnd = {};
    QueryPerformanceFrequency(&frequency);
    HWND pressedOn = nullptr;  // the page whose Next was pressed last
    bool installing = false;
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(p.hProcess, kPollMs) == WAIT_TIMEOUT) {
        if (GetTickCount() - start > kGiveUpMs) {
            TerminateProcess(p.hProcess, 1);
            fprintf(stderr, "the wizard did not end\n");
            return 1;
        }
        if (HWND box = TopLevel(p.dwProcessId, "#32770", true)) {
            const int answer = GetDlgItem(box, IDYES) ? IDYES : IDOK;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, answer)));
            Sleep(50);  // until it has gone
            continue;
        }
        HWND main = TopLevel(p.dwProcessId, "KestrelClass", false);
        if (!main) continue;
        HWND page = FrameChild(p.dwProcessId, main, kPageWindowId);
        HWND bar = FrameChild(p.dwProcessId, main, kButtonBarWindowId);
        if (!page || !bar) continue;
        HWND next = GetDlgItem(bar, kIdNext);
        if (GetDlgItem(page, kProgressBarControl)) {
            if (!installing) QueryPerformanceCounter(&installStart);
            installing = true;
            continue;
        }
        if (installing && !installEnd.QuadPart) QueryPerformanceCounter(&installEnd);
        if (page == pressedOn) continue;
        if (HWND agree = Enabled(next) ? nullptr : UnchosenAgreement(page)) {
            PostMessageA(agree, BM_CLICK, 0, 0);
            continue;
        }
        // Next, or on the End page (nothing left but Cancel) leaving.
        PostMessageA(Enabled(next) ? next : GetDlgItem(bar, kIdCancel), BM_CLICK, 0, 0);
        pressedOn = page;
    }
    DWORD code = 1;
    GetExitCodeProcess(p.hProcess, &code);
    if (installing && installEnd.QuadPart)
        printf("%.2f\n", static_cast<double>(installEnd.QuadPart - installStart.QuadPart) /
                             static_cast<double>(frequency.QuadPart));
    CloseHandle(p.hThread);
    CloseHandle(p.hProcess);
    return static_cast<int>(code);
}
