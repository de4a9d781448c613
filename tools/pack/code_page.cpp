/*
 * Converts UTF-8 texts to a Windows code page, and code-page bytes back to UTF-8 for display. On
 * Windows it uses MultiByteToWideChar and WideCharToMultiByte; elsewhere it uses iconv with the
 * name "CP" plus the number. Convert is the shared conversion step. After a whole-text conversion
 * fails, FirstUnwritable reruns it one character at a time to locate the character at fault.
 * EncodeText and CheckTextFile turn that location into a PackError carrying a line and column or a
 * character description. Pure ASCII texts skip conversion, treating ASCII bytes as the same in
 * every accepted code page.
 */
#include "tools/pack/code_page.h"

#include <stdio.h>

#include <algorithm>
#include <utility>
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
    // Keeps error messages short: a text over 40 bytes shows only its first 40 followed by "...".
    std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    return "\"" + shown + "\"";
}

// Converts; false with `bad` at the first byte that could not be converted.
bool Convert(const std::string& utf8, uint32_t codePage, std::string& out, size_t& bad) {
#ifdef _WIN32
    // The first call, with no buffer, only measures. MB_ERR_INVALID_CHARS makes invalid UTF-8
    // return 0, which is reported at offset 0 because no position is given.
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                   static_cast<int>(utf8.size()), nullptr, 0);
    if (wide <= 0) {
        bad = 0;
        return false;
    }
    std::vector<wchar_t> units(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), units.data(), wide);
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS stops a missing character from being mapped to a look-alike, and
    // usedDefault reports a substituted default character. In either case the text is refused
    // rather than written changed.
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
    // The iconv name is "CP" and the number, e.g. "CP1252".
    std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        bad = 0;
        return false;
    }
    std::vector<char> input(utf8.begin(), utf8.end());
    // If the converted text does not fit this buffer, iconv fails and the text is refused like one
    // with a bad character.
    out.assign(utf8.size() * 2 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* o = &out[0];
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // iconv returns the number of irreversible conversions, so a nonzero count also fails. bad is
    // the offset where the input stopped.
    if (rc == static_cast<size_t>(-1) || rc > 0) {  // rc > 0: characters replaced
        bad = static_cast<size_t>(in - input.data());
        return false;
    }
    out.resize(out.size() - outLeft);
    return true;
#endif
}

// The line and column (in characters, from 1) of byte `offset` of `text`.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    // Columns count characters, not bytes: continuation bytes (10xxxxxx) do not advance the
    // column. In "é!" (C3 A9 21), byte offset 2 gives column 2.
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

const char kCodePageAdvice[] =
    " (use only characters of the package's code page, or set [setup] code-page)";

#ifndef _WIN32
// Converts `bytes` from code page `codePage` to UTF-8, a byte that does not
// convert shown as "\xNN"; false when the system has no such code page.
bool DecodeWithIconv(const std::string& bytes, uint32_t codePage, std::string& out) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    size_t inLeft = input.size();
    std::vector<char> buffer(bytes.size() * 4 + 16);
    while (inLeft > 0) {
        char* o = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
        // Appended on every pass, including a failed one, because iconv has already converted
        // everything up to the failing byte.
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc != static_cast<size_t>(-1)) break;
        // A full buffer is not an error: the converted part was kept above, and the loop continues
        // with the remaining input.
        if (errno == E2BIG) continue;
        char hex[8];  // EILSEQ or EINVAL: a byte the code page does not define
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(*in));
        out += hex;
        ++in;
        --inLeft;
        // Resets the conversion state after a skipped byte, so the next call starts fresh.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return true;
}
#endif

}  // namespace

// The lead byte gives the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4, and
// anything else 0. The lead keeps its low 7-n bits. For example, C3 A9: 0xC3 & 0x1F = 3, and 3<<6
// | 0x29 = 0xE9. *codePoint is written only on success.
size_t Utf8SequenceLength(const std::string& text, size_t at, uint32_t* codePoint) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
    if (n == 0 || at + n > text.size()) return 0;
    uint32_t value = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        value = value << 6 | (c & 0x3F);
    }
    *codePoint = value;
    return n;
}


std::optional<UnwritableCharacter> FirstUnwritable(const std::string& utf8, uint32_t codePage) {
    std::string converted;
    size_t bad = 0;
    if (IsAscii(utf8) || Convert(utf8, codePage, converted, bad)) return std::nullopt;
    // Only on failure: each character alone, to find the one that does not fit.
    for (size_t at = 0; at < utf8.size();) {
        uint32_t codePoint = 0;
        const size_t n = Utf8SequenceLength(utf8, at, &codePoint);
        // Invalid UTF-8 comes back with codePoint 0xFFFD and an empty shown; callers read that
        // pair as "not UTF-8".
        if (n == 0) return UnwritableCharacter{at, 0xFFFD, ""};
        const std::string one = utf8.substr(at, n);
        // Single-byte characters are not tried alone, since ASCII converts in every accepted code
        // page.
        if (n > 1 && !Convert(one, codePage, converted, bad))
            return UnwritableCharacter{at, codePoint, one};
        at += n;
    }
    // Reached when each character converts alone but the whole text does not; callers then quote
    // or name the text as a whole.
    return UnwritableCharacter{0, 0xFFFD, ""};  // the whole text fails, no character alone
}

std::string DescribeCharacter(const UnwritableCharacter& c) {
    if (c.shown.empty()) return "a byte sequence that is not UTF-8";
    char code[16];
    // At least four hex digits, so 0xE9 prints as U+00E9.
    std::snprintf(code, sizeof code, "U+%04X", c.codePoint);
    return std::string(code) + " '" + c.shown + "'";
}

std::string DecodeForDisplay(const std::string& text, uint32_t codePage) {
    if (IsAscii(text)) return text;
    std::string out;
#ifdef _WIN32
    // On Windows, a failed decode falls through to the byte-by-byte form below. Elsewhere,
    // DecodeWithIconv fails only when iconv lacks the code page.
    int wide =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (wide > 0) {
        std::vector<wchar_t> units(static_cast<size_t>(wide));
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), units.data(),
                            wide);
        int bytes =
            WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            out.resize(static_cast<size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, &out[0], bytes, nullptr, nullptr);
            return out;
        }
    }
#else
    if (DecodeWithIconv(text, codePage, out)) return out;
    out.clear();
#endif
    // Keeps ASCII as it is and writes any higher byte as "\xNN", e.g. 0xE9 as "\xE9".
    for (unsigned char c : text) {  // no such code page: every byte above ASCII as a number
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

void CheckTextFile(const std::string& utf8, uint32_t codePage, const std::string& path,
                   const std::string& what) {
    const std::optional<UnwritableCharacter> c = FirstUnwritable(utf8, codePage);
    if (!c) return;
    // The byte offset becomes a 1-based line and character column for a PATH:LINE:COLUMN prefix.
    const auto [line, column] = LineAndColumn(utf8, c->offset);
    const std::string place =
        path + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
    if (c->shown.empty()) throw PackError(place + "the " + what + " is not UTF-8 text here");
    throw PackError(place + "the " + what + " holds " + DescribeCharacter(*c) +
                    ", which code page " + std::to_string(codePage) + " cannot hold" +
                    kCodePageAdvice);
}

// Converts "a" directly through Convert, skipping the ASCII shortcut, so the result depends only
// on whether the system can convert to the code page.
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
    std::string place;
    const std::optional<UnwritableCharacter> c = FirstUnwritable(utf8, codePage);
    // A position is added only for texts with more than one line; a one-line text is identified by
    // what alone.
    if (c && utf8.find('\n') != std::string::npos) {
        const auto [line, column] = LineAndColumn(utf8, c->offset);
        place = " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    if (c && c->shown.empty())
        throw PackError(what + " is not UTF-8 text" + place + " (texts must be UTF-8)");
    // When no single character was located, the text itself is quoted instead, shortened by
    // Quoted.
    throw PackError(
        what +
        (c ? place + " holds " + DescribeCharacter(*c) + ", which" : " " + Quoted(utf8) + ":") +
        " cannot be written in code page " + std::to_string(codePage) +
        " (use only characters of the package's code page, or set [setup] code-page)");
}

}  // namespace kpack
