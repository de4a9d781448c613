// Writes a benchmark payload, and beside it the inputs to package it three
// ways: a kestrel-pack manifest, an NSIS script and a file list for tar.
//   make_payload large|small[:N]|sized:<MiB> OUT_DIR
// large: about 100 MB, text-like and incompressible files mixed;
// small: 10,000 files of 1 to 16 KB (small:N the first N of them);
// sized:N: N MiB in 4 MiB files (memory runs);
// big:N: one N MiB text-like file (a member compressed in blocks);
// random:N: N MiB of incompressible data in 4 MiB files, stored as they are,
// so that the package is as large as the payload (the package check's runs).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// A fixed nonzero seed, so every run writes byte-identical payloads; xorshift needs a state that
// is not zero.
uint64_t g_seed = 0x9E3779B97F4A7C15ull;
uint64_t Next() {  // xorshift64*: fast, repeatable payloads
    g_seed ^= g_seed >> 12;
    g_seed ^= g_seed << 25;
    g_seed ^= g_seed >> 27;
    // The multiply mixes only the returned value; the state kept for the next call is the plain
    // xorshift result.
    return g_seed * 0x2545F4914F6CDD1Dull;
}

// Text-like files are built from these words so they compress like prose; the word count is taken
// from the array's size.
const char* const kWords[] = {"installer", "package", "window", "folder",  "registry", "archive",
                              "stream",    "version", "the",    "of",      "and",      "to",
                              "file",      "system",  "update", "product", "data",     "settings",
                              "user",      "with",    "for",    "is",      "shared",   "library"};

void Fill(std::vector<char>& buffer, size_t size, bool text) {
    buffer.resize(size);
    if (!text) {
        // Random bytes eight at a time; the last step copies only what is left, so size 13 takes 8
        // and then 5.
        for (size_t i = 0; i < size; i += 8) {
            uint64_t r = Next();
            memcpy(&buffer[i], &r, size - i < 8 ? size - i : 8);
        }
        return;
    }
    size_t at = 0;
    while (at < size) {
        const char* w = kWords[Next() % (sizeof kWords / sizeof *kWords)];
        // A word may be cut at the end, so the buffer holds exactly `size` bytes.
        for (const char* p = w; *p && at < size; ++p) buffer[at++] = *p;
        // About one separator in twelve is a newline, giving lines of mixed length.
        if (at < size) buffer[at++] = (Next() % 12 == 0) ? '\n' : ' ';
    }
}

// The three package inputs, written in step; currentSub is the folder of the last NSIS SetOutPath,
// so that a new one is written only when the folder changes.
struct Output {
    std::string dir;
    FILE* manifest;
    FILE* nsis;
    FILE* list;
    std::string currentSub;
};

void MakeDirs(const std::string& path) {
    // Makes each prefix that ends before a slash, then the whole path: "out/payload/docs" makes
    // "out", "out/payload" and "out/payload/docs". Errors for folders that exist are ignored.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void AddFile(Output& out, const std::string& rel, size_t size, bool text) {
    std::string path = out.dir + "/payload/" + rel;
    MakeDirs(path.substr(0, path.find_last_of('/')));
    // Static, so its capacity is reused across files instead of being allocated again for each.
    static std::vector<char> buffer;
    Fill(buffer, size, text);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(buffer.data(), 1, size, f) != size) {
        fprintf(stderr, "make_payload: cannot write %s\n", path.c_str());
        exit(1);
    }
    fclose(f);
    // Destinations use Windows separators; the manifest then doubles each backslash, as a TOML
    // basic string requires.
    std::string win = rel;
    for (char& c : win)
        if (c == '/') c = '\\';
    fprintf(out.manifest,
            "[[variant.file]]\nsource = \"payload/%s\"\ndestination = \"%s\"\n"
            "file-times = false\n",
            rel.c_str(),
            [&] {
                std::string escaped;
                for (char c : win) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
                return escaped;
            }()
                .c_str());
    // The folder part of the Windows path, empty for a file at the top of the payload.
    std::string sub =
        win.substr(0, win.find_last_of('\\') == std::string::npos ? 0 : win.find_last_of('\\'));
    if (sub != out.currentSub) {
        fprintf(out.nsis, "  SetOutPath \"$INSTDIR%s%s\"\n", sub.empty() ? "" : "\\", sub.c_str());
        out.currentSub = sub;
    }
    fprintf(out.nsis, "  File \"payload/%s\"\n", rel.c_str());
    fprintf(out.list, "%s\n", rel.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_payload large|small[:N]|sized:MiB|big:MiB|random:MiB OUT_DIR\n");
        return 2;
    }
    std::string kind = argv[1];
    // currentSub starts as a value no folder has, so the first file always writes a SetOutPath,
    // even one at the top.
    Output out{argv[2], nullptr, nullptr, nullptr, "\x01"};
    MakeDirs(out.dir + "/payload");
    out.manifest = fopen((out.dir + "/kestrel.toml").c_str(), "w");
    out.nsis = fopen((out.dir + "/nsis.nsi").c_str(), "w");
    out.list = fopen((out.dir + "/files.txt").c_str(), "w");
    if (!out.manifest || !out.nsis || !out.list) {
        fprintf(stderr, "make_payload: cannot write into %s\n", out.dir.c_str());
        return 1;
    }
    // Backslashes are doubled for the TOML string; the folder is named after the kind up to any
    // ':', so "sized:64" gives kestrel-sized.
    std::string folder = "C:\\\\bench\\\\kestrel-" + kind.substr(0, kind.find(':'));
    fprintf(out.manifest,
            "[product]\nname = \"Bench %s\"\n[setup]\nunattended = true\n"
            "[[variant]]\nfolder = \"%s\"\n\n",
            kind.c_str(), folder.c_str());
    fprintf(out.nsis,
            "Unicode true\nTarget amd64-unicode\nSetCompressor /SOLID zlib\nSilentInstall silent\n"
            "RequestExecutionLevel user\nName \"Bench\"\nOutFile \"nsis-setup.exe\"\n"
            "InstallDir \"C:\\bench\\nsis\"\nSection\n");
    if (kind == "large") {
        // About 100 MB: half text-like, half incompressible, in files of 1 to 8 MiB.
        size_t total = 0;
        // The loop stops after the file that passes 100 MB, so the total slightly exceeds it.
        for (int i = 0; total < 100u * 1000 * 1000; ++i) {
            // Between 1 and 8 MiB, less up to 4095 bytes, so that sizes are not round.
            size_t size = (1 + Next() % 8) * 1024 * 1024 - Next() % 4096;
            bool text = i % 2 == 0;
            AddFile(out,
                    std::string(text ? "docs/" : "media/") + "file" + std::to_string(i) +
                        (text ? ".txt" : ".bin"),
                    size, text);
            total += size;
        }
    } else if (kind == "small" || kind.rfind("small:", 0) == 0) {
        // The count follows the six characters of "small:"; text atol cannot read gives 0 files.
        const long count = kind == "small" ? 10000 : atol(kind.c_str() + 6);
        for (long i = 0; i < count; ++i) {
            // 1024 to 16384 bytes inclusive; three files in four are text, and each folder holds
            // 500.
            size_t size = 1024 + Next() % (15 * 1024 + 1);
            AddFile(out, "dir" + std::to_string(i / 500) + "/file" + std::to_string(i) + ".txt",
                    size, i % 4 != 0);
        }
    } else if (kind.rfind("sized:", 0) == 0) {
        long mib = atol(kind.c_str() + 6);
        // Rounds up to whole 4 MiB files: sized:10 writes three, 12 MiB in all.
        for (long i = 0; i * 4 < mib; ++i)
            AddFile(out, "part" + std::to_string(i) + ".bin", 4u * 1024 * 1024, i % 2 == 0);
    } else if (kind.rfind("big:", 0) == 0) {
        // A single text file; big:0 writes an empty one.
        AddFile(out, "big.txt", static_cast<size_t>(atol(kind.c_str() + 4)) * 1024 * 1024, true);
    } else if (kind.rfind("random:", 0) == 0) {
        const long mib = atol(kind.c_str() + 7);
        // Random files only, so the package is about as large as the payload.
        for (long i = 0; i * 4 < mib; ++i)
            AddFile(out, "part" + std::to_string(i) + ".bin", 4u * 1024 * 1024, false);
    } else {
        fprintf(stderr, "make_payload: unknown payload '%s'\n", kind.c_str());
        return 2;
    }
    fprintf(out.nsis, "SectionEnd\n");
    fclose(out.manifest);
    fclose(out.nsis);
    fclose(out.list);
    return 0;
}
