/*
 * Drives a separate setup process through its windows. Launch starts the program and stores its
 * handle and id in a Setup; Start then waits for its visible main window. WaitFor polls a
 * condition every 30 ms and records a test failure, with a dump of the program's windows, on
 * timeout or early exit; most finders build on it. Frame, FrameChild, BarButton and the
 * message-box helpers locate controls, and RemoteBlock puts message arguments into the other
 * process's memory. SaveScreenshot writes a window's pixels as a PNG using zlib.
 */
#include "tests/support/ui_driver.h"

#include <stdio.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <vector>

namespace ui {

namespace {

struct Found {
    DWORD processId;
    std::function<bool(HWND)> match;
    HWND window = nullptr;
};

// Process id 0 is used here as "any process".
const DWORD kAnyProcess = 0;  // the idle process, which owns no windows

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM data) {
    Found* found = reinterpret_cast<Found*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // Returning TRUE continues the enumeration; FALSE stops it at the first match.
    if ((found->processId != kAnyProcess && owner != found->processId) || !found->match(window))
        return TRUE;
    found->window = window;
    return FALSE;
}

HWND FindTopLevel(DWORD processId, const std::function<bool(HWND)>& match) {
    Found found{processId, match};
    EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

void Describe(HWND window, int depth, std::string& out) {
    RECT r = PlaceOf(window);
    char line[512];
    // Indents two spaces per level and cuts the text at 80 characters.
    snprintf(line, sizeof line, "%*s%s id=%ld \"%.80s\" %s (%ld,%ld)-(%ld,%ld)\n", depth * 2, "",
             ClassOf(window).c_str(), static_cast<long>(GetWindowLongPtrA(window, GWLP_ID)),
             Text(window).c_str(), IsWindowVisible(window) ? "shown" : "hidden", r.left, r.top,
             r.right, r.bottom);
    out += line;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        Describe(child, depth + 1, out);
}

struct Described {
    DWORD processId;
    std::string text;
};

BOOL CALLBACK DescribeTopLevel(HWND window, LPARAM data) {
    Described* d = reinterpret_cast<Described*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == d->processId) Describe(window, 0, d->text);
    return TRUE;
}

// Memory in the program's address space, for messages that carry pointers.
class RemoteBlock {
  public:
    // VirtualAllocEx may fail, leaving at() null; callers check for that before writing.
    RemoteBlock(HANDLE process, size_t size) : process_(process) {
        at_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBlock() {
        if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    }
    void* at() const { return at_; }
    bool Write(const void* data, size_t size) {
        return WriteProcessMemory(process_, at_, data, size, nullptr) != 0;
    }
    bool Read(void* data, size_t size) {
        return ReadProcessMemory(process_, at_, data, size, nullptr) != 0;
    }

  private:
    HANDLE process_;
    void* at_;
};

// Writes most significant byte first, as PNG requires.
void Put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& out, const char* type,
              const std::vector<unsigned char>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, which is why `start` is taken after the
    // length is written.
    Put32(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

}  // namespace

Setup::~Setup() {
    if (!process) return;
    // A zero wait tells whether the process still runs; only a running one is terminated.
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
    CloseHandle(process);
}

DWORD Setup::ExitCode(DWORD ms) {
    if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) {
        // On timeout, STILL_ACTIVE is returned in place of an exit code.
        ADD_FAILURE() << "the setup program did not end; its windows:\n" << DescribeWindows(id);
        return STILL_ACTIVE;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

bool Launch(Setup& setup, const std::string& exe, const std::string& arguments) {
    // The executable is quoted so that paths with spaces survive. CreateProcessA needs a writable
    // command line, hence the char buffer.
    std::string line = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi)) {
        ADD_FAILURE() << "cannot start " << exe << ": error " << GetLastError();
        return false;
    }
    CloseHandle(pi.hThread);
    setup.process = pi.hProcess;
    setup.id = pi.dwProcessId;
    return true;
}

bool Start(Setup& setup, const std::string& exe, const std::string& arguments) {
    if (!Launch(setup, exe, arguments)) return false;
    return WaitFor(setup, "the main window", [&setup] {
        setup.main = FindTopLevel(
            setup.id, [](HWND w) { return ClassOf(w) == "KestrelClass" && IsWindowVisible(w); });
        return setup.main != nullptr;
    });
}

bool FollowToCopy(const Setup& original, Setup& copy, const std::string& what,
                  const std::function<bool(HWND)>& match, DWORD ms) {
    HWND window = nullptr;
    if (!WaitFor(
            original, what,
            [&] {
                // Searches every process, since the matched window belongs to another one; exit
                // and timeout are still judged on `original`.
                window = FindTopLevel(kAnyProcess,
                                      [&match](HWND w) { return IsWindowVisible(w) && match(w); });
                return window != nullptr;
            },
            ms))
        return false;
    GetWindowThreadProcessId(window, &copy.id);
    // These rights cover waiting, exit codes, termination and the memory access RemoteBlock needs.
    copy.process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE |
                                   PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE,
                               FALSE, copy.id);
    if (!copy.process) ADD_FAILURE() << "cannot open the process of " << what;
    return copy.process != nullptr;
}

HWND FindWindowOfClass(const Setup& setup, const std::string& className) {
    return FindTopLevel(
        setup.id, [&className](HWND w) { return ClassOf(w) == className && IsWindowVisible(w); });
}

HWND WaitForWindowOfClass(const Setup& setup, const std::string& className, DWORD ms) {
    HWND window = nullptr;
    WaitFor(
        setup, "a window of class " + className,
        [&] {
            window = FindWindowOfClass(setup, className);
            return window != nullptr;
        },
        ms);
    return window;
}

bool WaitFor(const Setup& setup, const std::string& what, const std::function<bool()>& ready,
             DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (ready()) return true;
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap.
        if (GetTickCount() - start > ms) break;
        // After the process has ended, the condition is tested once more, so a state reached just
        // before exit still counts.
        if (setup.process && WaitForSingleObject(setup.process, 0) == WAIT_OBJECT_0) {
            if (ready()) return true;
            ADD_FAILURE() << "the setup program ended while waiting for " << what;
            return false;
        }
        Sleep(30);
    }
    ADD_FAILURE() << "timed out waiting for " << what << "; on screen:\n"
                  << DescribeWindows(setup.id);
    return false;
}

HWND Frame(const Setup& setup) {
    if (!setup.main) return nullptr;
    // Looks first for a dialog child of the main window, then for a top-level dialog owned by it.
    for (HWND child = GetWindow(setup.main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "#32770") return child;
    HWND main = setup.main;
    return FindTopLevel(setup.id, [main](HWND w) {
        return ClassOf(w) == "#32770" && GetWindow(w, GW_OWNER) == main &&
               !GetDlgItem(w, 0xFFFF);  // not a message box
    });
}

HWND FrameChild(const Setup& setup, int id) {
    HWND frame = Frame(setup);
    return frame ? GetDlgItem(frame, id) : nullptr;
}

HWND BarButton(const Setup& setup, int id) {
    HWND bar = ButtonBar(setup);
    return bar ? GetDlgItem(bar, id) : nullptr;
}

std::string WithoutTags(const std::string& text) {
    std::string plain;
    bool inTag = false;
    for (char c : text) {
        // Everything from '<' through '>' is dropped, so "a <b>x</b>" becomes "a x"; an unclosed
        // '<' drops the rest.
        if (c == '<') inTag = true;
        if (!inTag) plain += c;
        if (c == '>') inTag = false;
    }
    return plain;
}

HWND WaitForPage(const Setup& setup, const std::string& title, DWORD ms) {
    HWND page = nullptr;
    WaitFor(
        setup, "the page \"" + title + "\"",
        [&] {
            HWND header = HeaderBand(setup);
            page = Page(setup);
            return page && header && IsWindowVisible(page) &&
                   WithoutTags(Text(GetDlgItem(header, 1046))) == title;
        },
        ms);
    return page;
}

std::string Text(HWND window) {
    char text[4096] = "";
    DWORD_PTR got = 0;
    if (!window ||
        !SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 5000, &got))
        return std::string();
    return std::string(text, got);
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

RECT PlaceOf(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    // Only child windows are mapped into the parent's client coordinates; top-level windows keep
    // screen coordinates.
    HWND parent = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool CharFormat(const Setup& setup, HWND richText, int start, int end, CHARFORMATA* format) {
    // Pointers in these messages are read in the program's address space, so both structures are
    // copied there.
    RemoteBlock range(setup.process, sizeof(CHARRANGE));
    RemoteBlock remote(setup.process, sizeof(CHARFORMATA));
    CHARRANGE chars = {start, end};
    CHARFORMATA asked = {};
    asked.cbSize = sizeof asked;
    if (!range.at() || !remote.at() || !range.Write(&chars, sizeof chars) ||
        !remote.Write(&asked, sizeof asked))
        return false;
    // This changes the control's selection as a side effect.
    SendMessageA(richText, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(range.at()));
    SendMessageA(richText, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(remote.at()));
    return remote.Read(format, sizeof *format);
}

// Posted rather than sent, so a click that opens a modal window does not block the test.
void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

HWND FindMessageBox(const Setup& setup) {
    return FindTopLevel(setup.id, [](HWND w) {
        return ClassOf(w) == "#32770" && IsWindowVisible(w) && GetDlgItem(w, 0xFFFF);
    });
}

HWND WaitForMessageBox(const Setup& setup, DWORD ms) {
    HWND box = nullptr;
    WaitFor(
        setup, "a message box",
        [&] {
            box = FindMessageBox(setup);
            return box != nullptr;
        },
        ms);
    return box;
}

std::string MessageBoxText(HWND box) { return Text(GetDlgItem(box, 0xFFFF)); }

void Answer(HWND box, int id) {
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

std::string DescribeWindows(DWORD processId) {
    Described d{processId, std::string()};
    EnumWindows(DescribeTopLevel, reinterpret_cast<LPARAM>(&d));
    return d.text.empty() ? "(no windows)\n" : d.text;
}

bool SaveScreenshot(HWND window, const std::string& path) {
    RECT r;
    if (!GetWindowRect(window, &r)) return false;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Because the rows are top-down, row y starts at byte y * width * 4 of `bits`.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
        // Flushes pending GDI work before the pixel bits are read.
        GdiFlush();
        SelectObject(memory, old);
    }
    std::vector<unsigned char> raw;
    if (copied) {
        const unsigned char* pixels = static_cast<const unsigned char*>(bits);
        raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
        for (int y = 0; y < height; ++y) {
            // Each PNG row opens with a filter-type byte. The 4-byte blue, green, red pixels
            // become red, green, blue.
            raw.push_back(0);  // no filter
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
                raw.push_back(p[2]);
                raw.push_back(p[1]);
                raw.push_back(p[0]);
            }
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied) return false;

    // compressBound gives a buffer that compress2 cannot overrun; packedSize then shrinks to the
    // real length.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = fwrite(png.data(), 1, png.size(), f) == png.size();
    // Succeeds only if every byte was written and the close succeeds.
    return fclose(f) == 0 && written;
}

}  // namespace ui
