// The runtime shows every text through the system's 8-bit (ANSI) calls, so
// texts are stored in the package in one Windows code page. Manifests and text
// files are UTF-8; this converts them, and refuses what the code page cannot
// hold instead of letting the installer show garbled text.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>

namespace kpack {

const uint32_t kDefaultCodePage = 1252;  // Western European

// `utf8` in code page `codePage`. Throws PackError naming `what` when the text
// is not valid UTF-8 or holds a character the code page lacks.
std::string EncodeText(const std::string& utf8, uint32_t codePage, const std::string& what);

// Refuses a text file (an information or licence text) that holds a
// character `codePage` lacks: throws PackError "PATH:LINE:COLUMN: the WHAT
// holds U+XXXX 'c', which code page N cannot hold ...".
void CheckTextFile(const std::string& utf8, uint32_t codePage, const std::string& path,
                   const std::string& what);

// The length of the UTF-8 sequence at `at` of `text`, with its code point in
// `*codePoint`; 0 when the bytes there are not one (a stray continuation
// byte, a cut sequence).
size_t Utf8SequenceLength(const std::string& text, size_t at, uint32_t* codePoint);

// True when the system can convert to `codePage` at all.
bool IsKnownCodePage(uint32_t codePage);

// The first character of `utf8` that code page `codePage` cannot hold.
struct UnwritableCharacter {
    size_t offset;       // byte offset in `utf8`
    uint32_t codePoint;  // 0xFFFD when the bytes there are not valid UTF-8
    std::string shown;   // the character itself, in UTF-8 ("" for invalid bytes)
};
std::optional<UnwritableCharacter> FirstUnwritable(const std::string& utf8, uint32_t codePage);

// "U+00E9 'é'": a character as an error message shows it.
std::string DescribeCharacter(const UnwritableCharacter& c);

// `text` from code page `codePage` in UTF-8, for printing. A byte the code
// page does not define, and every control character, is shown as "\xNN",
// so the result is always valid UTF-8 without control characters.
std::string DecodeForDisplay(const std::string& text, uint32_t codePage);

}  // namespace kpack
