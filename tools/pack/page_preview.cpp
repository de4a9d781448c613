/*
 * Renders one picture per wizard page of a setup program. For each page ListPreviewPages reports,
 * it builds a preview setup into a preview-work directory, runs the page-picture program on it
 * (under Wine on builds other than Windows) and renames its numbered output to the page's name.
 * FindPreviewTools fills the Wine command, display and picture program from the environment or
 * from places near the running executable. MissingPreviewTool turns the first gap into a message,
 * which WritePagePreviews throws before doing any work.
 */
#include "tools/pack/page_preview.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "tools/pack/names.h"
#include "tools/pack/output_file.h"
#include "tools/pack/pack_error.h"
#include "tools/pack/preview_package.h"

namespace kpack {

namespace {

namespace fs = std::filesystem;

const char kCaptureName[] = "kestrel_page_pictures.exe";

std::string Environment(const char* name) {
    // An unset variable gives an empty string, as a set but empty one does; callers treat empty as
    // not found.
    const char* value = std::getenv(name);
    return value ? value : "";
}

#ifndef _WIN32
// Only a build for Linux looks for Wine and an X server: on Windows the setup
// program runs as it is.

// The X server's socket of a local display such as ":99" or ":99.0"; empty
// for a display on another host, which cannot be looked at this way.
std::string LocalDisplaySocket(const std::string& display) {
    // ":99.0" gives "99" and so "/tmp/.X11-unix/X99"; "host:0" does not start with ':' and gives
    // empty.
    if (display.empty() || display[0] != ':') return "";
    std::string number = display.substr(1);
    number = number.substr(0, number.find('.'));
    return "/tmp/.X11-unix/X" + number;
}

std::string FindOnPath(const std::string& program) {
    const std::string path = Environment("PATH");
    size_t start = 0;
    // `<=` lets the entry after the last colon be tried; empty entries (end == start) are skipped.
    // The first match in PATH order is returned.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string candidate = path.substr(start, end - start) + "/" + program;
        std::error_code ignored;
        if (end > start && fs::is_regular_file(candidate, ignored)) return candidate;
        start = end + 1;
    }
    return "";
}
#endif

// A path as a Windows program under Wine sees it (drive Z: is the root).
std::string WindowsPath(const std::string& path, bool underWine) {
    std::string full = fs::absolute(path).string();
    if (!underWine) return full;
    for (char& c : full)
        if (c == '/') c = '\\';
    return "Z:" + full;
}

std::string Quoted(const std::string& text) {
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    // Shell single quoting: each ' becomes '\'' (close, escaped quote, reopen), so it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

}  // namespace

std::string MissingPreviewTool(const PreviewTools& tools,
                               const std::function<bool(const std::string&)>& exists) {
#ifndef _WIN32
    // Checked in order Wine, DISPLAY, display socket, picture program; the first gap is returned,
    // and empty means none.
    if (tools.wine.empty())
        return "Wine is missing: preview runs the setup program under Wine; install it "
               "(apt-get install wine) or name its command in KESTREL_WINE";
    if (tools.display.empty())
        return "no X server: DISPLAY is not set; start one (for example 'Xvfb :99 &') and "
               "set DISPLAY=:99";
    const std::string socket = LocalDisplaySocket(tools.display);
    // Only a local display has a socket to test; a remote display passes unchecked.
    if (!socket.empty() && !exists(socket))
        return "no X server answers on DISPLAY=" + tools.display + " (" + socket +
               " is missing); start one (for example 'Xvfb " + tools.display + " &')";
#endif
    // Existence is tested through `exists`, which WritePagePreviews supplies as fs::exists.
    if (tools.capture.empty() || !exists(tools.capture))
        return std::string("the page-picture program ") + kCaptureName +
               " is missing; build it (scripts/build.sh win64) or name it in "
               "KESTREL_PAGE_PICTURES";
    return "";
}

PreviewTools FindPreviewTools(const std::string& selfPath) {
    PreviewTools tools;
#ifndef _WIN32
    tools.wine = Environment("KESTREL_WINE");
    if (tools.wine.empty()) tools.wine = FindOnPath("wine");
    tools.display = Environment("DISPLAY");
#endif
    tools.capture = Environment("KESTREL_PAGE_PICTURES");
    if (tools.capture.empty()) {
        std::error_code ignored;
        // Candidates are taken relative to the resolved executable path; a failure to resolve is
        // ignored.
        const fs::path self = fs::weakly_canonical(fs::path(selfPath), ignored);
        // Beside kestrel-pack, or, in the build tree (build/native/tools/pack),
        // in the win64 build's programs.
        const fs::path candidates[] = {
            self.parent_path() / kCaptureName,
            self.parent_path().parent_path().parent_path().parent_path() / "win64" / "bin" /
                kCaptureName,
        };
        // The loop does not stop at a match, so when both exist the later, win64-build path wins.
        for (const fs::path& c : candidates)
            if (fs::is_regular_file(c, ignored)) tools.capture = c.string();
    }
    return tools;
}

int WritePagePreviews(const std::string& setup, const std::string& outDir,
                      const PreviewTools& tools, std::ostream& log) {
    const std::string missing = MissingPreviewTool(tools, [](const std::string& p) {
        std::error_code ignored;
        return fs::exists(p, ignored);
    });
    if (!missing.empty()) throw PackError("preview: " + missing);
    const std::vector<PreviewPage> pages = ListPreviewPages(setup);
    if (pages.empty()) throw PackError(setup + ": no variant shows any wizard page");
    std::error_code error;
    fs::create_directories(outDir, error);
    if (error) throw PackError("cannot create '" + outDir + "': " + error.message());
    const fs::path work = fs::path(outDir) / "preview-work";
    fs::create_directories(work, error);
    if (error) throw PackError("cannot create '" + work.string() + "': " + error.message());
    // On Windows builds tools.wine stays empty, so no Wine prefix is added and paths keep their
    // native form.
    const bool underWine = !tools.wine.empty();
    int written = 0;
    int number = 0;
    // 0xFFFF matches no earlier variant, so the first page is numbered 1; numbering restarts at
    // each change of variant, giving names like variant1-01-<page type>, variant1-02-…
    uint16_t variant = 0xFFFF;
    for (const PreviewPage& page : pages) {
        number = page.variant == variant ? number + 1 : 1;
        variant = page.variant;
        char prefix[64];
        // snprintf cuts the name to 63 characters if the page type's name is long.
        std::snprintf(prefix, sizeof prefix, "variant%u-%02d-%s", page.variant + 1u, number,
                      NameOf(PageTypeNames(), page.pageType).c_str());
        const fs::path exe = work / (std::string(prefix) + ".exe");
        WriteFileAtomically(exe.string(), BuildPreviewSetup(setup, page));
        std::string command = underWine ? Quoted(tools.wine) + " " : "";
        command += Quoted(WindowsPath(tools.capture, underWine)) + " " +
                   Quoted(WindowsPath(exe.string(), underWine)) + " " +
                   Quoted(WindowsPath(outDir, underWine)) + " " + Quoted(prefix);
        // Input comes from /dev/null; output and errors go to a per-page log in the work
        // directory, which the error below points to.
        command +=
            " </dev/null >" + Quoted((work / (std::string(prefix) + ".log")).string()) + " 2>&1";
        const int status = std::system(command.c_str());
        // The picture program numbers its pictures; a preview has exactly one.
        const fs::path taken = fs::path(outDir) / (std::string(prefix) + "-01.png");
        const fs::path picture = fs::path(outDir) / (std::string(prefix) + ".png");
        // A non-zero exit or a missing "<prefix>-01.png" fails the whole run.
        if (status != 0 || !fs::is_regular_file(taken, error))
            throw PackError("preview: page " + std::string(prefix) +
                            " could not be pictured (see " +
                            (work / (std::string(prefix) + ".log")).string() + ")");
        fs::rename(taken, picture, error);
        if (error) throw PackError("cannot write '" + picture.string() + "': " + error.message());
        log << picture.string() << "  ("
            << (page.variantName.empty() ? "variant" : page.variantName) << ")\n";
        ++written;
    }
    // Reached only when every page succeeded; after a throw the executables and logs stay in
    // preview-work. A failure to remove is ignored.
    fs::remove_all(work, error);
    return written;
}

}  // namespace kpack
