#include "tools/pack/code_page.h"

#include <stdio.h>

#include <vector>

#include "tools/pack/pack_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <errno.h>
#include <iconv.h>
#endif

namespace kpack {

namespace {

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::string Quoted(const std::string& text) {
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    return "\"" + shown + "\"";
}

// Converts; false with `bad` at the first byte that could not be converted.
bool Convert(const std::string& utf8, uint32_t codePage, std::string& out, size_t& bad) {
#ifdef _WIN32
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                   static_cast<int>(utf8.size()), nullptr, 0);
    if (wide <= 0) {
        bad = 0;
        return false;
    }
    std::vector<wchar_t> units(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), units.data(), wide);
    BOOL usedDefault = FALSE;
    int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units.data(), wide, nullptr, 0,
                                    nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault) {
        bad = 0;
        return false;
    }
    out.resize(static_cast<size_t>(bytes));
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, units.data(), wide, &out[0], bytes, nullptr,
                        nullptr);
    return true;
#else
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        bad = 0;
        return false;
    }
    std::vector<char> input(utf8.begin(), utf8.end());
    out.assign(utf8.size() * 2 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* o = &out[0];
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || rc > 0) {  // rc > 0: characters replaced
        bad = static_cast<size_t>(in - input.data());
        return false;
    }
    out.resize(out.size() - outLeft);
    return true;
#endif
}

}  // namespace

bool IsKnownCodePage(uint32_t codePage) {
    std::string out;
    size_t bad = 0;
    return Convert("a", codePage, out, bad);
}

std::string EncodeText(const std::string& utf8, uint32_t codePage, const std::string& what) {
    if (IsAscii(utf8)) return utf8;  // the same bytes in every code page this tool accepts
    std::string out;
    size_t bad = 0;
    if (Convert(utf8, codePage, out, bad)) return out;
    throw PackError(what + " " + Quoted(utf8) + " cannot be written in code page " +
                    std::to_string(codePage) +
                    " (texts must be UTF-8 and use only characters of the package's code page; "
                    "set [setup] code-page)");
}

}  // namespace kpack
