// `kestrel-pack preview`: a picture of every page of every variant of a setup
// program, taken by running preview copies of it (one page each) under Wine
// on an X server with the page-picture program.
#pragma once
#include <functional>
#include <string>

namespace kpack {

struct PreviewTools {
    std::string wine;     // the Wine command; empty on Windows, where programs run directly
    std::string display;  // DISPLAY
    std::string capture;  // the page-picture program (kestrel_page_pictures.exe)
};

// What is missing to take the pictures, as one sentence saying what to do;
// empty when everything is there. `exists` tells whether a file exists (a
// test can stand in for the file system).
std::string MissingPreviewTool(const PreviewTools& tools,
                               const std::function<bool(const std::string&)>& exists);

// The tools from the environment: KESTREL_WINE or "wine" found on PATH,
// DISPLAY, and KESTREL_PAGE_PICTURES or kestrel_page_pictures.exe beside
// kestrel-pack (`selfPath`) or in the build tree's win64 output.
PreviewTools FindPreviewTools(const std::string& selfPath);

// Writes `outDir`/<variant>-<nn>-<page>.png for every page of `setup` and
// returns how many; progress lines go to `log`. Throws PackError when a tool
// is missing or a page cannot be pictured.
int WritePagePreviews(const std::string& setup, const std::string& outDir,
                      const PreviewTools& tools, std::ostream& log);

}  // namespace kpack
